// The guided steps over the real menu scene: the spotlight overlay through which only its
// target can be tapped, the tooltip form with its one exception, and where the overlay puts
// its hand and panel.
#include <memory>
#include <stdexcept>
#include <string>

#include "backend/helpers/PlatformServices.h"
#include "drawing/tutorial/SpotlightPlacement.h"
#include "drawing/tutorial/TutorialControllerOld.h"
#include "engine/core/engine.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "platform/analytics/analytics_event.h"
#include "tests/support/screenshots.h"
#include "tests/ui_menu/menu_fixture.h"
#include "tests/ui_menu/recorded_analytics.h"

namespace menu_test {
namespace {

using Kavlo::Controllers::SpotlightPlacement;
using Kavlo::Controllers::TutorialControllerOld;
using Kavlo::Helpers::PlatformServices;
using Kavlo::Models::TutorialModel;
using Type = TutorialControllerOld::Type;

// Shows guided steps over the loaded menu and follows them from the call to the closing callback,
// which the tests count in closed_. SetUp() loads the scene and picks up the controller on its
// Canvas; welcome() registers a step and shows it. Time is then stepped in parts, because the
// delay, the input blocker and the closing overlay each hold back taps or results for a while. The
// last tests check the placement arithmetic without a scene and the look of the overlay in a
// picture.
class GuidedSteps : public MenuTest {
 protected:
  static constexpr const char* kOverlay = "Canvas/tutorial_spot_light";
  static constexpr const char* kTarget = "Menu/BottomNav/Shop";

  void SetUp() override {
    MenuTest::SetUp();
    load_menu();
    // The controller belongs to the menu scene, so it can be looked up only after load_menu().
    steps_ = &component<TutorialControllerOld>("Canvas");
  }

  void welcome(Type type, engine::Node* target, float delay = 0) {
    steps_->tutorials2.emplace("welcome", TutorialModel("خوش اومدی", "اینجا فروشگاهه", ""));
    steps_->ShowTutorial(nullptr, target, type, "welcome", {}, true, delay, [this] { ++closed_; }, 0.7f);
  }
  bool exists(const std::string& path) { return engine::Engine::current()->scene_manager().find_node(path) != nullptr; }

  TutorialControllerOld* steps_ = nullptr;
  int closed_ = 0;
  // Built with the fixture, before SetUp() loads the menu, and declared above sink_, which is
  // initialised from it.
  RecordedAnalytics analytics_;
  std::shared_ptr<platform::analytics::MemorySink> sink_ = analytics_.sink;
};

TEST_F(GuidedSteps, AnUnknownKeyShowsNothingAndNeverCloses) {
  steps_->ShowTutorial(nullptr, &h_.node(kTarget), Type::ForceClick, "no_such_step", {}, true, 0,
                       [this] { ++closed_; }, 0.7f);
  // Long enough for a delayed overlay to turn up. A leftover emptyObject would be as bad, since it
  // goes on catching the player's taps.
  h_.step_seconds(2);
  EXPECT_FALSE(exists(kOverlay));
  EXPECT_FALSE(exists("Canvas/emptyObject"));
  EXPECT_EQ(closed_, 0);
  // The unknown key must leave no trace in either collection.
  EXPECT_EQ(steps_->blockList, std::vector<std::string>{"welcome"});
  EXPECT_EQ(steps_->tutorials2.size(), 5u);  // the built-in steps
}

TEST_F(GuidedSteps, AForcedStepIsDismissedOnlyByItsTargetWhichThenDoesItsJob) {
  welcome(Type::ForceClick, &h_.node(kTarget));
  h_.step_seconds(0.5);
  ASSERT_TRUE(shown(kOverlay));
  EXPECT_EQ(h_.text(std::string(kOverlay) + "/Panel/Title"), "خوش اومدی");
  EXPECT_EQ(h_.text(std::string(kOverlay) + "/Panel/Description"), "اینجا فروشگاهه");
  EXPECT_TRUE(shown(std::string(kOverlay) + "/Hand"));
  EXPECT_FALSE(shown(std::string(kOverlay) + "/Arrow"));

  h_.tap({540, 700});  // the dark overlay beside the target
  h_.step_seconds(1);
  EXPECT_TRUE(shown(kOverlay));
  EXPECT_EQ(closed_, 0);

  h_.tap(kTarget);
  // The tap starts the closing; the target's own action waits until the overlay has gone, so the
  // page must still be hidden here.
  EXPECT_FALSE(shown("Menu/Pages/Shop"));  // not before the overlay has gone
  h_.step_seconds(1.5);
  EXPECT_EQ(closed_, 1);
  EXPECT_FALSE(exists(kOverlay));
  EXPECT_TRUE(shown("Menu/Pages/Shop"));
  // The step must not leave a Canvas component behind on the target once it is over.
  EXPECT_EQ(h_.node(kTarget).get_component<engine::ui::Canvas>(), nullptr);
  h_.tap(kTarget);  // and the button is its old self
  h_.step_seconds(0.6);
  // The second tap opens the shop as usual but must not run the step's callback again.
  EXPECT_EQ(closed_, 1);
  // The assertion ends the test on an empty list, before the next line reads its first element.
  ASSERT_FALSE(sink_->of("game", "design").empty());
  EXPECT_EQ(*sink_->of("game", "design")[0].text("event_id"), "Tutorial:welcome");
}

TEST_F(GuidedSteps, AnOptionalStepClosesOnATapBesideTheTargetWithoutItsAction) {
  welcome(Type::OptionalClick, &h_.node(kTarget));
  h_.step_seconds(0.5);
  EXPECT_TRUE(shown(std::string(kOverlay) + "/Arrow"));
  h_.tap({540, 700});  // the blocker still catches taps in the first second
  // 0.5 + 0.8 = 1.3 s since the call, so the blocker's first second is over and the next tap gets
  // through.
  h_.step_seconds(0.8);
  EXPECT_TRUE(exists(kOverlay));
  h_.tap({540, 700});
  h_.tap({540, 700});  // a second tap is ignored
  h_.step_seconds(1);
  // Two taps arrived while the overlay was closing, yet the callback ran once.
  EXPECT_EQ(closed_, 1);
  EXPECT_FALSE(exists(kOverlay));
  EXPECT_FALSE(shown("Menu/Pages/Shop"));
  h_.tap(kTarget);  // its own action is back
  h_.step_seconds(1);
  EXPECT_TRUE(shown("Menu/Pages/Shop"));
}

TEST_F(GuidedSteps, ASpotlightWaitsForItsDelayBehindAnInputBlocker) {
  welcome(Type::NoClick, nullptr, /*delay=*/1);
  h_.step_frames(2);
  // The blocker is there from the start of the delay, while the overlay is not built until the
  // delay ends.
  EXPECT_TRUE(exists("Canvas/emptyObject"));
  EXPECT_FALSE(exists(kOverlay));
  h_.step_seconds(1.2);
  EXPECT_TRUE(shown(kOverlay));
  EXPECT_FALSE(shown(std::string(kOverlay) + "/Hand"));  // no target, no hand
  h_.step_seconds(1);
  EXPECT_FALSE(exists("Canvas/emptyObject"));
}

TEST_F(GuidedSteps, ASpotlightThatNeedsAButtonSaysWhatIsMissing) {
  struct Case {
    Type type;
    const char* target;
    std::string_view message;
  };
  // A target is required for both clickable types, and a node that exists but has no button is
  // refused as well. NoClick is not listed, since it works without a target.
  for (const Case c : {Case{Type::ForceClick, nullptr, TutorialControllerOld::NullItemError},
                       Case{Type::OptionalClick, nullptr, TutorialControllerOld::NullItemError},
                       Case{Type::ForceClick, "Menu/Background", TutorialControllerOld::NotAButtonError}}) {
    engine::Node* target = c.target ? &h_.node(c.target) : nullptr;
    try {
      welcome(c.type, target);
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), std::string(c.message));
    }
  }
  // A refused step must not leave an overlay that appears later.
  h_.step_seconds(1);
  EXPECT_FALSE(exists(kOverlay));
}

TEST_F(GuidedSteps, TooltipStepsStandAboveTheirTargetExceptChooseMiniGame) {
  for (const std::string key : {"change_pen", "choose_mini_game"}) {
    SCOPED_TRACE(key);
    steps_->tutorials2.clear();
    steps_->tutorials2.emplace(key, TutorialModel("اینجا", "", ""));
    engine::Node& target = h_.node("Menu/BottomNav/Rooms");
    steps_->ShowTutorial(&h_.node("Menu"), &target, Type::OptionalClick, key, {}, true, 0, {}, 0.7f);
    h_.step_frames(4);
    // Showing the step writes a 1 under its key in the device's preferences.
    EXPECT_EQ(engine::Preferences::device().get_int(key, 0), 1);
    engine::Node* tip = h_.node("Menu").find_descendant("Tooltip");
    ASSERT_NE(tip, nullptr);
    const float bubble = tip->children()[0]->get_component<engine::ui::RectTransform>()->screen_rect().y;
    const float top = target.get_component<engine::ui::RectTransform>()->screen_rect().y;
    // Screen y grows downwards, so a smaller value is higher: the usual bubble starts above the
    // target's top edge, the exception below it.
    if (key == "choose_mini_game")
      EXPECT_GT(bubble, top);
    else
      EXPECT_LT(bubble, top);
    // Removed before the next round, which would otherwise find this tooltip under the same name.
    tip->destroy();
    h_.step_frames(1);
  }
}

TEST(SpotlightPlacementRule, ThePanelGoesBelowTheHandUnlessItWouldReachTheBottom) {
  struct Case {
    engine::Vec2 target;
    float panelY;
  };
  // Canvas 1920 high (bottom at -960), target 100 high with its pivot in the middle, panel 260.
  for (const Case c : {Case{{0, 400}, 400 - 65 - 150}, Case{{0, -500}, 260 + -500 + 50 + 50}}) {
    const auto p = SpotlightPlacement::Compute(c.target, 100, 0.5f, 260, 1920);
    EXPECT_FLOAT_EQ(p.hand.x, c.target.x + 30);
    EXPECT_FLOAT_EQ(p.hand.y, c.target.y - 65);
    EXPECT_FLOAT_EQ(p.panelY, c.panelY);
    EXPECT_FLOAT_EQ(p.arrowY, p.hand.y - 30);
  }
}

using GuidedStepScreenshots = GuidedSteps;

TEST_F(GuidedStepScreenshots, TheSpotlightOnThePlayButton) {
  welcome(Type::OptionalClick, &h_.node("Menu/Pages/Home/Content/Hero/Play"));
  h_.step_seconds(0.6);
  h_.screenshot(test_support::screenshot_folder("ui_menu") / "menu_guided_spotlight.png");
  const float dark = test_support::brightness(test_support::pixel_at(h_, {540, 300}));
  EXPECT_LT(dark, 0.35f);  // the menu behind is dimmed
  EXPECT_GT(test_support::brightness(test_support::pixel_at(h_, h_.centre(std::string(kOverlay) + "/Panel"))), 0.9f);
  // The target stands out of the dark, with the hand below it.
  const engine::Vec2 play = h_.centre("Menu/Pages/Home/Content/Hero/Play") - engine::Vec2{260, 0};
  EXPECT_GT(test_support::pixel_at(h_, play).r, 0.9f);
  // In screen coordinates a larger y is further down, so the hand is below the button.
  EXPECT_GT(h_.centre(std::string(kOverlay) + "/Hand").y, h_.centre("Menu/Pages/Home/Content/Hero/Play").y);
}

}  // namespace
}  // namespace menu_test
