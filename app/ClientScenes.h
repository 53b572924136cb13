#pragma once
// The scenes the client knows. Scenes stored as prefabs under resources/Scenes/ are found by
// name without being listed here; scenes built in code and the component classes prefabs
// name are registered in register_client_scenes().

#include <string>
#include <vector>

#include "engine/core/scene_manager.h"

namespace client {

void register_client_scenes(engine::SceneManager& scenes);
// Registered scenes and the scene prefabs found among the resources, sorted.
std::vector<std::string> known_scenes(const engine::SceneManager& scenes);

}  // namespace client
