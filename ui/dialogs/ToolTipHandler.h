#pragma once
// The behaviour a tooltip copy carries: the tap that closes it (on its backdrop, or on the
// button it points at) and the gentle pulse that draws the eye to a tutorial's tooltip.
#include "base/signal.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/tween.h"
#include "engine/ui/widgets.h"
#include "ui/dialogs/Function.h"

namespace Kavlo::Controllers {

class ToolTipHandler : public engine::Component {
 public:
  // Runs `onTap` on the next tap of `button` (the tooltip's target), once.
  void ListenTo(engine::ui::Button& button, Kavlo::Models::Function onTap);
  void Detach();

  void on_destroy() override { Detach(); }
  static void reflect(engine::Reflection<ToolTipHandler>&) {}

 private:
  engine::Weak<engine::ui::Button> _button;
  base::ListenerId _listener{};
};

// Breathes `target` a little, over and over, while enabled.
class TooltipPulse : public engine::Component {
 public:
  static constexpr float Growth = 0.05f;
  static constexpr float BeatSeconds = 0.7f;

  engine::Node* target = nullptr;

  void on_enable() override;
  void on_disable() override;
  static void reflect(engine::Reflection<TooltipPulse>& r) { r.field("target", &TooltipPulse::target); }

 private:
  engine::TweenHandle _beat;
  engine::Vec2 _rest{1, 1};
};

}  // namespace Kavlo::Controllers
