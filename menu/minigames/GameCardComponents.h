#pragma once

namespace Controllers {

// The game card and its effects, for prefabs.
void RegisterGameCardComponents();

}  // namespace Controllers
