#pragma once

namespace Kavlo::Controllers {

// The ranking page, its list and its rows, for prefabs.
void RegisterRankingComponents();

}  // namespace Kavlo::Controllers
