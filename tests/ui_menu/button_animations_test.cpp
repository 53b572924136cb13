// The press animation of a button, tapped through the harness.
#include <gtest/gtest.h>

#include "engine/core/tween.h"
#include "engine/testing/harness_fixture.h"
#include "engine/testing/ui_nodes.h"
#include "engine/ui/widgets.h"
#include "ui/menu/ButtonAnimations.h"

namespace {

using engine::Vec2;
using Kavlo::Controllers::ButtonAnimations;

// Taps a button through the harness and samples its transform at set times to pin the course of
// each press animation. make() builds the canvas and button and must come first, since the helpers
// read the node it stores.
class PressAnimation : public engine::testing::HarnessTest {
 protected:
  ButtonAnimations& make(ButtonAnimations::AnimationType type) {
    engine::Node& canvas = engine::testing::add_canvas(h_.scene(), "Canvas");
    node = &engine::testing::add_box(canvas, "Play", {540, 960}, {400, 120});
    // A pressed scale of 1 keeps the button's own press effect out of the measured scale.
    node->add_component<engine::ui::Button>().pressed_scale = 1;
    auto& animation = node->add_component<ButtonAnimations>();
    animation.animationType = type;
    animation.easeType = engine::Ease::Linear;
    // An offset for the moving types; the scale type reads it as a factor, hence 1.2 below.
    animation.target = {40, 40};
    if (type == ButtonAnimations::AnimationType::scale) animation.target = {1.2f, 1.2f};
    h_.step_frames(2);
    return animation;
  }
  Vec2 scale() const { return node->transform().local_scale(); }
  Vec2 position() const { return node->transform().local_position(); }
  bool tweening() { return h_.engine().tweens().is_tweening(node); }

  engine::Node* node = nullptr;
};

TEST_F(PressAnimation, ScaleSwellsToTheTargetAndComesBackInHalfTheTime) {
  make(ButtonAnimations::AnimationType::scale);
  h_.tap("Canvas/Play");
  // The swell peaks at about 0.5 s and the return takes half as long, so all is over by 0.8 s.
  h_.step_seconds(0.5);
  EXPECT_NEAR(scale().x, 1.2, 0.02);
  h_.step_seconds(0.3);
  EXPECT_NEAR(scale().x, 1, 1e-4);
  EXPECT_FALSE(tweening());
}

TEST_F(PressAnimation, ATapWhileItRunsIsIgnored) {
  make(ButtonAnimations::AnimationType::scale);
  h_.tap("Canvas/Play");
  h_.step_seconds(0.3);
  h_.tap("Canvas/Play");  // a second animation would still be swelling at 0.8 s
  h_.step_seconds(0.45);
  EXPECT_FALSE(tweening());
  EXPECT_NEAR(scale().x, 1, 1e-4);
  // Once it is over, a tap plays it again.
  h_.tap("Canvas/Play");
  // Linear easing gives 1 + 0.2 * 0.4 / 0.5 = 1.16 here.
  h_.step_seconds(0.4);
  EXPECT_GT(scale().x, 1.1);
}

TEST_F(PressAnimation, MoveShiftsSidewaysByTheTargetAndBack) {
  make(ButtonAnimations::AnimationType::move);
  const Vec2 rest = position();
  h_.tap("Canvas/Play");
  h_.step_seconds(0.5);
  EXPECT_NEAR(position().x, rest.x + 40, 1);
  h_.step_seconds(0.3);
  EXPECT_NEAR(position().x, rest.x, 1e-3);
  // The target's y is 40 too, but this type must ignore it.
  EXPECT_EQ(position().y, rest.y);
}

TEST_F(PressAnimation, Animation3RisesFiftyAndStaysThere) {
  make(ButtonAnimations::AnimationType::Animation3);
  const Vec2 rest = position();
  h_.tap("Canvas/Play");
  h_.step_seconds(1);
  // The rise is a fixed 50, whatever the target of 40 says.
  EXPECT_NEAR(position().y, rest.y + 50, 1e-3);
  EXPECT_EQ(position().x, rest.x);
}

}  // namespace
