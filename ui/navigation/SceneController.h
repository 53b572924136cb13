#pragma once
// The stack entry of a loaded scene. Uncovered (its last page or dialog closed) it unloads its
// scene and runs `afterUnload`, handing control back to the entries below.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "ui/navigation/NavigationItem.h"

namespace UiNavigationManager {

class SceneController : public NavigationItem, public std::enable_shared_from_this<SceneController> {
 public:
  // Set by every load through a scene entry: true when it replaced the whole scene set.
  static inline bool LoadedNewSingleScene = false;

  // Scene entries live in shared ownership (the stack holds them).
  static std::shared_ptr<SceneController> Create(std::string sceneName, std::function<void()> afterUnload = {});

  const std::string& SceneName() const { return _sceneName; }

  // Starts loading the scene. A single load clears the stack first; unless `keepInBackground`
  // the entry is pushed at once (else the caller pushes it when it lets the scene in).
  std::shared_ptr<engine::SceneOperation> Load(engine::LoadMode mode, bool keepInBackground);
  void Load() override;
  // Leaves the stack, runs `afterUnload` and unloads the scene; a scene still loading is
  // unloaded (with everything above it) once its load has finished.
  void Unload() override;

  bool IsSceneEntry() const override { return true; }
  // The loaded scene, or null while it is still loading (or was never loaded).
  engine::Scene* LoadedScene() const;

 private:
  struct Token {};

 public:
  SceneController(Token, std::string sceneName, std::function<void()> afterUnload);

 private:
  static engine::Routine UnloadWhenLoaded(std::shared_ptr<SceneController> self);

  std::string _sceneName;
  std::function<void()> _afterUnload;
  std::shared_ptr<engine::SceneOperation> _operation;
};

// What a scene load gives back: the engine's load (progress, activation switch) and the entry
// made for the scene.
struct LoadSceneData {
  std::shared_ptr<engine::SceneOperation> AsyncOperation;
  std::shared_ptr<UiNavigationManager::SceneController> SceneController;
};

inline constexpr float kHeldLoadReadyProgress = 0.89f;

// For a load started with keepInBackground: holds its activation, lets the scene in once the
// load has come to `progress` (checked every frame), then pushes its entry. Run it on a host
// that outlives the screen (RoutineExecutor::Start).
engine::Routine ActivateWhenLoaded(LoadSceneData data, float progress = kHeldLoadReadyProgress);

}  // namespace UiNavigationManager
