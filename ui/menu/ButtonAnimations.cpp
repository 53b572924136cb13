/*
 * Plays a short tween on the button's node at each click. The resting scale or position is
 * recorded once in start, and the scale and move animations return to that record, so repeated
 * clicks do not drift.
 */
#include "ui/menu/ButtonAnimations.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/tween.h"

namespace Kavlo::Controllers {

void ButtonAnimations::start() {
  if (!button) button = get_component<engine::ui::Button>();
  if (!button) return;
  button->on_click.connect([this] { OnClick(); }, this);
  engine::Transform& t = button->node().transform();
  // One field serves both types, so the animation type must be settled before start runs.
  _pos = animationType == AnimationType::scale ? t.local_scale() : t.local_position();
}

void ButtonAnimations::on_destroy() {
  // Removes the listener that captures this, since the button may outlive the component.
  if (button) button->on_click.disconnect_owner(this);
}

void ButtonAnimations::OnClick() {
  if (!button) return;
  engine::Node& moved = button->node();
  engine::Tweens& tweens = engine().tweens();
  // A second click midway is dropped, so tweens do not pile up on the node.
  if (tweens.is_tweening(&moved)) return;
  switch (animationType) {
    case AnimationType::scale:
      tweens.scale(moved, target, animationDuration).set_ease(easeType);
      // The return waits for the way out and takes half as long: with 0.5 s it starts at 0.5 and
      // ends at 0.75.
      tweens.scale(moved, _pos, animationDuration / 2).set_ease(easeType).set_delay(animationDuration);
      break;
    case AnimationType::move:
      tweens.local_move_x(moved, _pos.x + target.x, animationDuration).set_ease(easeType);
      tweens.local_move_x(moved, _pos.x, animationDuration / 2).set_ease(easeType).set_delay(animationDuration);
      break;
    case AnimationType::Animation3:
      tweens.local_move_y(moved, moved.transform().local_position().y + kRise, kRiseDuration).set_ease(easeType);
      break;
  }
}

void ButtonAnimations::reflect(engine::Reflection<ButtonAnimations>& r) {
  r.field("animationType", &ButtonAnimations::animationType)
      .field("easeType", &ButtonAnimations::easeType)
      .field("target", &ButtonAnimations::target)
      .field("animationDuration", &ButtonAnimations::animationDuration)
      .field("button", &ButtonAnimations::button);
}

}  // namespace Kavlo::Controllers
