// The menu frame on the real menu scene: main pages through the controller and the bottom tabs.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/ui/text.h"
#include "menu/home/HomeController.h"
#include "tests/ui_menu/menu_fixture.h"
#include "ui/menu/HomeAnimation.h"
#include "ui/dialogs/MessageController.h"
#include "ui/menu/MenuController.h"

namespace menu_test {
namespace {

// MenuPage values are used as indices into this table: the first test checks that page i sits on
// the node at kPages[i], and the others rely on it, so 1 is the rooms page, 2 match making and 3
// the shop. A page added or moved in MenuPage needs the same change here.
const char* const kPages[] = {"Menu/Pages/Home", "Menu/Pages/Rooms", "Menu/Pages/MatchMaking", "Menu/Pages/Shop"};

using MenuPages = MenuTest;

TEST_F(MenuPages, TheMenuStartsOnHomeWithItsPagesInOrder) {
  load_menu();
  ASSERT_EQ(MenuController::MenuPages.size(), 4u);
  int i = 0;
  for (const auto& [page, controller] : MenuController::MenuPages) {
    // MenuPages is walked in its own order, so this checks two things at once: the keys run 0, 1,
    // 2, 3 without a gap, and each controller is the one on the node of that number.
    EXPECT_EQ(static_cast<int>(page), i);
    EXPECT_EQ(&controller->node(), &h_.node(kPages[i]));
    ++i;
  }
  EXPECT_EQ(MenuController::Instance(), &component<MenuController>("Menu"));
  EXPECT_TRUE(shown(kPages[0]));
  for (int p = 1; p < 4; ++p) EXPECT_FALSE(shown(kPages[p]));
  EXPECT_EQ(depth(), 2u);  // the scene and its home page
  // The scene brought the persistent shell: the loading overlay (hidden) and the menu music.
  EXPECT_FALSE(shown("Loading - main/Overlay"));
  EXPECT_EQ(h_.node("Background Music - main").tag(), "background_music");
}

TEST_F(MenuPages, ChangePageHomeClosesEveryOtherOpenPage) {
  load_menu();
  // Pages opened one over another, as other screens may do.
  for (int p = 1; p < 4; ++p) MenuController::MenuPages[static_cast<MenuPage>(p)]->Load();
  // The three pages were loaded one after another with no time between them; this single step lets
  // their animations finish before the stack is counted.
  h_.step_seconds(kPageAnimation);
  // The scene, the home page and the three pages above it: 1 + 1 + 3.
  ASSERT_EQ(depth(), 5u);
  MenuController::ChangePage(MenuPage::Home);
  h_.step_seconds(kPageAnimation);
  EXPECT_TRUE(shown(kPages[0]));
  for (int p = 1; p < 4; ++p) EXPECT_FALSE(shown(kPages[p])) << kPages[p];
  EXPECT_EQ(depth(), 2u);
  // The depth alone would not tell which page was left, so the top of the stack is compared with
  // the home page's own controller.
  EXPECT_EQ(NavigationManager::NavigationItems.Peek(), MenuController::MenuPages[MenuPage::Home]);
}

TEST_F(MenuPages, ChangePageToTheOpenPageLeavesItAsItIs) {
  load_menu();
  MenuController::ChangePage(MenuPage::Rooms);
  h_.step_seconds(kPageAnimation);
  // The capture starts after the first change has settled, so the warning count below covers only
  // the second, repeated ChangePage.
  engine::LogCapture log;
  MenuController::ChangePage(MenuPage::Rooms);
  // Checked before any time passes: a page animation of 0.35 s would be over after the next step
  // and leave nothing to see here.
  EXPECT_FALSE(PageAnimation::IsPlayingAnimation);  // no animation started again
  h_.step_seconds(kPageAnimation);
  EXPECT_TRUE(shown(kPages[1]));
  EXPECT_EQ(depth(), 3u);
  EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
}

TEST_F(MenuPages, ChangePageSwapsOneMainPageForAnotherAboveHome) {
  load_menu();
  MenuController::ChangePage(MenuPage::Shop);
  h_.step_seconds(kPageAnimation);
  MenuController::ChangePage(MenuPage::MatchMaking);
  h_.step_seconds(kPageAnimation);
  EXPECT_TRUE(shown(kPages[0]));
  EXPECT_TRUE(shown(kPages[2]));
  EXPECT_FALSE(shown(kPages[3]));
  // Still the scene, home and one page. Had the shop stayed open under match making, the depth
  // would be 4.
  EXPECT_EQ(depth(), 3u);
  EXPECT_EQ(MenuController::ShownPage(), MenuPage::MatchMaking);
  MenuController::CloseMatchMakingPage();
  h_.step_seconds(kPageAnimation);
  EXPECT_FALSE(shown(kPages[2]));
  EXPECT_EQ(MenuController::ShownPage(), MenuPage::Home);
}

TEST_F(MenuPages, TheBottomTabsOpenTheirPageAndLightUpWhileItIsShown) {
  load_menu();
  // Returns the colour by value, so a result kept from an earlier call does not follow the label
  // when it changes later.
  auto labelColour = [this](const char* tab) {
    return component<engine::ui::Text>(std::string("Menu/BottomNav/") + tab + "/Label").color;
  };
  // Home is open at this point, so the shop's label gives the colour of an unselected tab. The
  // checks compare with it and name no colour, which lets the theme change without breaking them.
  const engine::Color idle = labelColour("Shop");
  EXPECT_NE(labelColour("Home"), idle);
  h_.tap("Menu/BottomNav/Shop");
  h_.step_seconds(kPageAnimation);
  EXPECT_TRUE(shown(kPages[3]));
  EXPECT_EQ(labelColour("Home"), idle);
  EXPECT_NE(labelColour("Shop"), idle);
  h_.tap("Menu/BottomNav/Rooms");
  h_.step_seconds(kPageAnimation);
  EXPECT_TRUE(shown(kPages[1]));
  EXPECT_FALSE(shown(kPages[3]));
  // The back key closes the page and home lights up again.
  h_.back();
  h_.step_seconds(kPageAnimation);
  EXPECT_FALSE(shown(kPages[1]));
  EXPECT_NE(labelColour("Home"), idle);
  EXPECT_EQ(labelColour("Rooms"), idle);
}

TEST_F(MenuPages, AMenuStandingStillDrawsNothingAndATabChangeRepaintsOnlyPartOfIt) {
  load_menu();
  // Lets the animations that follow the load run out; what is repainted after that would be drawn
  // by a menu that should be at rest.
  h_.step_seconds(1);
  EXPECT_TRUE(h_.screen().repainted_regions().empty());
  // The shop's paged view glides nowhere while it is closed; its tab lights up when it opens.
  MenuController::ChangePage(MenuPage::Shop);
  h_.step_seconds(1);
  h_.step_frames(2);
  EXPECT_TRUE(h_.screen().repainted_regions().empty());
  h_.tap("Menu/Pages/Shop/Tabs/Buttons/Tab2");
  // A single frame, so that the regions read next belong to the tab change and not to a later,
  // quiet frame.
  h_.step_frames(1);
  std::int64_t area = 0;
  // The width is widened to 64 bits before the multiplication, so the product is 64-bit too.
  // Regions that overlap are counted twice, which can only make the sum larger than the area
  // really covered.
  for (const auto& r : h_.screen().repainted_regions()) area += static_cast<std::int64_t>(r.x1 - r.x0) * (r.y1 - r.y0);
  EXPECT_GT(area, 0);
  // Three quarters of the 1080 by 1920 screen, 1555200 of its 2073600 pixels.
  EXPECT_LT(area, 1080 * 1920 * 3 / 4);  // the page under the tabs, not the bars around it
}

TEST_F(MenuPages, ThePlusButtonOfAPlayerWithThreeGamesOpensTheShop) {
  // Set before the menu loads, so that the scene comes up for a player who already has these
  // games.
  DataManager::gameData().localData.NumberOfStartedGames = 3;
  load_menu();
  h_.tap("NavigationManager - main/TopBar/ResourceBar/PlusButton");
  h_.step_seconds(kPageAnimation);
  EXPECT_EQ(MenuController::ShownPage(), MenuPage::Shop);
  // The shop page keeps the bar but wants no "+" of its own.
  EXPECT_FALSE(shown("NavigationManager - main/TopBar/ResourceBar/PlusButton"));
}

TEST_F(MenuPages, TheNotEnoughCoinsDialogOpensTheShopOverHome) {
  load_menu();
  // Raised directly through the controller, so the test needs no purchase that fails. Only the way
  // from the dialog's button to the shop page is under test.
  Kavlo::Controllers::MessageController::ShowNotEnoughCoin("Shop:NoCoin:Pen", true);
  h_.step_seconds(1.0);
  h_.tap("NavigationManager - main/Dialogs/NotEnoughCoinDialog/Dialog/Buttons/Shop");
  h_.step_seconds(kPageAnimation);
  EXPECT_EQ(MenuController::ShownPage(), MenuPage::Shop);
}

TEST_F(MenuPages, ThePlayPillOpensMatchMakingAndItsCancelClosesIt) {
  load_menu();
  h_.tap("Menu/Pages/Home/Content/Hero/Play");
  h_.step_seconds(kPageAnimation);
  EXPECT_TRUE(shown(kPages[2]));
  // The back button comes with the page above home and must go again when Cancel has closed it.
  EXPECT_TRUE(shown("NavigationManager - main/BackButton"));
  h_.tap("Menu/Pages/MatchMaking/Card/Cancel");
  h_.step_seconds(kPageAnimation);
  EXPECT_FALSE(shown(kPages[2]));
  EXPECT_FALSE(shown("NavigationManager - main/BackButton"));
}

}  // namespace
}  // namespace menu_test

namespace menu_test {
namespace {

using HomePage = MenuTest;

TEST_F(HomePage, ComesInGrowingFromNinetyPercentThenOffersTheNextHint) {
  DataManager::gameData().localData.NumberOfStartedGames = 3;
  engine::Preferences::device().delete_key("ranking");  // never shown on this device
  // Not load_menu(): that would step half a second and run past the growth this test wants to
  // catch halfway.
  h_.load_scene("menu");
  engine::Node& menu = h_.node("Menu/Pages/Home/Content");
  auto& home = component<Kavlo::Controllers::HomeController>("Menu/Pages/Home");
  // 0.1 s into an animation of 0.35 s: the content has left 0.9 but the page is still coming in,
  // so the hint must not be offered yet.
  h_.step_seconds(0.1);
  EXPECT_GT(menu.transform().local_scale().x, 0.9f);
  EXPECT_EQ(home.offeredTutorial, "");
  h_.step_seconds(kPageAnimation);
  EXPECT_NEAR(menu.transform().local_scale().x, 1, 1e-4);
  EXPECT_EQ(home.offeredTutorial, "ranking");
  // Out (another page opening over it with unloadOnChange, or a close): back to 0.9.
  component<Kavlo::Controllers::HomeAnimation>("Menu/Pages/Home").Unload();
  h_.step_seconds(kPageAnimation);
  EXPECT_NEAR(menu.transform().local_scale().x, 0.9, 1e-4);
}

// One row of the table below: the number of started games, the value stored under each of the four
// hint keys, and the key NextTutorialKey must return.
struct HintCase {
  int games;
  float ranking, freeCoin, changeName, changeAvatar;
  const char* expected;
};

// MenuTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class HomeHints : public MenuTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(HomeHints, OfferOneHintInTheirOrder) {
  const HintCase c = GetParam();
  // A store in a file of the test's own, so the device preferences that other tests use stay
  // untouched. It is emptied next, as the same file name serves every row.
  engine::Preferences store(test_support::own_temp_dir("ui_menu_hints") / "hints.json");
  store.delete_all();
  store.set_float("ranking", c.ranking);
  store.set_int("free_coin", static_cast<int>(c.freeCoin));  // either way it was stored
  store.set_float("change_name", c.changeName);
  store.set_float("change_avatar", c.changeAvatar);
  EXPECT_EQ(Kavlo::Controllers::HomeController::NextTutorialKey(store, c.games), c.expected);
}

// A key gets its turn once those before it hold 2: stored values 2, 0, 0, 0 give free_coin, 2, 2,
// 0, 0 give change_name and 2, 2, 2, 0 give change_avatar. The ranking hint also looks at the
// games: with four zeros, 3 games offer it and 2 do not.
INSTANTIATE_TEST_SUITE_P(Order, HomeHints,
                         ::testing::Values(HintCase{2, 0, 0, 0, 0, ""}, HintCase{3, 0, 0, 0, 0, "ranking"},
                                           HintCase{3, 1, 0, 0, 0, ""}, HintCase{0, 2, 0, 0, 0, "free_coin"},
                                           HintCase{0, 2, 2, 0, 0, "change_name"},
                                           HintCase{0, 2, 2, 2, 0, "change_avatar"}, HintCase{9, 2, 2, 2, 2, ""}));

TEST_F(MenuPages, LoadMenuSceneRemembersThePageAndLoadsTheMenuAfresh) {
  load_menu();
  MenuController::ChangePage(MenuPage::Shop);
  h_.step_seconds(kPageAnimation);
  MenuController::LoadMenuScene(MenuPage::Rooms);
  h_.step_seconds(kPageAnimation);
  EXPECT_EQ(MenuController::StartPage, MenuPage::Rooms);
  EXPECT_EQ(h_.scenes().active_scene_name(), "menu");
  EXPECT_FALSE(shown("Menu/Pages/Shop"));
  EXPECT_EQ(depth(), 2u);  // the new scene and its home page
  // StartPage is static and the fixture does not reset it, so it is put back here for the tests
  // that run later in the same process. The checks above are EXPECTs, so a failed one still
  // reaches this line.
  MenuController::StartPage = MenuPage::Home;
}

}  // namespace
}  // namespace menu_test
