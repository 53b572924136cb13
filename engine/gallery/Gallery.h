#pragma once
// The widget gallery: one phone screen that shows every UI element of the engine with the
// game's own Persian texts (joined and mixed sentences, stored-shaped labels, rich text with
// inline icons, a ranking list, input fields, toggles, a drop-down).
#include "engine/core/scene_manager.h"

namespace engine::gallery {

inline constexpr const char* kSceneName = "gallery";
void register_gallery_scene(SceneManager& scenes);

}  // namespace engine::gallery
