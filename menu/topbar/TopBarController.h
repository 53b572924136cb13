#pragma once
// The strip above every menu page: coins, score, level and the experience bar. It is also the one
// place through which screens change the player's coins, experience and score: the change is
// committed to the session, reported to analytics and shown with sound, flying particles and
// counting texts; experience that fills a level asks the back end for the level-up.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/models/PrizeModel.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_particles.h"
#include "engine/ui/widgets.h"
#include "ui/dialogs/Function.h"
#include "ui/navigation/PageController.h"

namespace Kavlo::Controllers {

class MessageController;

class TopBarController : public engine::Component {
 public:
  static constexpr std::string_view CoinXpAddAnimation = "coin_xp_add";
  static constexpr std::string_view LevelUpTemplate = "Common/LevelUpBack";
  static constexpr std::string_view PrizeDialogTemplate = "Common/PrizeDialog";
  static constexpr std::string_view PrizeCellTemplate = "Common/prize";
  static constexpr std::string_view Undefined = "Undefined";
  static constexpr std::int32_t MostParticles = 30;
  static constexpr std::int32_t MostXpParticles = 30;
  static constexpr float CoinVolume = 0.6f, ScoreVolume = 6.f;
  static constexpr std::string_view WellDone = "آفرین!";
  static constexpr std::string_view Unlocked = " بازگشایی شد!";
  static constexpr std::string_view NameJoiner = " و ";
  static constexpr std::string_view PrizeFailedTitle = "ناموفق";
  static constexpr std::string_view NoLevelUpLog = "Something About xp is not working correctly Or it is initial phase";
  static constexpr std::string_view LevelUpErrorLog = "Retrofit Error on checkForNextLevel: ";

  engine::Node* container = nullptr;
  engine::Node* coinText = nullptr;
  engine::Node* scoreText = nullptr;
  engine::ui::Text* level = nullptr;
  engine::ui::Text* nextLevel = nullptr;
  engine::ui::Image* barLevel = nullptr;
  std::shared_ptr<const engine::audio::AudioClip> coinStartAudio, levelUpAudio, newGameAudio;
  engine::Node* coinCollectEffect = nullptr;
  engine::Node* xpCollectEffect = nullptr;
  engine::Node* scoreCollectEffect = nullptr;
  MorvaneEssentials::UiNavigationManager::PageController* roadMap = nullptr;
  float interruptTime = 1.5f;
  engine::ui::Button* closeBtn = nullptr;
  // One attribution token per completed level 1–20.
  std::array<std::string, 20> completeLevelEventTokens = {
      "lv01cp", "lv02cp", "lv03cp", "lv04cp", "lv05cp", "lv06cp", "lv07cp", "lv08cp", "lv09cp", "lv10cp",
      "lv11cp", "lv12cp", "lv13cp", "lv14cp", "lv15cp", "lv16cp", "lv17cp", "lv18cp", "lv19cp", "lv20cp"};

  // The top bar of the loaded scenes, looked up on every read; null outside the menu.
  static TopBarController* Instance();
  static void Refresh();
  static void UpdateCoin(std::int32_t amount);
  static void UpdateXp(std::int32_t xp, std::int32_t level, std::int32_t nextXp);
  void UpdateCoinText();
  void UpdateXpText();
  void UpdateScoreText();

  // Commits a signed change at once (coins and score; experience as its animation lands) and
  // plays it. Returns at once. Raises std::runtime_error when no top bar is loaded.
  static void ChangeUserResources(std::int32_t amountOfCoin = 0, std::int32_t amountOfXp = 0,
                                  std::int32_t amountOfScore = 0, std::string itemType = std::string(Undefined),
                                  std::string itemID = std::string(Undefined),
                                  MessageController* messageController = nullptr,
                                  Kavlo::Models::Function onFinished = {}, float startDelay = 0);

  // Asks the back end for the level-up and applies it; ends when the reply has been handled.
  engine::Routine CheckForNextLevel();
  void GetPrizes(const std::string& prizeCode);
  static void RenderPrize(const std::vector<Kavlo::Models::PrizeModel>& prizes, const std::string& prizeCode);
  // "coin:50,xp:10" → coin "50", xp "10", the other keys at their defaults.
  static std::map<std::string, std::string> splitRewards(std::string_view Rewards);
  // The level-up dialog's line for the names of the rooms a level unlocked.
  static std::string UnlockedRoomsMessage(const std::vector<std::string>& roomNames);
  // Names of the session's shown rooms that a move from `storedLevel` to `newLevel` opens.
  static std::vector<std::string> UnlockedRoomNames(std::int32_t storedLevel, std::int32_t newLevel);
  static std::string TooltipText(std::string_view itemName);

  void ShowTooltip(engine::Node& item);
  void GoToShop();
  void CallSettings();
  void ChangeScene(const std::string& scene);

  void awake() override;
  void start() override;
  static void reflect(engine::Reflection<TopBarController>& r);

 private:
  engine::Routine ChangeResources(std::int32_t amountOfCoin, std::int32_t amountOfXp, std::int32_t amountOfScore,
                                  std::string itemType, std::string itemID, Kavlo::Models::Function onFinished,
                                  float startDelay);
  engine::Routine XpUpdate(std::int32_t amount);
  // Shows `effect` and sends `count` particles from it.
  static void PlayEffect(engine::Node* effect, std::int32_t count);
  void AfterInterrupt(void (TopBarController::*update)());
  void MoveInParent(int index);
  void ShowLevelUpDialog(const Kavlo::Models::LevelUpModel& reply, std::int32_t storedLevel);
  // The level road page: the one the scene named while it lives, else the road of the loaded
  // scenes (the bar outlives the menu scene that set the reference).
  MorvaneEssentials::UiNavigationManager::PageController* RoadMap();
  // Buttons bound in the scene to the bar's items.
  void ShowCoinTooltip();
  void ShowScoreTooltip();
  void ShowLevelTooltip();

  bool _levelUpFailed = false;
  engine::Weak<MorvaneEssentials::UiNavigationManager::PageController> _roadMap;
};

// The top bar and the collector of its particles, for prefabs.
void RegisterTopBarComponents();

}  // namespace Kavlo::Controllers
