/*
 * Shows an explanatory tooltip at a set position and closes it by itself after timeToShowTooltip
 * seconds. Without a position or a container a tap does nothing.
 */
#include "menu/profiles/ProfileController.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "ui/dialogs/MessageController.h"

namespace Kavlo::Controllers {

void ProfileController::OpenCupTooltip() {
  if (!posToShowTooltip || !container) return;
  engine::Node& tip =
      MessageController::ShowToolTip(*this, std::string(CupTooltip), *posToShowTooltip, *container, true);
  engine().tweens().delayed_call(
      timeToShowTooltip,
      [shown = engine::Weak<engine::Node>(&tip)] {
        // The tooltip may be gone before the delay ends, so it is held weakly and closed only if
        // it still exists and is not already being destroyed.
        if (engine::Node* t = shown.get(); t && !t->is_destroying()) MessageController::CloseToolip(*t);
      },
      this);
}

void ProfileController::reflect(engine::Reflection<ProfileController>& r) {
  r.field("posToShowTooltip", &ProfileController::posToShowTooltip)
      .field("timeToShowTooltip", &ProfileController::timeToShowTooltip)
      .field("container", &ProfileController::container)
      .method("OpenCupTooltip", &ProfileController::OpenCupTooltip);
}

}  // namespace Kavlo::Controllers
