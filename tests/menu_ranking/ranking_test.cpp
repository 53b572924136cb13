// The ranking page over the real back end: who stands on the podium and in the list, the own
// row and the jump to it, the weekly countdown, the prize table, the history and the cached
// boards when the back end cannot be reached.
#include <string>
#include <vector>

#include "backend/controllers/DeveloperMode.h"
#include "backend/helpers/Helper.h"
#include "tests/support/reply_dropping_proxy.h"
#include "ui/navigation/LoadingController.h"
#include "menu/profiles/UsersSearchingController.h"
#include "ui/navigation/PageController.h"
#include "tests/menu_ranking/ranking_fixture.h"

namespace ranking_test {
namespace {

using Kavlo::Controllers::HomeController;
using Kavlo::Controllers::MessageController;

// --- two players on the boards, one past week ---

class RankingFewPlayers : public RankingTest {
 protected:
  void SetUp() override {
    RankingTest::SetUp();
    // Two players leave the third podium place empty, and the guest is given no score, so it is in
    // neither list. The winner's 1340.5 is there to show that a fraction survives on its way to
    // the history.
    seed({{"Mahdraw", 900, 300}, {"Tarhcheh", 700, 120}},
         {{{"Mahdraw", 1360, 1000}, {"Tarhcheh", 1340.5, 600}}});
  }
};

TEST_F(RankingFewPlayers, TwoBestPlayersFillTwoPlacesAndAPlayerInNeitherListHasNoJumpButton) {
  load_menu();
  open_page();
  EXPECT_EQ(page().rankingType, "bests");
  EXPECT_TRUE(shown(kPage + "/Podium/Place1"));
  EXPECT_TRUE(shown(kPage + "/Podium/Place2"));
  EXPECT_FALSE(shown(kPage + "/Podium/Place3"));
  EXPECT_EQ(h_.text(kPage + "/Podium/Place1/Name"), "Mahdraw");
  EXPECT_EQ(h_.text(kPage + "/Podium/Place2/Score/Value"), "700");
  ASSERT_EQ(scroller().Rows().size(), 2u) << "a player who never scored is in neither list, so no header";
  EXPECT_EQ(RankingController::userRankIndex, -1);
  EXPECT_FALSE(shown(kPage + "/MoveToMe"));
  EXPECT_FALSE(shown(kPage + "/Weekly")) << "the countdown belongs to the weekly board";
  EXPECT_EQ(DataManager::gameData().RankingAll.best.size(), 2u) << "the board is cached";
}

TEST_F(RankingFewPlayers, TheWeeklyBoardCountsDownToTheLeaguesEndAndShowsItsPrizes) {
  load_menu();
  open_page();
  tap_tab("Weekly");
  ASSERT_EQ(page().rankingType, "weekly");
  // A missing date becomes an empty text, which the parser refuses, so the assertion below fails
  // cleanly instead of the test reading an absent value.
  const auto end = RankingController::ParseWeekEnd(DataManager::gameData().RankingWeekly.date_of_weekend.value_or(""));
  ASSERT_TRUE(end.has_value());
  // Just over a second, so that the countdown has ticked at least once before its fields are read.
  h_.step_seconds(1.1);
  ASSERT_TRUE(shown(kPage + "/Weekly"));
  // The clock counts microseconds, so the difference is brought to whole seconds. With 200,000
  // seconds left the page should show 2 days and 7 hours: 200,000 / 86,400 is 2, and 200,000 /
  // 3,600 is 55, which leaves 7 after two full days.
  const long long left = (*end - h_.wall_clock().now()) / 1'000'000;
  EXPECT_EQ(h_.text(kPage + "/Weekly/Days/Value"), std::to_string(left / 86'400));
  EXPECT_EQ(h_.text(kPage + "/Weekly/Hours/Value"), std::to_string(left / 3'600 % 24));
  // Mahdraw has 900 points in all and 300 this week, so the number tells which board is on show.
  EXPECT_EQ(h_.text(kPage + "/Podium/Place1/Score/Value"), "300") << "weekly scores on the weekly board";

  h_.tap(kPage + "/Weekly/Prizes");
  h_.step_seconds(1);
  const std::string rows = "MenuDialogs/RankingRewards/Frame/List/Content/";
  ASSERT_TRUE(shown(rows + "Place 1"));
  EXPECT_EQ(h_.text(rows + "Place 1/Title"), "نفر اول");
  EXPECT_EQ(h_.text(rows + "Place 2/Title"), "نفر دوم");
  EXPECT_EQ(h_.text(rows + "Place 1/Coin/Value"), "1,000");
  EXPECT_FALSE(shown(rows + "Place 1/Xp")) << "no experience in the weekly prizes";
  EXPECT_FALSE(shown(rows + "Place 6")) << "five prizes";
}

TEST_F(RankingFewPlayers, TheHistoryShowsEachPastWeeksWinnersWithTheirScoresAndPrizes) {
  load_menu();
  open_page();
  tap_tab("Weekly");
  const int before = requests("GET", "/event/ranking_history/");
  h_.tap(kPage + "/Weekly/History");
  ASSERT_TRUE(run_until([&] { return requests("GET", "/event/ranking_history/") > before; }));
  settle(40);
  const std::string card = "MenuDialogs/RankingHistory/Frame/List/Content/Week 1/";
  ASSERT_TRUE(shown(card + "Label"));
  EXPECT_EQ(h_.text(card + "Label/Text"), "1 هفته قبل");
  const auto& week = DataManager::gameData().EventHistory.at(0);
  ASSERT_EQ(week.users.size(), 2u);
  // The slots are named after the user's id, which the back end hands out at seeding, so the path
  // is put together from the history that was received.
  const std::string first = card + "Slot " + std::to_string(week.users[0].userId) + "/";
  EXPECT_EQ(h_.text(first + "Name"), "Mahdraw");
  // A whole score is written without a decimal point, while the second winner's 1340.5 keeps its
  // fraction.
  EXPECT_EQ(h_.text(first + "Score"), "با1360 امتیاز");
  EXPECT_EQ(h_.text(card + "Slot " + std::to_string(week.users[1].userId) + "/Score"), "با1340.5 امتیاز");
  EXPECT_EQ(h_.text(first + "Coin/Value"), "1,000");
  tap_node(h_.node(first + "Name"));
  h_.step_frames(2);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0], std::make_pair(week.users[0].userId, std::string("FromEventHistoryRanks")));

  // Built once per page life: opening it again asks nothing.
  h_.back();
  h_.step_seconds(1);
  // Counted after the first opening, so a second request would make the numbers differ.
  const int asked = requests("GET", "/event/ranking_history/");
  h_.tap(kPage + "/Weekly/History");
  settle(30);
  EXPECT_EQ(requests("GET", "/event/ranking_history/"), asked);
}

TEST_F(RankingFewPlayers, FailedRequestsFallBackToTheCachedBoardAndHistoryAndSayTheConnectionFailed) {
  load_menu();
  auto& game = DataManager::gameData();
  // A board and a history from an earlier run; the weekly one was cached while no league ran.
  Kavlo::Models::UserModel cached;
  // The name and id are in no seeded league, so seeing them on the page proves that the board came
  // from the cache.
  cached.username = "Cached";
  cached.userId = 4242;
  cached.rank = 1;
  cached.score = 55;
  game.RankingAll = {};
  game.RankingAll.best = {cached};
  // Copied after the player has been put in, so both boards hold the same row and differ in the
  // end date set next.
  game.RankingWeekly = game.RankingAll;
  game.RankingWeekly.date_of_weekend = "";
  Kavlo::Models::EventHistoryModel week;
  week.users = {cached};
  game.EventHistory = {week};
  Kavlo::Controllers::DeveloperMode::SetSource([] { return true; });  // no address refresh
  // Port 1 on the local machine normally has no listener, so requests fail at once instead of
  // waiting for a timeout. The menu is already loaded by then; the requests made from here on are
  // the ones that fail.
  game.localData.DjangoServerAddress = "http://127.0.0.1:1";

  h_.tap(kShortcut);
  // The icon marks the failure as handled. The frames after it let the cached board be drawn.
  ASSERT_TRUE(run_until([&] { return shown(home_test::kDialogs + "/No_Connection_Icon"); }));
  settle(20);
  EXPECT_EQ(h_.text(kPage + "/Podium/Place1/Name"), "Cached");
  EXPECT_FALSE(shown(kPage + "/Podium/Place2"));
  EXPECT_FALSE(MorvaneEssentials::LoadingController::IsShowing());

  // The cached weekly board has no end date: back to the all-time board, with the notice.
  h_.tap(kPage + "/Tabs/Weekly");
  ASSERT_TRUE(run_until([&] { return shown("Toast"); }));
  EXPECT_EQ(h_.text("Toast/Panel/Text"), RankingController::kNoEvent);
  settle(20);
  EXPECT_EQ(page().rankingType, "bests");

  // Called directly because the page has gone back to the all-time board, where the weekly panel
  // with its history button is hidden.
  page().RankHistory();  // the history button's call
  ASSERT_TRUE(run_until([&] { return shown("MenuDialogs/RankingHistory/Frame/List/Content/Week 1"); }));
  EXPECT_EQ(h_.text("MenuDialogs/RankingHistory/Frame/List/Content/Week 1/Slot 4242/Name"), "Cached");
}

TEST_F(RankingFewPlayers, AFailedHistoryWithNothingCachedClosesTheHistory) {
  load_menu();
  open_page();
  // Emptied after the page has opened, so that nothing is left to fall back on when the request
  // fails.
  DataManager::gameData().EventHistory.clear();
  Kavlo::Controllers::DeveloperMode::SetSource([] { return true; });
  DataManager::gameData().localData.DjangoServerAddress = "http://127.0.0.1:1";
  page().RankHistory();
  // Long enough for the dialog to appear, and short enough to catch it before the failure closes
  // it.
  h_.step_seconds(0.5);
  EXPECT_TRUE(shown("MenuDialogs/RankingHistory")) << "open while it loads";
  ASSERT_TRUE(run_until([&] { return shown(home_test::kDialogs + "/No_Connection_Icon"); }));
  h_.step_seconds(1);
  EXPECT_FALSE(shown("MenuDialogs/RankingHistory"));
  // A failed load must not count as a finished one: the history is built once per page life, and a
  // flag left set would keep it from being asked for again.
  EXPECT_FALSE(page().rankHistoryISRendered);
}

TEST_F(RankingFewPlayers, TheHomePagesWeeklyShortcutOpensThePageOnTheWeeklyBoard) {
  load_menu();
  const int before = board_requests();
  HomeController::Instance()->GoToRanking(true);
  // Waiting for the third request matters, because after fewer the all-time board could still be
  // on show and the checks would read the wrong scores.
  ASSERT_TRUE(run_until([&] { return board_requests() >= before + 3; }));  // bests on showing, then weekly twice
  settle(40);
  EXPECT_TRUE(shown(kPage));
  EXPECT_EQ(page().rankingType, "weekly");
  EXPECT_TRUE(shown(kPage + "/Weekly"));
  EXPECT_EQ(h_.text(kPage + "/Podium/Place1/Score/Value"), "300");
}

TEST_F(RankingFewPlayers, LeavingThePageWhileItsFirstBoardLoadsTakesTheLoadingOverlayAway) {
  load_menu();
  // The proxy stands between the menu and the real back end and holds back the board's replies.
  // The load stays in flight, so the overlay is still up when the page is left.
  test_support::ReplyDroppingProxy gateway(web_test::port_of(servers().api_url()));
  gateway.drop_replies_to("/user_management/ranking_list/", 2);
  Kavlo::Controllers::DeveloperMode::SetSource([] { return true; });
  DataManager::gameData().localData.DjangoServerAddress = gateway.url();
  page().ShowBests();
  h_.step_frames(3);
  ASSERT_TRUE(MorvaneEssentials::LoadingController::IsShowing());
  // Unloads the page directly while its request is still waiting, which is the moment when nobody
  // else would take the overlay down.
  h_.node(kPage).get_component<MorvaneEssentials::UiNavigationManager::PageController>()->Unload();
  h_.step_seconds(1);
  EXPECT_FALSE(MorvaneEssentials::LoadingController::IsShowing());
}

// --- fifty best players, the player just below them ---

class RankingFullBoard : public RankingTest {
 protected:
  void SetUp() override {
    RankingTest::SetUp();
    std::vector<Player> players;
    // The scores run from 1000 down to 951 and the weekly ones from 60 down to 11, with no ties,
    // so the order is fixed. The five low players get 100 to 96, which leaves a wide gap for the
    // guests, who start at 501.
    for (int i = 0; i < 50; ++i) players.push_back({"Top" + std::to_string(i + 1), 1000.0 - i, 60.0 - i});
    for (int i = 0; i < 5; ++i) players.push_back({"Low" + std::to_string(i + 1), 100.0 - i, 0});
    seed(players);
    // Each test's guest scores above the earlier tests' guests: the 51st place is always its own.
    set_scores(500 + ++guests_, 0);
  }
  // Static because GoogleTest builds a new fixture object for each test; an ordinary member would
  // start at 0 again. The first test's guest gets 501 points and the next one 502, so the newer
  // guest ranks above the older.
  static inline int guests_ = 0;
};

TEST_F(RankingFullBoard, TheOwnRowAfterFiftyBestAndTheHeaderIsRow51AndNamesDifferingInCaseAreTheSamePlayer) {
  load_menu();
  auto& user = DataManager::gameData().user;
  const std::string name = upper(user.username.value_or(""));
  // Without a lower-case letter the two names would be equal, and the test would prove nothing
  // about case.
  ASSERT_NE(name, user.username.value_or("")) << "the name has letters";
  user.username = name;  // as typed at another sign-in
  open_page();
  // Fifty best players take indexes 0 to 49, the header takes 50 and the guest 51, so there must
  // be at least 52 rows.
  ASSERT_GE(scroller().Rows().size(), 52u);
  EXPECT_TRUE(dynamic_cast<const HeaderData*>(scroller().Rows().at(50).get()));
  // Index and rank agree by arithmetic: the index starts at 0, one below the rank, and the header
  // pushes it up by one again.
  EXPECT_EQ(RankingController::userRankIndex, 51);
  EXPECT_EQ(row(51).Rank, 51);
  EXPECT_EQ(row(51).UserID, guest.id);
  EXPECT_TRUE(row(51).Avatar.has_value()) << "rows around the player keep the composed avatar";
  ASSERT_TRUE(shown(kPage + "/MoveToMe"));
  EXPECT_EQ(h_.text(kPage + "/MoveToMe/Label"), "برو به رتبه شما: 51");

  h_.tap(kPage + "/MoveToMe");
  // Gives the glide to the own row time to finish, since the position is measured below.
  h_.step_seconds(1.3);
  UserRankingCellView* own = cell(51);
  ASSERT_NE(own, nullptr) << "the own row is on screen";
  EXPECT_TRUE(own->IsCurrentUser());
  EXPECT_EQ(text_of(own->nameText), std::string(UserRankingCellView::kYou) + row(51).Name) << "the name the board gives";
  // Confirms that the board's spelling still differs from the signed-in name, so the row was
  // matched without regard to case.
  EXPECT_NE(row(51).Name, name);
  EXPECT_EQ(own->background->color, UserRankingCellView::kOwnRowColor);
  // Centred: the row's middle sits at the list's middle.
  const auto list = h_.node(kPage + "/List").get_component<engine::ui::RectTransform>()->screen_bounds();
  const auto mine = own->node().get_component<engine::ui::RectTransform>()->screen_bounds();
  // Compares the two middles on screen and allows two units for rounding and for the end of the
  // glide.
  EXPECT_NEAR(mine.y + mine.h / 2, list.y + list.h / 2, 2);
  UserRankingCellView* above = cell(52 - 2);
  EXPECT_EQ(above, nullptr) << "row 50 is the header, not a player";
  UserRankingCellView* other = cell(52);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->IsCurrentUser());
  EXPECT_EQ(other->background->color, engine::Color::white());
}

TEST_F(RankingFullBoard, TappingARowOrAPodiumPlaceOpensThatPlayersProfile) {
  load_menu();
  open_page();
  UserRankingCellView* second = cell(1);
  ASSERT_NE(second, nullptr);
  tap_node(second->node());
  h_.tap(kPage + "/Podium/Place1/Avatar/Picture");
  // The first place was tapped on its picture and this one on the place as a whole, so both ways
  // of hitting the podium are covered.
  h_.tap(kPage + "/Podium/Place3");
  h_.step_frames(2);
  ASSERT_EQ(profiles.size(), 3u);
  EXPECT_EQ(profiles[0], std::make_pair(row(1).UserID, std::string("FromRankingList")));
  EXPECT_EQ(profiles[1], std::make_pair(row(0).UserID, std::string("FromTopPlayersInRankingPage")));
  EXPECT_EQ(profiles[2], std::make_pair(row(2).UserID, std::string("FromTopPlayersInRankingPage")));

  // A board built again drops the podium's earlier taps.
  tap_tab("Bests");
  // Drops what the earlier taps recorded. If the rebuilt podium had kept its old handler beside
  // the new one, the single tap below would record two openings.
  profiles.clear();
  h_.tap(kPage + "/Podium/Place1");
  h_.step_frames(2);
  EXPECT_EQ(profiles.size(), 1u);
}

TEST_F(RankingFullBoard, AWeeklyEndDateInThePastSwitchesToTheBestsBoardOnTheFirstTick) {
  load_menu();
  open_page();
  // Eight days are longer than a weekly league can still run. The clock is moved before the tab is
  // tapped, so the board arrives already expired.
  h_.wall_clock().advance_seconds(8 * 86'400.0);  // the phone's clock is past the league's end
  tap_tab("Weekly");
  EXPECT_EQ(page().rankingType, "weekly");
  // Taken after the weekly board has loaded, so the request awaited below is the one the switch
  // itself makes.
  const int before = board_requests();
  h_.step_seconds(1.1);
  EXPECT_EQ(page().rankingType, "bests");
  ASSERT_TRUE(run_until([&] { return board_requests() > before; }));
  settle(20);
  EXPECT_FALSE(shown(kPage + "/Weekly"));
  EXPECT_TRUE(shown(kPage + "/MoveToMe")) << "the all-time board again, with the player on it";
}

// Covers the exact form, dates that do not exist and near misses of the form. For the first case,
// 5 January 2030 is day 21,919 since 1970, or 1,893,801,600 seconds, and 20:30 adds 73,800, which
// makes 1,893,875,400.
TEST(RankingWeekEnd, IsReadExactlyAsUtcMinutes) {
  struct Case {
    const char* text;
    std::optional<long long> seconds;
  } cases[] = {
      {"2030-01-05T20:30", 1'893'875'400},
      {"1970-01-01T00:00", 0},
      {"2024-02-29T23:59", 1'709'251'140},
      {"2023-02-29T10:00", std::nullopt},   // no such day
      {"2030-01-05T24:00", std::nullopt},
      {"2030-01-05T20:30:00", std::nullopt},  // seconds are not the form
      {"2030-01-05 20:30", std::nullopt},
      {"2030-1-05T20:30", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = RankingController::ParseWeekEnd(c.text);
    if (!c.seconds) {
      EXPECT_FALSE(got.has_value()) << c.text;
    } else {
      ASSERT_TRUE(got.has_value()) << c.text;
      // The table holds seconds to stay readable, while the parser returns microseconds, the unit
      // of the wall clock.
      EXPECT_EQ(*got, *c.seconds * 1'000'000) << c.text;
    }
  }
}

TEST_F(RankingFewPlayers, TheSearchButtonOpensThePlayerSearchWithItsHint) {
  load_menu();
  open_page();
  // Nothing is typed after this tap, so the hint has to be there as soon as the search page opens.
  h_.tap(kPage + "/Search");
  settle(40);
  EXPECT_TRUE(shown("Menu/Pages/UsersSearch"));
  EXPECT_EQ(component<Kavlo::Controllers::UsersSearchingController>("Menu/Pages/UsersSearch").Status(),
            "حداقل سه کاراکتر وارد کنيد");
}

}  // namespace
}  // namespace ranking_test
