/*
 * Runs the ranking page: the all-time and weekly boards, the weekly countdown, the prize table and
 * the history of past weeks. rankingType selects the board; GetRankingList fetches it, stores the
 * reply in the session and calls BuildBoard, which fills the list and podium and starts the
 * countdown for a weekly board. When a fetch fails, the stored copy is shown if there is one. The
 * prize table reads the stored weekly board, and the history is fetched when its dialog opens and
 * then kept.
 */
#include "menu/ranking/RankingController.h"

#include <chrono>
#include <cmath>
#include <regex>

#include "backend/api/ServerApi.h"
#include "backend/helpers/Helper.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_manager.h"
#include "menu/ranking/ProfileOpener.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationItem.h"
#include "ui/navigation/PageController.h"

namespace Kavlo::Controllers {

using Kavlo::Models::EventHistoryModel;
using Kavlo::Models::RankingModel;
using MorvaneEssentials::LoadingController;
using Project::Common::Controllers::DataManager;

// -1 means there is no row to jump to: FillPodium then hides the jump button and MoveToUserItem
// does nothing. The index is a position in the list, while userRank is the number shown on the
// button.
std::int32_t RankingController::userRankIndex = -1;
std::int32_t RankingController::userRank = 0;

namespace {

constexpr engine::Color kTabOn = engine::Color::white();
constexpr engine::Color kTabOff{1, 1, 1, 0.16f};
constexpr engine::Color kTabTextOn = engine::Color::rgb(0x5b3fd1);
constexpr engine::Color kTabTextOff = engine::Color::white();
constexpr engine::Color kFirstPrize = engine::Color::rgb(0xfff3c4), kFirstPrizeTo = engine::Color::rgb(0xffd86b);
constexpr float kWeeklyFade = 0.3f;

// A failed save is only logged, so the callbacks that call this go on to show the data they
// received.
void SaveSession() {
  try {
    DataManager::gameData().Save();
  } catch (const std::exception& e) {
    engine::Log::exception(e, "ranking: saving the session");
  }
}

// Null means either that the path leads nowhere or that the node there lacks the component, so
// callers need a single check.
template <class T>
T* Child(engine::Node& node, const std::string& path) {
  engine::Node* child = node.find(path);
  return child ? child->get_component<T>() : nullptr;
}

void SetChildText(engine::Node& node, const std::string& path, const std::string& text) {
  if (auto* label = Child<engine::ui::Text>(node, path)) label->set_text(text);
}

void ShowChild(engine::Node& node, const std::string& path, bool shown) {
  if (engine::Node* child = node.find(path)) child->set_active(shown);
}

// Coins, experience and the extra prize of a reward, each shown only when there is one.
void FillReward(engine::Node& node, const Kavlo::Models::RewardModel& reward) {
  // Each part is switched on or off explicitly. A reward of 500 coins and no experience shows
  // "Coin" with its value and hides "Xp".
  ShowChild(node, "Coin", reward.coin != 0);
  if (reward.coin != 0) SetChildText(node, "Coin/Value", Kavlo::Helpers::Helper::SeparatNumber(reward.coin));
  ShowChild(node, "Xp", reward.xp != 0);
  if (reward.xp != 0) SetChildText(node, "Xp/Value", std::to_string(reward.xp));
  const std::string sundry = reward.sundry.value_or("");
  ShowChild(node, "Sundry", !sundry.empty());
  if (!sundry.empty()) SetChildText(node, "Sundry", sundry);
}

// A tap on `button` opens the player's profile; earlier taps of the page are dropped first.
void OpenProfileOnTap(engine::ui::Button* button, const void* owner, std::int32_t userId, const char* fromWhere) {
  if (!button) return;
  // Podium buttons are reused for each board. Without this, a tap after a second load would open
  // both the old and the new player's profile.
  button->on_click.disconnect_owner(owner);
  // Only the pointer of fromWhere is kept, so it must be text that lasts as long as the
  // connection, such as a constant.
  button->on_click.connect([userId, fromWhere] { OpenRankingProfile(userId, fromWhere); }, owner);
}

void ShowAvatar(AvatarController* view, const std::optional<std::string>& avatar) {
  if (view) view->setAvatarItems(avatar);
}

// The avatar's own button, else the button on its picture.
engine::ui::Button* AvatarButton(AvatarController* view) {
  if (!view) return nullptr;
  if (view->button) return view->button;
  return view->avatarImg ? view->avatarImg->node().get_component<engine::ui::Button>() : nullptr;
}

}  // namespace

void RankingController::reflect(engine::Reflection<RankingController>& r) {
  r.field("winners", &RankingController::winners)
      .field("winnerAvatars", &RankingController::winnerAvatars)
      .field("winnerNames", &RankingController::winnerNames)
      .field("winnerScores", &RankingController::winnerScores)
      .field("TimerTexts", &RankingController::TimerTexts)
      .field("MoveItemBtn", &RankingController::MoveItemBtn)
      .field("moveItemText", &RankingController::moveItemText)
      .field("rankingBtnBests", &RankingController::rankingBtnBests)
      .field("rankingBtnWeekly", &RankingController::rankingBtnWeekly)
      .field("rankingScroller", &RankingController::rankingScroller)
      .field("scrRankingList", &RankingController::scrRankingList)
      .field("weeklyParts", &RankingController::weeklyParts)
      .field("rewardDialog", &RankingController::rewardDialog)
      .field("rewardsContainer", &RankingController::rewardsContainer)
      .field("rewardRowTemplate", &RankingController::rewardRowTemplate)
      .field("historiDialog", &RankingController::historiDialog)
      .field("historyContainer", &RankingController::historyContainer)
      .field("historyCardTemplate", &RankingController::historyCardTemplate)
      .method("ShowBests", &RankingController::ShowBests)
      .method("ShowWeekly", &RankingController::ShowWeekly)
      .method("MoveToUserItem", &RankingController::MoveToUserItem)
      .method("renderRewards", &RankingController::renderRewards)
      .method("RankHistory", &RankingController::RankHistory)
      .method("GetRankingList", &RankingController::GetRankingList);
}

// The search is repeated on each call, and the result is null when no engine is running or no page
// is found.
RankingController* RankingController::Instance() {
  engine::Engine* engine = engine::Engine::current();
  return engine ? engine->scene_manager().find_component<RankingController>(true) : nullptr;
}

// Reads a time as UTC and returns microseconds since 1970, the unit Tick subtracts the clock in.
// "1970-01-02T00:01" gives 86,460,000,000. The whole text must match, so added seconds or a zone
// suffix yield no value.
std::optional<std::int64_t> RankingController::ParseWeekEnd(std::string_view text) {
  static const std::regex exact(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}))");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(text.begin(), text.end(), m, exact)) return std::nullopt;
  // The pattern allows only two or four digits per group, so the conversion can neither fail nor
  // overflow.
  const auto number = [&](int i) { return std::stoi(m[i].str()); };
  const std::chrono::year_month_day day{std::chrono::year(number(1)), std::chrono::month(static_cast<unsigned>(number(2))),
                                        std::chrono::day(static_cast<unsigned>(number(3)))};
  const int hour = number(4), minute = number(5);
  // The pattern checks only the shape. Impossible values such as February 30 or 24:00 are turned
  // down here.
  if (!day.ok() || hour > 23 || minute > 59) return std::nullopt;
  const auto at = std::chrono::sys_days(day) + std::chrono::hours(hour) + std::chrono::minutes(minute);
  return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

// Whole scores lose their decimal point and others keep one digit: 12 gives "12" and 12.34 gives
// "12.3", set between the two fixed texts.
std::string RankingController::ScoreText(float score) {
  const double whole = std::trunc(score);
  std::string number;
  if (whole == score) {
    number = std::to_string(static_cast<long long>(whole));
  } else {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(score));
    number = buffer;
  }
  return kWith + number + kPoints;
}

// --- the boards ---

void RankingController::start() {
  // Once more on the first showing, as the page's first data may come before it has laid out.
  GetRankingList();
}

void RankingController::on_enable() {
  // The tabs are painted before the request, so they show the chosen board even while its data is
  // on the way.
  ShowTabs();
  GetRankingList();
}

// A page left while its first board loads drops the request with it, so nothing else would take
// the overlay away.
void RankingController::on_disable() {
  // Hides the overlay only if this page put it up, since other screens share it.
  if (_overlayShown) LoadingController::Hide();
  _overlayShown = false;
}

// Only records the type and repaints the tabs. The caller has to fetch the board, as ShowBoard
// does.
void RankingController::SetRankingType(const std::string& type) {
  rankingType = type;
  ShowTabs();
}

void RankingController::ShowBoard(std::string_view type) {
  SetRankingType(std::string(type));
  engine::Node* page = &node();
  // For a hidden page, on_enable makes the request once it is shown, so asking here too would
  // fetch twice. The call at the end serves a page already visible, or one with no navigation
  // item.
  if (page && !page->active_in_hierarchy()) {
    // Showing the page loads the board.
    if (auto* item = page->get_component<UiNavigationManager::NavigationItem>()) {
      item->Load();
      return;
    }
  }
  GetRankingList();
}


void RankingController::GetRankingList() {
  // The overlay covers the first load only. Later loads leave the current board in view until the
  // new one arrives.
  if (!isRendered) {
    isRendered = true;
    _overlayShown = true;
    LoadingController::Show();
  }
  // The type is copied because the player may change tabs before the answer comes, and the reply
  // must be filed under the board that was asked for.
  const std::string type = rankingType;
  engine::Weak<RankingController> self(this);
  Api::ServerApi::GetRankingList(
      this, type,
      [self, type](std::int64_t, RankingModel reply) {
        // The reply is stored before the page is looked at, so a late answer for the other tab
        // still refreshes its stored copy without being drawn.
        auto& game = DataManager::gameData();
        (type == kWeekly ? game.RankingWeekly : game.RankingAll) = reply;
        SaveSession();
        if (RankingController* page = self.get(); page && page->rankingType == type) page->BuildBoard(reply);
      },
      [self, type](std::int64_t, std::string error, std::optional<Models::KavloModel>) {
        LoadingController::Hide();
        if (RankingController* page = self.get()) page->_overlayShown = false;
        const auto& game = DataManager::gameData();
        // The stored copy for the requested type is the fallback. It is drawn only if its tab is
        // still selected and it has players; the connection message appears either way.
        const RankingModel& cached = type == kWeekly ? game.RankingWeekly : game.RankingAll;
        if (RankingController* page = self.get(); page && page->rankingType == type && !cached.best.empty())
          page->BuildBoard(cached);
        MessageController::ShowCheckInternetConnection();
        engine::Log::error("Retrofit Error On GetRankingList:" + error);
      });
}

// Shows a board, fresh or stored. The all-time board ends after its animation, and a weekly one
// needs a readable end date to stay on screen.
void RankingController::BuildBoard(const RankingModel& board) {
  LoadingController::Hide();
  _overlayShown = false;
  if (rankingScroller) rankingScroller->LoadData(board);
  FillPodium(board);
  isuserbest = false;
  isBestRendered = false;
  // Stopped for each board, or a countdown left from the weekly one would run on under the
  // all-time board and press its button at the end.
  StopCountdown();
  if (rankingType != kWeekly) {
    PlayBoardAnimation("global");
    return;
  }
  const std::string end = board.date_of_weekend.value_or("");
  if (!end.empty()) {
    centuryBegin = ParseWeekEnd(end);
    if (centuryBegin) {
      // A full interval is set, so the first Tick comes kTickSeconds after the board appears.
      _untilTick = kTickSeconds;
      PlayBoardAnimation("Weekly");
      return;
    }
    engine::Log::error("ranking: the weekly end date \"" + end + "\" is not yyyy-MM-ddTHH:mm");
  }
  // With no usable end date there is no weekly event to count down, so the all-time tab is pressed
  // for the player and a toast tells why.
  if (rankingBtnBests) rankingBtnBests->press();
  MessageController::ShowToast(kNoEvent, kNoEventSeconds);
}

// Place 0 is the first entry of best. With two players in it, the third podium node is hidden. The
// avatar, name and score lists may be shorter than winners, so each is checked before use.
void RankingController::FillPodium(const RankingModel& board) {
  for (std::size_t place = 0; place < winners.size(); ++place) {
    engine::Node* winner = winners[place];
    if (!winner) continue;
    if (place >= board.best.size()) {
      winner->set_active(false);
      continue;
    }
    const auto& user = board.best[place];
    winner->set_active(true);
    AvatarController* avatar = place < winnerAvatars.size() ? winnerAvatars[place] : nullptr;
    ShowAvatar(avatar, user.avatar);
    if (place < winnerNames.size() && winnerNames[place]) winnerNames[place]->set_text(user.username.value_or(""));
    // The fraction is cut off, not rounded: 99.9 shows as "99". History slots use ScoreText
    // instead, which keeps one digit.
    if (place < winnerScores.size() && winnerScores[place])
      winnerScores[place]->set_text(std::to_string(static_cast<long long>(std::trunc(user.score))));
    // The podium node and the avatar on it may have separate buttons, and both lead to the same
    // profile.
    OpenProfileOnTap(winner->get_component<engine::ui::Button>(), this, user.userId, kFromTopPlayers);
    OpenProfileOnTap(AvatarButton(avatar), this, user.userId, kFromTopPlayers);
  }
  if (MoveItemBtn) {
    MoveItemBtn->node().set_active(userRankIndex != -1);
    if (userRankIndex != -1 && moveItemText) moveItemText->set_text(kGoToYourRank + std::to_string(userRank));
  }
}

// "global" shows the all-time board; "Weekly" brings in the countdown and the prize and history
// buttons above the list.
void RankingController::PlayBoardAnimation(std::string_view name) {
  if (!weeklyParts) return;
  const bool weekly = name == "Weekly";
  // The fade runs only when the parts were hidden, so refreshing a weekly board already in view
  // does not make them blink.
  if (weekly && !weeklyParts->active_self()) {
    weeklyParts->set_active(true);
    if (auto* group = weeklyParts->get_component<engine::ui::CanvasGroup>()) {
      // Starts fully transparent so that the fade has somewhere to come from. Without a
      // CanvasGroup the parts simply appear.
      group->alpha = 0;
      engine().tweens().fade(*group, 1, kWeeklyFade).link(*this);
    }
  } else if (!weekly) {
    weeklyParts->set_active(false);
  }
}

// Any type other than kWeekly lights the all-time tab, the same test BuildBoard uses, so tab and
// board agree.
void RankingController::ShowTabs() {
  const auto paint = [](engine::ui::Button* tab, bool on) {
    if (!tab) return;
    if (auto* panel = tab->node().get_component<engine::ui::Panel>()) panel->color = on ? kTabOn : kTabOff;
    if (auto* label = Child<engine::ui::Text>(tab->node(), "Label")) label->color = on ? kTabTextOn : kTabTextOff;
  };
  paint(rankingBtnBests, rankingType != kWeekly);
  paint(rankingBtnWeekly, rankingType == kWeekly);
}

// --- the weekly countdown ---

void RankingController::StopCountdown() { centuryBegin.reset(); }

void RankingController::update() {
  if (!centuryBegin) return;
  // Adds up frame time until the next Tick. A late tick causes no drift, because Tick works out
  // the remaining time from the clock.
  _untilTick -= engine().delta_time();
  if (_untilTick <= 0) Tick();
}

void RankingController::Tick() {
  _untilTick = kTickSeconds;
  if (!centuryBegin) return;
  // Both values are UTC microseconds, so the device's time zone plays no part.
  const std::int64_t remaining = *centuryBegin - Helpers::PlatformServices::UtcNow();
  if (remaining < 0) {
    // Stopped before the button is pressed, so that the next frames do not press it again while
    // the all-time board loads.
    StopCountdown();
    if (rankingBtnBests) rankingBtnBests->press();
    return;
  }
  const std::int64_t seconds = remaining / 1'000'000;
  // Seconds come first and days last, and TimerTexts must follow that order. With 93,784 seconds
  // left the parts are 4, 3, 2 and 1: 1 day, 2 hours, 3 minutes and 4 seconds.
  const std::int64_t parts[] = {seconds % 60, seconds / 60 % 60, seconds / 3'600 % 24, seconds / 86'400};
  for (std::size_t i = 0; i < TimerTexts.size() && i < std::size(parts); ++i)
    if (TimerTexts[i]) TimerTexts[i]->set_text(std::to_string(parts[i]));
}

// --- the list ---

void RankingController::MoveToUserItem() {
  // Without a row of the player's own there is nowhere to go, and -1 must not reach the scroller
  // as an index.
  if (userRankIndex == -1 || !scrRankingList) return;
  scrRankingList->jump_to_data_index(userRankIndex, 0.5f, 0.5f, false, engine::Ease::OutBack, kJumpSeconds);
}

// --- the prize table ---

void RankingController::renderRewards() {
  // Rows are added to the container and never removed, so the flag keeps a second opening from
  // doubling them. Later calls only open the dialog.
  if (!rewarsRendered && rewardsContainer && rewardRowTemplate) {
    rewarsRendered = true;
    const auto& rewards = DataManager::gameData().RankingWeekly.rewards;
    // Titles come from nums, so places beyond its length get no row even if they have a reward.
    for (std::size_t place = 0; place < rewards.size() && place < Helpers::Helper::nums.size(); ++place) {
      engine::Node& row = engine::instantiate(*rewardRowTemplate, rewardsContainer);
      row.set_name("Place " + std::to_string(place + 1));
      row.set_active(true);
      SetChildText(row, "Title", kPlace + std::string(Helpers::Helper::nums[place]));
      // Only first place gets the gradient; the other rows keep the template's look.
      if (auto* panel = row.get_component<engine::ui::Panel>(); panel && place == 0) {
        panel->color = kFirstPrize;
        panel->gradient = true;
        panel->gradient_to = kFirstPrizeTo;
      }
      FillReward(row, rewards[place]);
    }
  }
  OpenDialog(rewardDialog);
}

// --- the history ---

void RankingController::RankHistory() {
  // The dialog opens before the fetch, so a tap is answered at once and the cards appear when the
  // reply arrives.
  OpenDialog(historiDialog);
  if (rankHistoryISRendered) return;
  engine::Weak<RankingController> self(this);
  Api::ServerApi::GetRankingHistory(
      this,
      [self](std::int64_t, std::vector<EventHistoryModel> reply) {
        DataManager::gameData().EventHistory = reply;
        SaveSession();
        if (RankingController* page = self.get()) {
          // Set only where cards are built. If the fetch fails with nothing stored, the flag stays
          // false and the next opening tries again.
          page->rankHistoryISRendered = true;
          page->BuildHistory(reply);
        }
      },
      [self](std::int64_t, std::string error, std::optional<Models::KavloModel>) {
        if (RankingController* page = self.get()) {
          const auto& cached = DataManager::gameData().EventHistory;
          // Past weeks from the session are better than none. With nothing stored, the empty
          // dialog is closed again.
          if (!cached.empty()) {
            page->rankHistoryISRendered = true;
            page->BuildHistory(cached);
          } else {
            page->CloseDialog(page->historiDialog);
          }
        }
        MessageController::ShowCheckInternetConnection();
        engine::Log::error("Retrofit Error On GetRankingHistoryList:" + error);
      });
}

// Appends cards without clearing old ones, so it relies on rankHistoryISRendered to keep later
// openings from building again.
void RankingController::BuildHistory(const std::vector<EventHistoryModel>& weeks) {
  if (!historyContainer || !historyCardTemplate) return;
  // Each card stacks its label and one slot per winner; its hidden slot is the one copied.
  engine::Node* slotTemplate = historyCardTemplate->find("SlotTemplate");
  for (std::size_t week = 0; week < weeks.size(); ++week) {
    engine::Node& card = engine::instantiate(*historyCardTemplate, historyContainer);
    card.set_name("Week " + std::to_string(week + 1));
    card.set_active(true);
    // Entry 0 is labelled as 1 week ago, so the list must come with the latest week first.
    SetChildText(card, "Label/Text", std::to_string(week + 1) + kWeeksAgo);
    // Without a slot to copy, the card keeps its label and shows no winners.
    if (!slotTemplate) continue;
    for (const auto& user : weeks[week].users) {
      engine::Node& slot = engine::instantiate(*slotTemplate, &card);
      slot.set_name("Slot " + std::to_string(user.userId));
      // The copied slot is hidden in the template, so each copy has to be switched on.
      slot.set_active(true);
      ShowAvatar(Child<AvatarController>(slot, "Avatar"), user.avatar);
      SetChildText(slot, "Name", user.username.value_or(""));
      SetChildText(slot, "Score", ScoreText(user.score));
      FillReward(slot, user.reward.value_or(Models::RewardModel{}));
      OpenProfileOnTap(slot.get_component<engine::ui::Button>(), this, user.userId, kFromHistory);
    }
  }
}

// A dialog already in view is not loaded a second time; CloseDialog likewise leaves alone one that
// is not showing. Both need a navigation item on the dialog's own node.
void RankingController::OpenDialog(engine::Node* dialog) {
  if (!dialog || dialog->active_in_hierarchy()) return;
  if (auto* item = dialog->get_component<UiNavigationManager::NavigationItem>()) item->Load();
}

void RankingController::CloseDialog(engine::Node* dialog) {
  if (!dialog || !dialog->active_in_hierarchy()) return;
  if (auto* item = dialog->get_component<UiNavigationManager::NavigationItem>()) item->Unload();
}

}  // namespace Kavlo::Controllers
