// Pictures of the home page and the messages as players reach them on the real back end (see
// tests/support/screenshots.h), each checked for the part that must show.
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/screenshots.h"
#include "tests/ui_menu/home_fixture.h"

namespace home_test {
namespace {

class HomeScreenshots : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // The back end dates the challenge by the real clock; so does the picture.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    h_.wall_clock().advance(now - h_.wall_clock().now());
    folder_ = test_support::screenshot_folder("ui_menu");
  }
  void save(const std::string& name) { h_.screenshot(folder_ / ("home_" + name + ".png")); }
  engine::Color at(engine::Vec2 p) { return test_support::pixel_at(h_, p); }
  engine::Color of(const std::string& path) { return at(h_.centre(path)); }
  // Lets the pictures arrive and fade in.
  void pictures() {
    for (int i = 0; i < 60; ++i) settle(1);
    h_.step_seconds(1);
  }

  std::filesystem::path folder_;
};

TEST_F(HomeScreenshots, ANewPlayer) {
  load_menu();
  pictures();
  save("new_player");
  EXPECT_FALSE(shown(kContent + "Shortcuts/Shop"));
  EXPECT_GT(test_support::brightness(of(kContent + "PlayerCard/Score")), 0.85f);  // the pale pill on the white card
  const engine::Color play = at(h_.centre(kContent + "Hero/Play") - engine::Vec2{260, 0});
  EXPECT_GT(play.r, 0.9f);  // the orange pill
  EXPECT_LT(play.b, 0.3f);
}

TEST_F(HomeScreenshots, ALevelFivePlayerWithTheChallenge) {
  server_player(5, 1250);
  DataManager::gameData().localData.NumberOfStartedGames = 12;
  load_menu();
  pictures();
  save("level_five_challenge");
  ASSERT_TRUE(shown(kContent + "Featured/Challenge"));
  const engine::Color card = at(h_.centre(kContent + "Featured/Challenge") + engine::Vec2{-300, 90});
  EXPECT_GT(card.b, card.r);  // the challenge's own blue colours
  EXPECT_TRUE(shown(kContent + "Shortcuts/Messages/" + std::string(MessageController::RedMarkName)));
}

TEST_F(HomeScreenshots, TheMessagesPageAndAnOpenMessage) {
  servers().admin({"message", "--title", "جایزه هفته", "--description", "این هفته ۲۰۰ سکه هدیه بگیر!\nفقط تا جمعه",
                   "--button", "بگیرش|https://tramzo.example/gift|WELCOME"});
  server_player(4, 600);
  load_menu();
  h_.tap(kContent + "Shortcuts/Messages");
  pictures();
  save("messages");
  const std::string first = "Menu/Pages/Messages/List/Content/Message " +
                            std::to_string(DataManager::gameData().adminMessages.front().id);
  EXPECT_GT(test_support::brightness(of(first)), 0.9f);  // the white row
  h_.tap(first);
  h_.step_seconds(1.2);
  save("open_message");
  ASSERT_EQ(alerts("پیام"), 1);
  EXPECT_LT(test_support::brightness(at({540, 60})), 0.5f);  // the page below is dimmed
}

}  // namespace
}  // namespace home_test
