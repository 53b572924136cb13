// Pictures of the challenge as players reach it on the real back end (see
// tests/support/screenshots.h): the home card, and the page with its leaderboard, medals, own
// standing and play button.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ui/graphic.h"
#include "tests/menu_challenges/challenge_fixture.h"
#include "tests/support/screenshots.h"
#include "tests/support/temp_dir.h"

namespace challenge_test {
namespace {

// Renders the challenge's home card and page to PNG files, then checks that the expected nodes are
// shown, sprites have arrived and sampled pixels have the right colours. Each test seeds the back
// end first and loads the menu afterwards, so the client fetches finished data. pictures() has to
// run before save() and before a pixel is sampled, because sprites arrive and fade in over several
// frames.
class ChallengeScreenshots : public ChallengeTest {
 protected:
  void SetUp() override {
    ChallengeTest::SetUp();
    folder_ = test_support::screenshot_folder("menu_challenges");
  }
  void save(const std::string& name) { h_.screenshot(folder_ / ("challenge_" + name + ".png")); }
  engine::Color at(engine::Vec2 p) { return test_support::pixel_at(h_, p); }
  // Lets the pictures arrive and fade in.
  void pictures() {
    for (int i = 0; i < 60; ++i) settle(1);
    h_.step_seconds(1);
  }

  std::filesystem::path folder_;
};

TEST_F(ChallengeScreenshots, TheHomeCard) {
  server_player(6, 420);
  load_menu();
  pictures();
  save("home_card");
  ASSERT_TRUE(shown(kCard));
  EXPECT_EQ(h_.text(kCard + "/Title"), *DataManager::gameData().challenge.name);
  EXPECT_NE(h_.text(kCard + "/Time").find(ChallengeController::kUntilTheEnd), std::string::npos);
}

TEST_F(ChallengeScreenshots, ThePageWithItsLeaderboardMedalsAndPlayButton) {
  const char* names[] = {"NegarArt", "Kian_Draws", "Mahsa", "Arman77", "Shadi.Paint", "Pouya", "Roya"};
  const int scores[] = {980, 910, 845, 790, 640, 515, 430};
  for (int i = 0; i < 7; ++i) {
    // Names and scores are paired by index, so both arrays must keep seven entries.
    rival(scores[i], names[i]);
  }
  // 600 lies between 640 and 515, so five rivals are ahead and the own row must read "6.".
  servers().admin({"challenge-score", "--id", std::to_string(guest.id), "--score", "600"});
  server_player(6, 420);
  load_menu();
  // This edits the session's copy of the kinds, so it follows load_menu().
  kind_unlocked(true);
  open_page();
  pictures();
  save("page");
  ASSERT_TRUE(shown(kRows + "Row 7"));
  ASSERT_TRUE(shown(kPage + "OwnRow"));
  EXPECT_EQ(h_.text(kPage + "OwnRow/Rank"), "6.");
  EXPECT_EQ(h_.node(kPage + "TopCard/Medals").child_count(), 3u);
  auto* medal = h_.node(kPage + "TopCard/Medals/Medal 1/Picture").get_component<engine::ui::Image>();
  EXPECT_NE(medal->sprite, nullptr);  // the gold medal's picture arrived
  // Sampled 200 units beside the centre. Strong red with weak blue passes as orange, while a white
  // pixel would fail on blue.
  const engine::Color play = at(h_.centre(kPage + "Play") + engine::Vec2{200, 0});
  EXPECT_GT(play.r, 0.9f);  // the orange pill
  EXPECT_LT(play.b, 0.4f);
  const engine::Color board = at(h_.centre(kPage + "Board") + engine::Vec2{-200, -300});
  EXPECT_GT(test_support::brightness(board), 0.9f);  // the white board card
}

TEST_F(ChallengeScreenshots, AMiniGameChallengeWithItsKindsCardAndLevelMedals) {
  const auto file = test_support::own_temp_dir("menu-challenges-shots") / "kind.json";
  // The temporary stream closes at the end of this statement, so the JSON is fully on disk before
  // the admin command reads it.
  std::ofstream(file) << R"({"game": 2, "type": 1, "days": 3, "coin_required": 25, "front_color": "FFFFFF",
                             "back_color1": "8E44AD", "back_color2": "2C0F3A", "rewards": [{"coin": 400}, {"coin": 200}]})";
  servers().admin({"challenge", "--file", file.string()});
  rival(120, "Sara_Sketch");
  rival(95, "Dariush");
  load_menu();
  kind_unlocked(true);
  pictures();
  save("kind_home_card");
  ASSERT_TRUE(shown(kCard + "/GameCardSlot/GameCard"));
  open_page(kCard + "/GameCardSlot/GameCard");
  pictures();
  save("kind_page");
  ASSERT_TRUE(shown(kPage + "TopCard/GameCardSlot/GameCard"));
  // Only two rewards are configured, so three medals show that the count follows the kind's levels
  // and not the rewards.
  ASSERT_EQ(h_.node(kPage + "TopCard/Medals").child_count(), 3u);
  auto* level1 = h_.node(kPage + "TopCard/Medals/Medal 1/Picture").get_component<engine::ui::Image>();
  EXPECT_NE(level1->sprite, nullptr);  // the first level's sprite
}

}  // namespace
}  // namespace challenge_test
