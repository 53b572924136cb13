#pragma once
// The scene manager: scenes registered by name, loaded single (replacing every loaded scene)
// or additive, synchronously or over frames with a progress value and an activation switch,
// unloaded, with notices; and the persistent scene whose nodes survive every load.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/signal.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace engine {

enum class LoadMode { Single, Additive };

// Progress of a held load: it stops here, just below 0.9, until activation is allowed.
inline constexpr float kHeldLoadProgress = 0.9f - 1e-6f;

// An asynchronous load or unload. Progress runs 0 → just below 0.9 (scene built) → 1 (done).
// A load whose activation is not allowed stays just below 0.9 and blocks the operations
// queued after it. Operations advance once per frame, at the start of the frame.
class SceneOperation {
 public:
  float progress() const { return progress_; }
  bool is_done() const { return done_; }
  bool allow_activation() const { return allow_activation_; }
  void set_allow_activation(bool allow) { allow_activation_ = allow; }
  const std::string& scene_name() const { return scene_name_; }
  bool is_unload() const { return unload_; }
  LoadMode mode() const { return mode_; }
  // The loaded scene once a load is done (null for unloads and failures).
  Scene* scene() const { return done_ ? scene_ : nullptr; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // Raised once, when the operation is done (also when it failed).
  base::Signal<SceneOperation&> completed;

 private:
  friend class SceneManager;
  std::string scene_name_;
  LoadMode mode_ = LoadMode::Single;
  bool unload_ = false;
  bool allow_activation_ = true;
  bool built_ = false;
  bool done_ = false;
  float progress_ = 0.0f;
  std::string error_;
  Scene* scene_ = nullptr;                // being loaded or unloaded
  std::unique_ptr<Scene> pending_scene_;  // built, not yet activated
};

// Fills a new, not yet active scene with its nodes.
using SceneBuilder = std::function<void(Scene& scene)>;

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // --- the scene catalogue ---
  // A scene not registered here is looked for as the prefab resource "Scenes/NAME".
  // Use prefab_scene(path) (prefab.h) to register a scene stored elsewhere.
  void register_scene(std::string name, SceneBuilder builder);
  bool has_scene(std::string_view name) const;
  // The registered scenes and the scene prefabs among the resources, sorted.
  std::vector<std::string> scene_names() const;

  // --- loading ---
  // Outside a frame the load happens at once; inside a frame (from a component) it happens
  // at the end of that frame.
  void load(std::string_view name, LoadMode mode = LoadMode::Single);
  std::shared_ptr<SceneOperation> load_async(std::string_view name, LoadMode mode = LoadMode::Single);
  // Unloads the first loaded scene with this name.
  std::shared_ptr<SceneOperation> unload_async(std::string_view name);
  std::shared_ptr<SceneOperation> unload_async(Scene& scene);
  // An empty scene, loaded additively at once (tests and tools build into it).
  Scene& create_scene(std::string name);

  // --- what is loaded ---
  Scene* active_scene() const { return active_; }
  std::string active_scene_name() const { return active_ ? active_->name() : std::string(); }
  void set_active_scene(Scene& scene);
  std::vector<Scene*> loaded_scenes() const;
  std::size_t loaded_count() const { return loaded_.size(); }
  Scene* find_scene(std::string_view name) const;
  // Holds the nodes that survive scene loads; always loaded, not among loaded_scenes().
  Scene& persistent_scene() { return *persistent_; }
  // Moves a node (with everything under it) into the persistent scene. A node that is not a
  // root keeps its place under copies of its ancestors, each carrying only the components
  // that place and draw what is under it (a canvas, a rectangle: those whose class is
  // kept_with_descendants); nodes kept from under the same ancestor share its copy.
  void keep_across_loads(Node& node);
  // Moves a root node into another scene.
  void move_to_scene(Node& root, Scene& scene);

  // The first component of type T among the loaded scenes and the persistent scene.
  template <class T>
  T* find_component(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> find_components(bool include_inactive = false) const;
  // "Root/Child" in any loaded scene (the persistent one included).
  Node* find_node(std::string_view path) const;

  // True while a single load unloads the scenes it replaces (their unload notices can tell a
  // scene closed on its own from one swept away with all the others).
  bool replacing_scenes() const { return replacing_; }

  // --- notices ---
  base::Signal<Scene&, LoadMode> scene_loaded;        // after the scene's awake/enable, before start
  base::Signal<Scene&> scene_unloaded;                // after its nodes are destroyed
  base::Signal<Scene*, Scene*> active_scene_changed;  // previous, new

  // Called by the engine: advances the operations (start of frame) and runs loads that
  // were asked for during the frame (end of frame).
  void advance_operations();
  void run_deferred_loads();
  void unload_everything();

 private:
  std::vector<const Scene*> searchable() const;
  std::unique_ptr<Scene> build(const std::string& name);
  void activate(SceneOperation& op);
  void unload_now(Scene& scene);
  void complete(SceneOperation& op);
  void load_now(const std::string& name, LoadMode mode);
  // The persistent copy of `original` (an ancestor of a kept node) under `holder`.
  Node& ancestor_copy(Node& original, Node* holder);

  Engine& engine_;
  std::unordered_map<std::string, SceneBuilder> builders_;
  std::vector<std::unique_ptr<Scene>> loaded_;
  std::unique_ptr<Scene> persistent_;
  Scene* active_ = nullptr;
  std::deque<std::shared_ptr<SceneOperation>> operations_;
  std::vector<std::pair<std::string, LoadMode>> deferred_loads_;
  std::vector<std::pair<Weak<Node>, Weak<Node>>> ancestor_copies_;  // original, its persistent copy
  bool replacing_ = false;
};

// In a routine, `co_await operation` waits until a scene load or unload is done (the routine
// then runs in the frame it finished, after the components' updates) and gives the loaded
// scene (null for an unload); a failed operation throws its error into the routine.
// `co_await wait_for_progress(op, 0.89f)` waits until a held load comes that far instead.
struct SceneOperationAwaiter {
  std::shared_ptr<SceneOperation> operation;
  float progress = 1;  // 1: until done

  bool reached() const { return operation->is_done() || operation->progress() >= progress; }
  bool await_ready() const noexcept { return reached(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    WaitAwaiter{RoutineWait::Until, 0, [op = operation, p = progress] { return op->is_done() || op->progress() >= p; }}
        .await_suspend(h);
  }
  Scene* await_resume() const;
};

inline SceneOperationAwaiter operator co_await(std::shared_ptr<SceneOperation> operation) {
  return {std::move(operation)};
}
inline SceneOperationAwaiter wait_for_progress(std::shared_ptr<SceneOperation> operation, float progress) {
  return {std::move(operation), progress};
}

template <class T>
T* SceneManager::find_component(bool include_inactive) const {
  for (const Scene* scene : searchable())
    if (auto* hit = find_component_in_scene<T>(*scene, include_inactive)) return hit;
  return nullptr;
}

template <class T>
std::vector<T*> SceneManager::find_components(bool include_inactive) const {
  std::vector<T*> out;
  for (const Scene* scene : searchable())
    for (std::size_t i = 0; i < scene->root_count(); ++i)
      for (T* hit : scene->root(i).get_components_in_children<T>(include_inactive)) out.push_back(hit);
  return out;
}

}  // namespace engine
