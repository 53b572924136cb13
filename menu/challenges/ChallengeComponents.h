#pragma once

namespace Kavlo::Controllers::Menu {

// The challenge card and page, the leaderboard and its rows, for prefabs.
void RegisterChallengeComponents();

}  // namespace Kavlo::Controllers::Menu
