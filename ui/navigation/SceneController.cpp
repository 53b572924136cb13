/*
 * Ties a scene's loading and unloading to its entry on the navigation stack. The load operation is
 * kept, so a later unload can find the exact scene or wait for a load still running. Waiting is
 * done by routines that hold shared ownership of what they need.
 */
#include "ui/navigation/SceneController.h"

#include "engine/core/engine.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/RoutineExecutor.h"

namespace UiNavigationManager {

namespace {
engine::SceneManager& scenes() { return engine::Engine::current()->scene_manager(); }
}  // namespace

SceneController::SceneController(Token, std::string sceneName, std::function<void()> afterUnload)
    : _sceneName(std::move(sceneName)), _afterUnload(std::move(afterUnload)) {}

// `make_shared` needs a public constructor, so the private Token marks it as internal. Shared
// ownership is required because Unload calls `shared_from_this`.
std::shared_ptr<SceneController> SceneController::Create(std::string sceneName, std::function<void()> afterUnload) {
  return std::make_shared<SceneController>(Token{}, std::move(sceneName), std::move(afterUnload));
}

std::shared_ptr<engine::SceneOperation> SceneController::Load(engine::LoadMode mode, bool keepInBackground) {
  // Cleared before the push below, or the new entry would be removed with the old ones.
  if (mode == engine::LoadMode::Single) NavigationManager::ClearStack();
  LoadedNewSingleScene = mode == engine::LoadMode::Single;
  _operation = scenes().load_async(_sceneName, mode);
  if (!keepInBackground) NavigationManager::AddToStack(this);
  return _operation;
}

void SceneController::Load() { Load(engine::LoadMode::Additive, false); }

engine::Scene* SceneController::LoadedScene() const {
  if (_operation) return _operation->scene();
  return scenes().find_scene(_sceneName);
}

void SceneController::Unload() {
  const auto self = shared_from_this();  // leaving the stack may drop the last owner
  engine::Scene* scene = LoadedScene();
  if (!scene || !scene->is_loaded()) {
    // The entry stays on the stack while its load runs on. With no load pending and no loaded
    // scene, nothing happens.
    if (_operation && !_operation->is_done()) Project::Common::Scripts::RoutineExecutor::Start(UnloadWhenLoaded(self));
    return;
  }
  LoadedNewSingleScene = false;
  // `_afterUnload` runs with this entry already off the stack but before the scene's unload is
  // requested.
  NavigationManager::RemoveFromStack(this);
  if (_afterUnload) _afterUnload();
  scenes().unload_async(*scene);
}

// `self` is taken by value, so the entry lives until the wait is over.
engine::Routine SceneController::UnloadWhenLoaded(std::shared_ptr<SceneController> self) {
  const auto operation = self->_operation;
  auto loaded = engine::wait_until([operation] { return operation->is_done(); });  // g++ 12: a local, not a temporary
  co_await loaded;
  if (!operation->failed()) NavigationManager::UnloadCurrentScene();
}

engine::Routine ActivateWhenLoaded(LoadSceneData data, float progress) {
  const auto operation = data.AsyncOperation;
  // Activation is held back before the wait and released once progress reaches the threshold, 0.89
  // by default; the push comes last.
  operation->set_allow_activation(false);
  auto ready = engine::wait_until([operation, progress] { return operation->progress() >= progress; });
  co_await ready;
  operation->set_allow_activation(true);
  NavigationManager::AddToStack(data.SceneController.get());
}

}  // namespace UiNavigationManager
