/*
 * Holds one listener at a time on the button a tooltip points at, and runs the endless pulse that
 * starts and stops with the component's enabled state.
 */
#include "ui/dialogs/ToolTipHandler.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"

namespace Kavlo::Controllers {

void ToolTipHandler::ListenTo(engine::ui::Button& button, Kavlo::Models::Function onTap) {
  // Drops an earlier button, so two listeners never coexist.
  Detach();
  _button = &button;
  _listener = button.on_click.connect([self = engine::Weak<ToolTipHandler>(this), onTap = std::move(onTap)] {
    ToolTipHandler* handler = self.get();
    if (!handler || handler->is_destroying()) return;
    // Detached before the action runs, because the action may destroy this tooltip.
    handler->Detach();
    if (onTap) onTap();
  });
}

void ToolTipHandler::Detach() {
  if (engine::ui::Button* button = _button.get()) button->on_click.disconnect(_listener);
  _button.reset();
  _listener = {};
}

void TooltipPulse::on_enable() {
  if (!target) return;
  // Remembered so that on_disable can undo a pulse stopped halfway.
  _rest = target->transform().local_scale();
  _beat = engine()
              .tweens()
              .scale(*target, {_rest.x + Growth, _rest.y + Growth}, BeatSeconds)
              .set_ease(engine::Ease::InOutSine)
              .set_loops(engine::kEndless, engine::LoopType::Yoyo)
              .handle();
}

void TooltipPulse::on_disable() {
  if (!_beat.is_active()) return;
  _beat.kill();
  if (target) target->transform().set_local_scale(_rest);
}

}  // namespace Kavlo::Controllers
