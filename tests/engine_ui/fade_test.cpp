#include "tests/engine_ui/ui_test_support.h"

#include "engine/core/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace ui_test {

using Fades = HarnessTest;

// Fade tweens drive a canvas group's alpha and the colour alpha of images and texts.
TEST_F(Fades, FadeTweensReachCanvasGroupsImagesAndTexts) {
  Node& c = add_canvas(h_.scene(), "c");
  auto& group = c.add_component<engine::ui::CanvasGroup>();
  Node& b = add_box(c, "b", {540, 960}, {300, 120});
  auto& image = *b.get_component<engine::ui::Image>();
  auto& text = b.create_child("label").add_component<engine::ui::Text>();
  auto& tweens = h_.engine().tweens();
  tweens.fade(group, 0.0f, 1.0f).set_ease(engine::Ease::Linear);
  tweens.fade(image, 0.5f, 1.0f).set_ease(engine::Ease::Linear);
  tweens.fade(text, 0.0f, 0.5f).set_ease(engine::Ease::Linear);
  h_.step_frames(30);  // half a second
  EXPECT_NEAR(group.alpha, 0.5f, 1e-3);
  EXPECT_NEAR(image.color.a, 0.75f, 1e-3);
  EXPECT_NEAR(text.color.a, 0.0f, 1e-3);
  EXPECT_TRUE(tweens.is_tweening(&image));
  EXPECT_FALSE(tweens.is_tweening(&text));
}

}  // namespace ui_test
