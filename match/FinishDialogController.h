#pragma once
// The results page of the game scene: every player in finishing order with avatar, name,
// score, rank and prize, the own row wiggling; a win or lose sound; the coin prize credited at
// once and the experience prize when the player continues. Equal scores share a rank.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/text.h"
#include "match/RoomMessages.h"
#include "ui/navigation/PageAnimation.h"

namespace client {
class RemoteImage;
}

namespace Project::Game::Scripts {

class FinishDialogController : public engine::Component {
 public:
  static constexpr const char* kRatingDialog = "Common/RatingDialog";
  static constexpr float kRatingDelay = 2;
  static constexpr float kSoundVolume = 0.7f;

  struct UserRows {
    engine::Node* userRow = nullptr;
    client::RemoteImage* _avatarController = nullptr;
    engine::ui::Text* userName = nullptr;
    engine::ui::Text* prize = nullptr;
    engine::ui::Text* scoreText = nullptr;
    engine::ui::Text* rankingText = nullptr;
  };

  std::shared_ptr<const engine::audio::AudioClip> winAudio, loseAudio;
  engine::Node* winFallDownEffect = nullptr;
  int userXp = 0;
  int userRank = 0;
  // A results page is open: it and the finished-games count happen once per match.
  inline static bool IsEnable = false;
  std::vector<UserRows> usersRows;

  static FinishDialogController* Instance();

  void EndGameShow(const Rewards& rewards);
  // Continue: the page closes (the game scene with it) and the experience prize is credited
  // once the menu is back, where the top bar's level road shows it.
  void ShowRoadMap();
  // Credits the experience prize the player continued with; run after the game scene unloads.
  static void CreditContinuedExperience();
  // The rank text of the own row (the first row's when the own player is not among them).
  const std::string& OwnRankText() const { return _ownRankText; }
  int OwnCoins() const { return _ownCoins; }

  void on_disable() override;

  static void reflect(engine::Reflection<FinishDialogController>& r);

 private:
  std::string _ownRankText;
  int _ownCoins = 0;

  // The experience prize waiting for the menu, and its item id.
  inline static int _continuedXp = 0;
  inline static std::string _continuedXpItem;
};

// The results page's entrance: the dim fades in, the frame settles, the rows come one by one.
class FinishPageAnimation : public MorvaneEssentials::UiNavigationManager::PageAnimation {
 public:
  engine::Node* back = nullptr;
  engine::Node* dialog = nullptr;
  engine::Node* scorList = nullptr;
  std::vector<engine::Node*> children;

  void on_enable() override;
  void LoadCustom() override;
  void UnloadCustom() override {}

  static void reflect(engine::Reflection<FinishPageAnimation>& r);

 private:
  bool _collected = false;
};

// The game page's exit: the time's-up node shows as it leaves.
class GamePageAnimation : public MorvaneEssentials::UiNavigationManager::PageAnimation {
 public:
  engine::Node* timeUp = nullptr;

  void LoadCustom() override {}
  void UnloadCustom() override;

  static void reflect(engine::Reflection<GamePageAnimation>& r);
};

}  // namespace Project::Game::Scripts

namespace engine {
// A results row in a prefab: {"userRow": path, "avatar": path, "userName": path, "prize": path,
// "scoreText": path, "rankingText": path}.
template <>
struct FieldValue<Project::Game::Scripts::FinishDialogController::UserRows> {
  using Row = Project::Game::Scripts::FinishDialogController::UserRows;
  static void read(Row& out, const PrefabValue& v, PrefabReader& reader);
  static void copy(const Row& from, Row& to, const CloneMap& map);
};
}  // namespace engine
