#pragma once

namespace Project::Game::Scripts {

// Makes the match components known to prefabs.
void RegisterMatchComponents();

}  // namespace Project::Game::Scripts
