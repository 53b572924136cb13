/*
 * Registers the component classes under the string names by which prefabs ask for them.
 */
#include "ui/ShellComponents.h"

#include "ui/RemoteImage.h"
#include "ui/ScreenNotice.h"

namespace Kavlo::Controllers {

void RegisterShellComponents() {
  engine::register_component<ScreenNotice>("ScreenNotice");
  engine::register_component<RemoteImage>("RemoteImage");
}

}  // namespace Kavlo::Controllers
