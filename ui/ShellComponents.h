#pragma once

namespace Kavlo::Controllers {

// Makes the interface shell's components known to prefabs: ScreenNotice, RemoteImage.
void RegisterShellComponents();

}  // namespace Kavlo::Controllers
