#pragma once
// The scenes the client knows: every prefab under resources/Scenes/ loads by its name; this
// registers the component classes those prefabs name.

#include "engine/core/scene_manager.h"

namespace client {

void register_client_scenes(engine::SceneManager& scenes);

}  // namespace client
