// Pictures of the menu as the player sees it (see tests/support/screenshots.h), each checked for
// the part that must show.
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "menu/shop/ShopController.h"
#include "tests/support/screenshots.h"
#include "tests/ui_menu/menu_fixture.h"
#include "tests/ui_menu/sample_rooms.h"
#include "ui/navigation/PageController.h"

namespace menu_test {
namespace {

// Each test brings the menu to a state, saves the picture and then checks a few pixels of it.
// Saving comes first, so that a failed check leaves a picture to look at.
class MenuScreenshots : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    folder_ = test_support::screenshot_folder("ui_menu");
  }
  void save(const std::string& name) { h_.screenshot(folder_ / ("menu_" + name + ".png")); }
  engine::Color at(engine::Vec2 p) { return test_support::pixel_at(h_, p); }
  // Samples the middle of a node. Where something else is drawn there, tests use at() with an
  // offset from the centre instead.
  engine::Color of(const std::string& path) { return at(h_.centre(path)); }
  static float brightness(engine::Color c) { return test_support::brightness(c); }

  std::filesystem::path folder_;
};

TEST_F(MenuScreenshots, TheHomePage) {
  load_menu();
  h_.step_frames(2);
  save("home");
  // 260 to the left of the centre, to hit the pill's own colour and not what is drawn in its
  // middle.
  const engine::Color play = at(h_.centre("Menu/Pages/Home/Content/Hero/Play") - engine::Vec2{260, 0});
  EXPECT_GT(play.r, 0.9f);  // the orange pill
  EXPECT_LT(play.b, 0.3f);
  EXPECT_GT(brightness(at({540, 1900})), 0.95f);  // the white bottom bar
}

TEST_F(MenuScreenshots, TheSettingsDialogOverTheHomePage) {
  load_menu();
  // Measured before the dialog opens. The dimming is then checked against this value: from a
  // brightness of 1.0 it must fall below 0.6.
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
  EXPECT_GT(of("Menu/Pages/Shop/Tabs/Content/CoinsPage/Scroll/Content/Timers/FreeCoin/Claim").r, 0.9f);  // the orange pill
}

TEST_F(MenuScreenshots, TheRoomsAndMatchMakingPages) {
  auto& game = DataManager::gameData();
  // Set before the load, as the cards and the locks follow the rooms and the player's level.
  game.Rooms = SampleRooms();
  game.user.level = 7;
  game.user.coin = 300;
  load_menu();
  MenuController::ChangePage(MenuPage::Rooms);
  h_.step_seconds(1);
  save("rooms");
  const std::string list = "Menu/Pages/Rooms/List/Content/";
  // Added to a centre, this moves the sample 100 down the screen, past the icon and onto the
  // picture's background.
  const engine::Vec2 belowIcon{0, 100};
  EXPECT_GT(at(h_.centre(list + "Room beginners/Picture") + belowIcon).r, 0.9f);  // the pink picture
  EXPECT_LT(at(h_.centre(list + "Room masters/Picture") + belowIcon).r, 0.75f);   // dimmed under its lock
  const engine::Color pill = at(h_.centre(list + "Room rich/Enter") + engine::Vec2{0, 28});
  // Compares two channels instead of asking for an exact green, so small changes of shade do not
  // matter.
  EXPECT_GT(pill.g, pill.r);  // the green entry pill
  MenuController::ChangePage(MenuPage::MatchMaking);
  h_.step_seconds(1);
  save("match_making");
  EXPECT_GT(brightness(of("Menu/Pages/MatchMaking/Card/Subtitle")), 0.9f);
}

TEST_F(MenuScreenshots, TheLevelRoadAroundThePlayersLevel) {
  auto& game = DataManager::gameData();
  game.Rooms = SampleRooms();
  game.user.level = 7;
  game.user.xp = 40;
  game.user.next_xp = 100;
  Kavlo::Models::ProductModel pen;
  // One level above the player's 7, so the road has a reward to show just ahead of the player.
  pen.level = 8;
  pen.penType = 1;
  pen.color = 1;
  game.pencils = {pen};
  load_menu();
  // The road map is not one of the four main pages that ChangePage handles, so its own page
  // controller opens it.
  component<MorvaneEssentials::UiNavigationManager::PageController>("Menu/Pages/RoadMap").Load();
  h_.step_seconds(1);
  save("level_road");
  const std::string road = "Menu/Pages/RoadMap/Road/Content/";
  EXPECT_GT(brightness(of(road + "Cell 8/Progress/Amount")), 0.9f);  // white on the dark panel
  const engine::Vec2 besideNumber{0, 48};
  // Cell 7 is the player's own level and counts as reached, cell 8 does not. Both badges are
  // sampled 48 below the centre, clear of the number.
  const engine::Color reached = at(h_.centre(road + "Cell 7/Badge") + besideNumber);
  EXPECT_GT(reached.b, 0.7f);  // the blue badge of a reached level
  EXPECT_LT(reached.r, 0.2f);
  EXPECT_GT(brightness(at(h_.centre(road + "Cell 8/Badge") + besideNumber)), 0.9f);  // white above the player's level
}

TEST_F(MenuScreenshots, ThePenRechargeReminder) {
  // Static, so it can be set before the scene exists; CheckPenRecharge() is then called by hand to
  // bring up the reminder.
  Kavlo::Controllers::ShopController::chargePenIndex = 1;
  load_menu();
  component<MenuController>("Menu").CheckPenRecharge();
  h_.step_seconds(1.2);
  save("pen_recharge");
  // Put back at once, or the pen would still be waiting for a recharge in the tests that follow.
  Kavlo::Controllers::ShopController::chargePenIndex = -1;
  EXPECT_GT(brightness(of("NavigationManager - main/Dialogs/PenRechargeAlertDialog/Dialog/Content/Message")), 0.9f);
}

}  // namespace
}  // namespace menu_test
