#pragma once

namespace Project::Game::Scripts {

// Makes the match components known to prefabs (and the remote pictures their prefabs show).
void RegisterMatchComponents();

}  // namespace Project::Game::Scripts
