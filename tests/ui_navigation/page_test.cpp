// Pages opening and closing through the stack with their animations.
#include <stdexcept>

#include "engine/ui/canvas.h"
#include "tests/ui_navigation/navigation_fixture.h"

namespace navigation_test {
namespace {

using MorvaneEssentials::UiNavigationManager::AnimationType;

// Every test here starts from one menu of three pages, and load_menu takes the animation fields of
// Home and Shop as JSON fragments, while Plain gets none.
class Pages : public NavigationTest {
 protected:
  void load_menu(const std::string& homeAnimation, const std::string& shopAnimation) {
    register_scene(
        "menu", shell_scene("Shell", {page("Home", "", homeAnimation), page("Shop", "", shopAnimation), page("Plain")},
                            "Home"));
    h_.load_scene("menu");
    h_.step_seconds(1);  // Home's own opening is over
  }
  float alpha(const std::string& path) { return component<engine::ui::CanvasGroup>(path).alpha; }
};

TEST_F(Pages, BackDuringAPageAnimationDoesNothing) {
  load_menu("", R"("type": 1, "duration": 0.4)");
  PageController& shop = pageAt("Shell/Pages/Shop");
  shop.Load();
  h_.step_seconds(0.2);
  ASSERT_TRUE(PageAnimation::IsPlayingAnimation);
  h_.back();
  EXPECT_EQ(top(), &shop);
  EXPECT_TRUE(h_.node("Shell/Pages/Shop").active_self());
  h_.step_seconds(0.25);
  EXPECT_FALSE(PageAnimation::IsPlayingAnimation);
  h_.back();
  EXPECT_NE(top(), &shop);
}

TEST_F(Pages, APageOverOneThatUnloadsOnChangeWaitsForItAndBringsItBackOnClose) {
  load_menu(R"("type": 0, "duration": 0.5, "unloadOnChange": true)", "");
  PageController& shop = pageAt("Shell/Pages/Shop");
  shop.Load();
  EXPECT_EQ(top(), &shop);  // on the stack at once ...
  h_.step_seconds(0.45);
  EXPECT_FALSE(h_.node("Shell/Pages/Shop").active_self());  // ... shown only after Home's 0.5 s
  // At 0.45 s of 0.5 s the fade must be past its half, whatever easing curve it follows; the exact
  // end value is checked only at 0.55 s.
  EXPECT_LT(alpha("Shell/Pages/Home"), 0.5f);
  h_.step_seconds(0.1);
  EXPECT_TRUE(h_.node("Shell/Pages/Shop").active_self());
  EXPECT_NEAR(alpha("Shell/Pages/Home"), 0.f, 1e-4f);
  EXPECT_TRUE(h_.node("Shell/Pages/Home").active_self());  // faded out, not hidden

  h_.step_seconds(0.5);
  shop.Unload();
  // No frame is stepped after Unload, so this shows that Shop, which was given no animation, is
  // hidden within the call itself.
  EXPECT_FALSE(h_.node("Shell/Pages/Shop").active_self());
  EXPECT_TRUE(PageAnimation::IsPlayingAnimation);  // Home animates back in
  h_.step_seconds(0.6);
  EXPECT_NEAR(alpha("Shell/Pages/Home"), 1.f, 1e-4f);
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
}

// Each row opens Shop, checks the first and last moment of the way in, then plays the way out and
// checks where it ends.
TEST_F(Pages, EachAnimationTypeMovesItsNodesFromTheirStartAndBackToTheirPlace) {
  struct Case {
    AnimationType type;
    engine::Vec2 offset;  // where the node starts, from its place
    // The x scale at the first moment of the opening. With kScaleUp at 1.2, ScaleDown starts at
    // 2.2, settles at 1 and leaves towards 1.2.
    float startScale;
  } cases[] = {
      {AnimationType::Fade, {0, 0}, 1},
      {AnimationType::SlideFromRight, {PageAnimation::kSlide, 0}, 1},
      {AnimationType::SlideFromLeft, {-PageAnimation::kSlide, 0}, 1},
      {AnimationType::SlideUp, {0, -PageAnimation::kSlideUp}, 1},
      {AnimationType::ScaleDown, {0, 0}, 1 + PageAnimation::kScaleUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // A fresh engine for each row, so lookups in the loop must go through h and not through the
    // fixture's h_. The stack is reached by static calls and outlives h, hence the ClearStack at
    // both ends of the loop body.
    engine::testing::Harness h;
    NavigationManager::ClearStack();
    const std::string animation =
        R"("type": )" + std::to_string(static_cast<int>(c.type)) +
        R"(, "duration": 0.5, "inTweenType": "Linear", "outTweenType": "Linear", "objsToAnimation": ["Shell/Pages/Shop"])";
    // The animation lists Shop's own node as its only object, which is why positions must hold
    // exactly one entry.
    register_scene(h, "menu", shell_scene("Shell", {page("Home"), page("Shop", "", animation)}, "Home"));
    h.load_scene("menu");
    engine::Node& shop = h.node("Shell/Pages/Shop");
    shop.get_component<PageController>()->Load();
    auto& animator = *shop.get_component<PageAnimation>();
    ASSERT_EQ(animator.positions.size(), 1u);
    // The resting place has to come from the animator: Load has already moved the node to its
    // starting offset, so its transform no longer tells.
    const engine::Vec2 place = animator.positions[0];
    const engine::Vec2 page_at = shop.transform().position();
    EXPECT_NEAR(page_at.x, place.x + c.offset.x, 1e-3f);
    EXPECT_NEAR(page_at.y, place.y + c.offset.y, 1e-3f);
    EXPECT_NEAR(shop.transform().local_scale().x, c.startScale, 1e-4f);
    EXPECT_EQ(shop.get_component<engine::ui::CanvasGroup>()->alpha, 0.f);
    h.step_seconds(0.6);
    EXPECT_NEAR(shop.transform().position().x, place.x, 1e-3f);
    EXPECT_NEAR(shop.transform().position().y, place.y, 1e-3f);
    EXPECT_NEAR(shop.transform().local_scale().x, 1.f, 1e-4f);
    EXPECT_NEAR(shop.get_component<engine::ui::CanvasGroup>()->alpha, 1.f, 1e-4f);

    // Out: towards the start's side (the scale to 1.2), fading.
    animator.Unload();
    h.step_seconds(0.6);
    // The way out ends at kScaleUp itself, not at the 1 + kScaleUp where the way in began.
    const float outScale = c.type == AnimationType::ScaleDown ? PageAnimation::kScaleUp : 1.f;
    EXPECT_NEAR(shop.transform().position().x, place.x + c.offset.x, 1e-3f);
    EXPECT_NEAR(shop.transform().position().y, place.y + c.offset.y, 1e-3f);
    EXPECT_NEAR(shop.transform().local_scale().x, outScale, 1e-4f);
    EXPECT_NEAR(shop.get_component<engine::ui::CanvasGroup>()->alpha, 0.f, 1e-4f);
    NavigationManager::ClearStack();
  }
}

// The listener is added before Load. At 0.3 s of the 0.4 s opening it must not have run, and at
// 0.5 s it must have run exactly once.
TEST_F(Pages, OnLoadFinishedIsRaisedWhenTheOpeningEnds) {
  load_menu("", R"("type": 3, "duration": 0.4)");
  int finished = 0;
  component<PageAnimation>("Shell/Pages/Shop").onLoadFinished.add_listener([&] { ++finished; });
  pageAt("Shell/Pages/Shop").Load();
  h_.step_seconds(0.3);
  EXPECT_EQ(finished, 0);
  h_.step_seconds(0.2);
  EXPECT_EQ(finished, 1);
}

// An animation of its own, as the home screen has.
class Wobble : public PageAnimation {
 public:
  // The overrides only count their calls and move nothing, so the playing flag and the delayed
  // hiding seen in the test come from the base class and its duration.
  int loads = 0, unloads = 0;
  void LoadCustom() override { ++loads; }
  void UnloadCustom() override { ++unloads; }
};

TEST_F(Pages, ACustomAnimationRunsItsOverrideAndTheBaseRefusesToGuess) {
  load_menu("", "");
  engine::Node& plain = h_.node("Shell/Pages/Plain");
  // A plain PageAnimation set to Custom has no override to run, so Load and Unload each have to
  // throw a logic_error with their own message.
  auto& base = plain.add_component<PageAnimation>();
  base.type = AnimationType::Custom;
  try {
    base.Load();
    ADD_FAILURE() << "the base LoadCustom should fail";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), PageAnimation::kLoadCustomMissing);
  }
  try {
    base.Unload();
    ADD_FAILURE() << "the base UnloadCustom should fail";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), PageAnimation::kUnloadCustomMissing);
  }
  // The playing flag is static and shared by all animations, so the failed one is removed and time
  // passes before Shop's part reads that flag.
  base.destroy();
  h_.step_seconds(1);

  engine::Node& shop = h_.node("Shell/Pages/Shop");
  // Added after the scene has loaded, yet the page must still find it: loads becomes 1 through the
  // page's Load, not through a direct call.
  auto& wobble = shop.add_component<Wobble>();
  wobble.type = AnimationType::Custom;
  wobble.duration = 0.3f;
  pageAt("Shell/Pages/Shop").Load();
  EXPECT_EQ(wobble.loads, 1);
  EXPECT_TRUE(PageAnimation::IsPlayingAnimation);
  h_.step_seconds(0.4);
  EXPECT_FALSE(PageAnimation::IsPlayingAnimation);
  pageAt("Shell/Pages/Shop").Unload();
  EXPECT_EQ(wobble.unloads, 1);
  EXPECT_TRUE(shop.active_self());  // hidden once its 0.3 s are over
  h_.step_seconds(0.4);
  EXPECT_FALSE(shop.active_self());
}

}  // namespace
}  // namespace navigation_test
