// Pictures of the menu as the player sees it, saved as PNGs (into $TRAMZO_SCREENSHOT_DIR when
// set), each checked for the part that must show.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "menu/shop/ShopController.h"
#include "tests/ui_menu/menu_fixture.h"

namespace menu_test {
namespace {

class MenuScreenshots : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    const char* dir = std::getenv("TRAMZO_SCREENSHOT_DIR");
    folder_ = dir ? std::filesystem::path(dir) : test_support::temp_dir() / "ui_menu_screenshots";
    std::filesystem::create_directories(folder_);
  }
  void save(const std::string& name) { h_.screenshot(folder_ / ("menu_" + name + ".png")); }
  engine::Color at(engine::Vec2 p) { return h_.screen().frame().color(static_cast<int>(p.x), static_cast<int>(p.y)); }
  engine::Color of(const std::string& path) { return at(h_.centre(path)); }
  static float brightness(engine::Color c) { return (c.r + c.g + c.b) / 3; }

  std::filesystem::path folder_;
};

TEST_F(MenuScreenshots, TheHomePage) {
  load_menu();
  h_.step_frames(2);
  save("home");
  const engine::Color play = at(h_.centre("Menu/Pages/Home/Content/Hero/Play") - engine::Vec2{260, 0});
  EXPECT_GT(play.r, 0.9f);  // the orange pill
  EXPECT_LT(play.b, 0.3f);
  EXPECT_GT(brightness(at({540, 1900})), 0.95f);  // the white bottom bar
}

TEST_F(MenuScreenshots, TheSettingsDialogOverTheHomePage) {
  load_menu();
  const float below = brightness(at({540, 1900}));
  MenuController::OpenSettings();
  h_.step_seconds(1.2);
  save("settings");
  EXPECT_LT(brightness(at({540, 1900})), below * 0.6f);  // the menu below is dimmed
  EXPECT_GT(brightness(at({540, 1340})), 0.95f);         // the white card under the version line
}

TEST_F(MenuScreenshots, TheShopPageOnItsCoinsTab) {
  load_menu();
  MenuController::ChangePage(MenuPage::Shop);
  h_.step_seconds(1);
  save("shop");
  EXPECT_GT(brightness(of("Menu/Pages/Shop/Tabs/Content/CoinsPage/Inner/Pack1/Amount")), 0.9f);
}

TEST_F(MenuScreenshots, TheRoomsAndMatchMakingPages) {
  load_menu();
  MenuController::ChangePage(MenuPage::Rooms);
  h_.step_seconds(1);
  save("rooms");
  EXPECT_GT(brightness(of("Menu/Pages/Rooms/Room1/Fee")), 0.9f);
  MenuController::ChangePage(MenuPage::MatchMaking);
  h_.step_seconds(1);
  save("match_making");
  EXPECT_GT(brightness(of("Menu/Pages/MatchMaking/Card/Subtitle")), 0.9f);
}

TEST_F(MenuScreenshots, ThePenRechargeReminder) {
  Kavlo::Controllers::ShopController::chargePenIndex = 1;
  load_menu();
  component<MenuController>("Menu").CheckPenRecharge();
  h_.step_seconds(1.2);
  save("pen_recharge");
  Kavlo::Controllers::ShopController::chargePenIndex = -1;
  EXPECT_GT(brightness(of("NavigationManager - main/Dialogs/PenRechargeAlertDialog/Dialog/Content/Message")), 0.9f);
}

}  // namespace
}  // namespace menu_test
