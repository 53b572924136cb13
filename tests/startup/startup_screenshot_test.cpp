// The first screens a player sees, saved for people to look at and checked where it matters.
#include <gtest/gtest.h>

#include "tests/startup/startup_fixture.h"
#include "tests/support/screenshots.h"

namespace startup_test {
namespace {

class StartupScreenshots : public StartupFixture {
 protected:
  void SetUp() override {
    StartupFixture::SetUp();
    UseBackEnd("http://127.0.0.1:9");  // no back end: the screens as they are before it answers
  }
  void save(const std::string& name) {
    h_.screenshot(test_support::screenshot_folder("startup") / ("startup_" + name + ".png"));
  }
  engine::Color at(engine::Vec2 p) { return test_support::pixel_at(h_, p); }
};

TEST_F(StartupScreenshots, TheSplashLogo) {
  h_.load_scene("splash");
  h_.step_seconds(0.6);
  save("splash");
  EXPECT_EQ(h_.text("Splash/Logo/Name"), "ترامزو");
  const engine::Color tile = at(h_.centre("Splash/Logo/Icon") + engine::Vec2{-120, -120});
  EXPECT_GT(tile.r, 0.9f);  // the logo's warm corner on the purple
  const engine::Color back = at({540, 200});
  EXPECT_GT(back.b, back.g + 0.2f);
}

TEST_F(StartupScreenshots, TheWelcomeScreenWhileTheGuestAccountIsMade) {
  network_.reset();  // the sign-up's answer never comes in
  h_.load_scene("welcome");
  h_.step_frames(2);
  ASSERT_TRUE(MorvaneEssentials::LoadingController::IsShowing());
  h_.step_seconds(0.4);
  save("welcome");
  EXPECT_GT(test_support::brightness(at(h_.centre("Loading - main/Overlay/Card"))), 0.95f);  // the loading card
  const float card = test_support::brightness(at(h_.centre("Welcome/Hero") + engine::Vec2{0, 380}));
  EXPECT_LT(card, 0.7f);  // the white hero card, dimmed under the overlay
  EXPECT_GT(card, 0.25f);
}

TEST_F(StartupScreenshots, TheWelcomeScreenOffline) {
  h_.load_scene("welcome");
  ASSERT_TRUE(RunUntil([&] { return h_.scenes().find_node("NavigationManager - main/Dialogs/NoConnectionDialog") != nullptr; }, 40s));
  h_.step_seconds(0.8);
  save("welcome_offline");
  const engine::Color retry = at(h_.centre("NavigationManager - main/Dialogs/NoConnectionDialog/Dialog/Buttons/Retry"));
  EXPECT_GT(retry.g, retry.r + 0.3f);  // the green retry pill on the white card
  EXPECT_FALSE(h_.scenes().find_node("NavigationManager - main/TopBar/ResourceBar")->active_self())
      << "no coins or levels before there is an account";
}

}  // namespace
}  // namespace startup_test
