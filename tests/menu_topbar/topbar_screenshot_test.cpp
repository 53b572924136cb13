// Pictures of the top bar as the player sees it (see tests/support/screenshots.h): the bar over
// the home page, coins on their way to the counter, the level road filling with experience, the
// rooms page with the back end's pictures, and the level-up dialog.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/images/RemoteImage.h"
#include "engine/ui/ui_particles.h"
#include "ui/menu/MenuController.h"
#include "ui/navigation/PageController.h"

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
  template <class T>
  T& component_at(const std::string& path) {
    T* c = h_.node(path).get_component<T>();
    if (!c) throw std::runtime_error("no such component at " + path);
    return *c;
  }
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

TEST_F(TopBarScreenshots, TheBarOverTheHomePageWithASevenDigitCoinCount) {
  DataManager::gameData().localData.NumberOfStartedGames = 3;  // with the "+" button
  player(6, 260, 525, 9'876'543, 87);
  load_menu();
  h_.step_seconds(1);
  save("home_seven_digits");
  EXPECT_EQ(h_.text(kResources + "coin/Amount"), "9876543");
  const engine::Color plus = at(h_.centre(kResources + "PlusButton") + engine::Vec2{30, 0});
  EXPECT_GT(plus.g, 0.7f);  // the green button, its edge not covered by digits
  EXPECT_LT(plus.r, 0.5f);
  const engine::Color coin = at(h_.centre(kResources + "coin/Icon"));
  EXPECT_GT(coin.r, 0.8f);  // the gold coin beside the count
  EXPECT_LT(coin.b, 0.5f);
}

TEST_F(TopBarScreenshots, CoinsFlyingToTheCounter) {
  player(6, 260, 525, 1250, 87);
  load_menu();
  TopBarController::ChangeUserResources(20, 0, 0, "FreeResource", "FreeCoin4.Shop");
  h_.step_seconds(0.5 + 0.45);  // the particles are out and turning to the counter
  save("coins_flying");
  EXPECT_GT(effect("CoinEffect").particle_count(), 10);
}

TEST_F(TopBarScreenshots, TheLevelRoadAroundThePlayerAsExperienceArrives) {
  load_catalogue();
  player(7, 200, 640, 1250, 87);
  load_menu();
  component_at<MorvaneEssentials::UiNavigationManager::PageController>("Menu/Pages/RoadMap").Load();
  const std::string road = "Menu/Pages/RoadMap/Road/Content/";
  // The back end's pictures: level 7's avatar item and pen, level 8's behind their locks.
  auto* avatar = h_.node(road + "Cell 8/Card/Rewards/Avatars/Row/Avatar").get_component<client::RemoteImage>();
  ASSERT_NE(avatar, nullptr);
  ASSERT_TRUE(run_until([&] { return avatar->loaded(); })) << avatar->error();
  run_seconds(0.5);
  TopBarController::ChangeUserResources(0, 25);
  run_seconds(0.5 + 0.75);  // the stars are on their way from the bar to the badge
  save("level_road");
  EXPECT_GT(component_at<engine::ui::UiParticleSystem>(road + "Cell 8/XpBurst").particle_count(), 5);
  EXPECT_EQ(h_.text(road + "Cell 8/Progress/Amount"), "200/640");
  const engine::Color reached = at(h_.centre(road + "Cell 7/Badge") + engine::Vec2{0, 48});
  EXPECT_GT(reached.b, 0.7f);  // the blue badge of a reached level
  EXPECT_LT(reached.r, 0.2f);
  EXPECT_GT(test_support::brightness(at(h_.centre(road + "Cell 8/Badge") + engine::Vec2{0, 48})), 0.9f);
  EXPECT_GT(test_support::brightness(at(h_.centre(road + "Cell 8/Progress/Amount"))), 0.9f);  // white on dark
}

TEST_F(TopBarScreenshots, TheRoomsPageWithTheBackEndsRoomKinds) {
  load_catalogue();
  player(7, 200, 640, 1250, 87);
  load_menu();
  Project::Menu::Common::MenuController::ChangePage(Project::Menu::Common::MenuPage::Rooms);
  h_.step_frames(2);  // the page builds its cards as it starts
  const std::string list = "Menu/Pages/Rooms/List/Content/";
  auto* picture = h_.node(list + "Room beginners/Picture/Image").get_component<client::RemoteImage>();
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(run_until([&] { return picture->loaded(); })) << picture->error();
  run_seconds(1);  // faded in
  save("rooms");
  EXPECT_EQ(h_.text(list + "Room beginners/Name"), "اتاق تازه‌کارها");
  EXPECT_TRUE(h_.node(list + "Room masters/Lock").active_self());  // level 10
  EXPECT_FALSE(h_.node(list + "Room speed/Lock").active_self());   // level 5
}

TEST_F(TopBarScreenshots, TheLevelUpDialog) {
  level_up_from_one();
  save("level_up");
  EXPECT_GT(test_support::brightness(at({540, 700})), 0.95f);  // the white card
  EXPECT_LT(test_support::brightness(at({540, 1900})), 0.5f);  // the menu below is dimmed
}

}  // namespace
}  // namespace topbar_test
