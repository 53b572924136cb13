#pragma once

namespace Kavlo::Controllers {

// The profile dialog, the player search page and the cup tooltip, for prefabs.
void RegisterProfileComponents();

}  // namespace Kavlo::Controllers
