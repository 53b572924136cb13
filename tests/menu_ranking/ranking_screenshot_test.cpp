// Pictures of the ranking page over the seeded league (see tests/support/screenshots.h): the
// weekly board with its podium, and the all-time list scrolled to the player's own row.
#include "engine/render/image.h"
#include "tests/menu_ranking/ranking_fixture.h"
#include "tests/support/screenshots.h"

namespace ranking_test {
namespace {

class RankingScreenshots : public RankingTest {
 protected:
  void SetUp() override {
    RankingTest::SetUp();
    servers().admin({"seed-players"});  // the league a new back end plays in
    folder_ = test_support::screenshot_folder("menu_ranking");
  }
  void save(const std::string& name) { h_.screenshot(folder_ / ("ranking_" + name + ".png")); }
  engine::Color at(engine::Vec2 p) { return test_support::pixel_at(h_, p); }

  std::filesystem::path folder_;
};

TEST_F(RankingScreenshots, TheWeeklyLeagueWithItsPodium) {
  load_menu();
  open_page();
  tap_tab("Weekly");
  h_.step_seconds(1.1);  // the countdown ticks
  settle(60);            // the avatars arrive and fade in
  save("weekly");
  EXPECT_TRUE(shown(kPage + "/Podium/Place3"));
  const engine::Color ring = at(h_.centre(kPage + "/Podium/Place1/Ring") - engine::Vec2{79, 0});
  EXPECT_GT(ring.r, 0.9f);  // the gold ring round the winner's avatar
  EXPECT_LT(ring.b, 0.5f);
  EXPECT_NE(h_.text(kPage + "/Weekly/Days/Value"), "0");
  EXPECT_GT(test_support::brightness(at(h_.centre(kPage + "/Tabs/Weekly") + engine::Vec2{200, 0})), 0.95f);  // the chosen tab
}

TEST_F(RankingScreenshots, TheBestsListScrolledToTheOwnRow) {
  set_scores(4500, 0);  // between the seeded 55th and 56th: players above and below in the list
  load_menu();
  open_page();
  h_.tap(kPage + "/MoveToMe");
  h_.step_seconds(1.2);
  settle(60);  // the pictures of the rows scrolled into view arrive
  save("bests_own_row");
  UserRankingCellView* own = cell(RankingController::userRankIndex);
  ASSERT_NE(own, nullptr);
  const engine::Color yellow = at(h_.centre(kPage + "/List") + engine::Vec2{-330, 60});
  EXPECT_GT(yellow.r, 0.9f);  // the own row's yellow card, below the score pill
  EXPECT_GT(yellow.g, 0.8f);
  EXPECT_LT(yellow.b, 0.3f);
}

}  // namespace
}  // namespace ranking_test

namespace ranking_test {
namespace {

TEST_F(RankingScreenshots, TheWeeklyPrizesAndThePastWeeksWinners) {
  load_menu();
  open_page();
  tap_tab("Weekly");
  h_.tap(kPage + "/Weekly/Prizes");
  h_.step_seconds(1);
  save("prizes");
  const std::string rows = "MenuDialogs/RankingRewards/Frame/List/Content/";
  const engine::Color first = at(h_.centre(rows + "Place 1") + engine::Vec2{0, 40});
  const engine::Color second = at(h_.centre(rows + "Place 2") + engine::Vec2{0, 40});
  EXPECT_GT(first.r, 0.95f);  // the first place's gold row
  EXPECT_LT(first.b, 0.8f);
  EXPECT_GT(second.b, 0.9f);  // the others lilac
  h_.back();
  h_.step_seconds(1);

  const int before = requests("GET", "/event/ranking_history/");
  h_.tap(kPage + "/Weekly/History");
  ASSERT_TRUE(run_until([&] { return requests("GET", "/event/ranking_history/") > before; }));
  h_.step_seconds(1);
  settle(60);
  save("history");
  const std::string week = "MenuDialogs/RankingHistory/Frame/List/Content/Week 1";
  ASSERT_TRUE(shown(week));
  EXPECT_GT(at(h_.centre(week + "/Label/Pill") + engine::Vec2{-100, 0}).r, 0.95f);  // the week's gold pill
}

}  // namespace
}  // namespace ranking_test
