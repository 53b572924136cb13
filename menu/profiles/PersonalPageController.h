#pragma once
// The profile dialog: any player's public record fetched by user id — avatar, name, level, score,
// rank with its medal or rank box, wins, draws and losses as counters and stacked rings, and the
// medals they earned — with an edit button on the player's own profile.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/api/ServerApi.h"
#include "backend/models/PersonalModel.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/core/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace Kavlo::Controllers {

class PersonalPageController : public engine::Component {
 public:
  static constexpr std::string_view RivalNotKnown = "حریفت هنوز مشخص نیست.";
  static constexpr std::int32_t RivalNotKnownSeconds = 3;
  static constexpr std::string_view ServerFault = "  مشکلی به وجود آمده است.";
  static constexpr std::int32_t ServerFaultSeconds = 3;
  static constexpr std::string_view OpenedEvent = "GuiClick:UserAvatar:";
  static constexpr std::string_view EmptyName = "_____";
  static constexpr std::string_view EmptyValue = "-";
  static constexpr std::int32_t HighestMedalRank = 1000;
  static constexpr float CountSeconds = 1.5f;
  static constexpr std::array<float, 3> RingDelays = {0, 0.3f, 0.6f};
  static constexpr engine::Color RankTextOnLightMedal{0.5f, 0.5f, 0.5f, 1};

  // Where a profile was opened from, for analytics.
  static constexpr std::string_view FromTopPlayersInRankingPage = "FromTopPlayersInRankingPage";
  static constexpr std::string_view FromRankingList = "FromRankingList";
  static constexpr std::string_view FromEventHistoryRanks = "FromEventHistoryRanks";
  static constexpr std::string_view ChallengePage = "ChallengePage";

  engine::Node* container = nullptr;  // where medal tooltips show
  engine::Node* userAvatar = nullptr;
  engine::ui::Text* UsernameText = nullptr;
  engine::ui::Text* ScoreText = nullptr;
  engine::ui::Text* MedalRankText = nullptr;
  engine::ui::Text* RankText = nullptr;
  engine::ui::Text* LevelText = nullptr;
  engine::ui::Text* AllGamesText = nullptr;
  engine::ui::Text* WinsText = nullptr;
  engine::ui::Text* LosesText = nullptr;
  engine::ui::Text* equalsText = nullptr;
  engine::Node* Medal = nullptr;
  engine::Node* RankBox = nullptr;
  engine::Node* editProfile = nullptr;
  std::shared_ptr<const engine::Prefab> medalPrfb;
  engine::Node* medalsContainer = nullptr;
  engine::ui::Button* btnEditProfile = nullptr;
  engine::ui::Button* btnCloseProfile = nullptr;
  engine::ui::Button* btnAvatarEditTab = nullptr;
  std::vector<engine::ui::Image*> Pies;  // wins, draws, losses
  std::shared_ptr<const engine::ui::Sprite> woodMedal, bronzMedal, silverMedal, goldMedal;

  bool canrotate = false;
  // Share of wins, of draws, of losses, and the number of games.
  std::array<float, 4> GameInfos{};

  void OpenProfileDialog(std::int32_t userId, std::string_view fromWhere);
  // The loaded menu's profile dialog (null when none is loaded), for the screens that open it.
  static PersonalPageController* Instance();
  void OnCloseDialog();
  void OpenEditProfile();

  // The shares and total a record of games shows; a player with no games has shares of 0.
  static std::array<float, 4> SharesOf(const Models::GameInfo& games);
  // What the rank shows: the medal (with which sprite and text colour) or the rank box.
  enum class RankMedal { Box, Wood, Bronze, Silver, Gold };
  static RankMedal MedalFor(std::int32_t rank);

  void on_destroy() override;
  static void reflect(engine::Reflection<PersonalPageController>& r);

 private:
  void ShowProfile(const Models::PersonalModel& profile, std::string_view fromWhere);
  void ShowRank(std::int32_t rank);
  void ShowGames(const Models::GameInfo& games);
  void ShowMedals(const std::vector<::Models::MedalModel>& medals);
  void CountUp(engine::ui::Text* text, float to);
  void StopAnimations();
  void ResetTexts();
  void Dialog(bool open);

  Api::Call<Models::PersonalModel> _request;
  std::vector<engine::TweenHandle> _counters;
  std::vector<engine::TweenHandle> _rings;
};

}  // namespace Kavlo::Controllers
