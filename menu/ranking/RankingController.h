#pragma once
// The ranking page: the all-time board ("bests") and the weekly league ("weekly") behind two
// tabs, each with a podium of the top three and the list of RankingScroller; the weekly board's
// countdown, prize table and history of past weeks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/models/RankingModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "menu/avatars/AvatarController.h"
#include "menu/ranking/RankingScroller.h"

namespace Kavlo::Controllers {

class RankingController : public engine::Component {
 public:
  static constexpr std::string_view kBests = "bests";
  static constexpr std::string_view kWeekly = "weekly";
  static constexpr const char* kNoEvent = "هیچ رویدادی در حال برگزاری نیست.";
  static constexpr std::int32_t kNoEventSeconds = 3;
  static constexpr const char* kGoToYourRank = "برو به رتبه شما: ";
  static constexpr const char* kPlace = "نفر ";
  static constexpr const char* kWeeksAgo = " هفته قبل";
  static constexpr const char* kWith = "با";
  static constexpr const char* kPoints = " امتیاز";
  static constexpr const char* kFromTopPlayers = "FromTopPlayersInRankingPage";
  static constexpr const char* kFromHistory = "FromEventHistoryRanks";
  static constexpr double kTickSeconds = 1;
  static constexpr float kJumpSeconds = 1;

  std::string rankingType{kBests};
  // The list index of the player's own row (−1: in neither list) and the rank shown on it.
  static std::int32_t userRankIndex;
  static std::int32_t userRank;
  bool isRendered = false;
  bool isBestRendered = false, isuserbest = false;
  bool rankHistoryISRendered = false;
  bool rewarsRendered = false;
  // The end of the weekly league, UTC microseconds; unset while no countdown runs.
  std::optional<std::int64_t> centuryBegin;

  // Places 1 to 3: the node, its avatar (a button too), name and score.
  std::vector<engine::Node*> winners;
  std::vector<AvatarController*> winnerAvatars;
  std::vector<engine::ui::Text*> winnerNames;
  std::vector<engine::ui::Text*> winnerScores;
  // Seconds, minutes, hours, days.
  std::vector<engine::ui::Text*> TimerTexts;
  engine::ui::Button* MoveItemBtn = nullptr;
  engine::ui::Text* moveItemText = nullptr;
  engine::ui::Button* rankingBtnBests = nullptr;
  engine::ui::Button* rankingBtnWeekly = nullptr;
  ::Controllers::Scrollers::Ranking::RankingScroller* rankingScroller = nullptr;
  engine::ui::RecyclingList* scrRankingList = nullptr;
  // What only the weekly board shows: the countdown and the prize and history buttons.
  engine::Node* weeklyParts = nullptr;
  // The prize table: a dialog, where its rows go and the row copied for each place.
  engine::Node* rewardDialog = nullptr;
  engine::Node* rewardsContainer = nullptr;
  engine::Node* rewardRowTemplate = nullptr;
  // The history: a dialog, where its cards go, the card copied for each week and, inside it,
  // the slot copied for each winner.
  engine::Node* historiDialog = nullptr;
  engine::Node* historyContainer = nullptr;
  engine::Node* historyCardTemplate = nullptr;

  static RankingController* Instance();

  void GetRankingList();
  void SetRankingType(const std::string& type);
  // The tabs: the board of that type, opening the page when it is not shown.
  void ShowBests() { ShowBoard(kBests); }
  void ShowWeekly() { ShowBoard(kWeekly); }
  void MoveToUserItem();
  void renderRewards();
  void RankHistory();

  // "yyyy-MM-ddTHH:mm" read as UTC, in microseconds; nothing for any other text.
  static std::optional<std::int64_t> ParseWeekEnd(std::string_view text);
  // "با" and the score, whole when it is whole, and " امتیاز".
  static std::string ScoreText(float score);

  void start() override;
  void on_enable() override;
  void on_disable() override;
  void update() override;
  static void reflect(engine::Reflection<RankingController>& r);

 private:
  void ShowBoard(std::string_view type);
  void BuildBoard(const Kavlo::Models::RankingModel& board);
  void FillPodium(const Kavlo::Models::RankingModel& board);
  void PlayBoardAnimation(std::string_view name);
  void ShowTabs();
  void StopCountdown();
  void Tick();
  void BuildHistory(const std::vector<Kavlo::Models::EventHistoryModel>& weeks);
  void OpenDialog(engine::Node* dialog);
  void CloseDialog(engine::Node* dialog);

  double _untilTick = 0;
  bool _overlayShown = false;  // the loading overlay this page put up is still up
};

}  // namespace Kavlo::Controllers
