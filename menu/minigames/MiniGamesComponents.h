#pragma once

namespace Kavlo::Controllers {

// The mini-games page, for prefabs.
void RegisterMiniGamesComponents();

}  // namespace Kavlo::Controllers
