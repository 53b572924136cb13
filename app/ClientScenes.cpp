#include "app/ClientScenes.h"

#include <algorithm>
#include <filesystem>

#include "app/DemoComponents.h"
#include "drawing/Registration.h"
#include "drawing/debug/DrawDebugScene.h"
#include "engine/gallery/Gallery.h"
#include "engine/core/resources.h"

namespace client {

void register_client_scenes(engine::SceneManager& scenes) {
  register_demo_components();
  // The widget gallery is built in code; the other scenes are prefabs under resources/Scenes/.
  engine::gallery::register_gallery_scene(scenes);
  // The drawing board with the network's input and guesses, for trying the recognizer.
  drawing::RegisterComponents();
  drawing::RegisterDrawDebugScene(scenes);
}

std::vector<std::string> known_scenes(const engine::SceneManager& scenes) {
  std::vector<std::string> names = scenes.scene_names();
  const std::string suffix = ".prefab.json";
  for (const auto& root : engine::Resources::instance().roots()) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root / "Scenes", ec)) {
      const std::string file = entry.path().filename().string();
      if (file.size() > suffix.size() && file.ends_with(suffix))
        names.push_back(file.substr(0, file.size() - suffix.size()));
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace client
