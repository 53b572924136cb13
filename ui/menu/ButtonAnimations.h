#pragma once
// A press animation for a button: it swells (scale) or shifts sideways (move) and comes back, or
// rises once (Animation3). A click while the animation still runs is ignored.
#include "engine/core/component.h"
#include "engine/core/easing.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/ui/widgets.h"

namespace Kavlo::Controllers {

class ButtonAnimations : public engine::Component {
 public:
  enum class AnimationType { scale = 0, move = 1, Animation3 = 2 };
  static constexpr float kRise = 50, kRiseDuration = 0.3f;

  AnimationType animationType = AnimationType::scale;
  engine::Ease easeType = engine::Ease::OutQuad;
  // z is kept for the record's shape; the screen is flat.
  engine::Vec2 target{1.2f, 1.2f};
  float animationDuration = 0.5f;
  engine::ui::Button* button = nullptr;

  void start() override;
  void on_destroy() override;
  // What a click on the button plays.
  void OnClick();

  static void reflect(engine::Reflection<ButtonAnimations>& r);

 private:
  engine::Vec2 _pos{0, 0};
};

}  // namespace Kavlo::Controllers
