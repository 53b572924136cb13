// Pictures of the top bar as the player sees it (see tests/support/screenshots.h): the bar over
// the home page, coins on their way to the counter, and the level-up dialog.
#include <filesystem>
#include <string>

#include "tests/menu_topbar/topbar_fixture.h"
#include "tests/support/screenshots.h"

namespace topbar_test {
namespace {

class TopBarScreenshots : public TopBarTest {
 protected:
  void SetUp() override {
    TopBarTest::SetUp();
    folder_ = test_support::screenshot_folder("menu_topbar");
  }
  void save(const std::string& name) { h_.screenshot(folder_ / ("topbar_" + name + ".png")); }
  engine::Color at(engine::Vec2 p) { return test_support::pixel_at(h_, p); }
  std::filesystem::path folder_;
};

TEST_F(TopBarScreenshots, TheBarOverTheHomePage) {
  player(6, 260, 525, 1250, 87);
  load_menu();
  h_.step_seconds(0.5);
  save("home");
  // The bar's fill is about half way, in its orange, from the right.
  const engine::Vec2 bar = h_.centre(kResources + "level/Bar");
  const engine::Color filled = at(bar + engine::Vec2{100, 0});
  EXPECT_GT(filled.r, 0.9f);
  EXPECT_LT(filled.b, 0.4f);
  EXPECT_LT(at(bar - engine::Vec2{110, 0}).r, 0.7f);  // the empty part
}

TEST_F(TopBarScreenshots, CoinsFlyingToTheCounter) {
  player(6, 260, 525, 1250, 87);
  load_menu();
  TopBarController::ChangeUserResources(20, 0, 0, "FreeResource", "FreeCoin4.Shop");
  h_.step_seconds(0.5 + 0.45);  // the particles are out and turning to the counter
  save("coins_flying");
  EXPECT_GT(effect("CoinEffect").particle_count(), 10);
}

TEST_F(TopBarScreenshots, TheLevelUpDialog) {
  level_up_from_one();
  save("level_up");
  EXPECT_GT(test_support::brightness(at({540, 700})), 0.95f);  // the white card
  EXPECT_LT(test_support::brightness(at({540, 1900})), 0.5f);  // the menu below is dimmed
}

}  // namespace
}  // namespace topbar_test
