/*
 * Builds, activates and unloads scenes, and keeps one extra persistent scene outside the loaded
 * list. An immediate load goes through build(), activate() and complete(), or is put off while a
 * frame is running; asynchronous requests queue as operations that advance_operations() finishes
 * in order. Scenes are built before they go live, so a failed build leaves the loaded scenes
 * untouched. Nodes meant to outlive a load are moved into the persistent scene.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/resources.h"

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(engine), persistent_(new Scene(engine, "DontDestroyOnLoad")) {
  // This scene does not pass through activate(), so it is made live here. It stays out of loaded_,
  // which is why a Single load does not unload it.
  persistent_->live_ = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::register_scene(std::string name, SceneBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

namespace {
std::string scene_resource_path(std::string_view name) { return "Scenes/" + std::string(name); }
}  // namespace

bool SceneManager::has_scene(std::string_view name) const {
  return builders_.contains(std::string(name)) || Resources::instance().exists<Prefab>(scene_resource_path(name));
}

std::vector<std::string> SceneManager::scene_names() const {
  std::vector<std::string> out;
  for (const auto& [name, builder] : builders_) out.push_back(name);
  const std::string suffix = Prefab::resource_extensions().front();
  for (const auto& root : Resources::instance().roots()) {
    std::error_code ec;  // a root without scenes has none to add
    for (const auto& entry : std::filesystem::directory_iterator(root / "Scenes", ec)) {
      const std::string file = entry.path().filename().string();
      // The strict comparison leaves out a file named just like the suffix, which would give an
      // empty scene name.
      if (file.size() > suffix.size() && file.ends_with(suffix))
        out.push_back(file.substr(0, file.size() - suffix.size()));
    }
  }
  // A name can be both registered and a resource, or appear under several roots; unique() only
  // removes neighbours, hence the sort.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::unique_ptr<Scene> SceneManager::build(const std::string& name) {
  // A registered builder wins over a resource of the same name.
  auto it = builders_.find(name);
  SceneBuilder from_resource;
  if (it == builders_.end()) {
    if (!Resources::instance().exists<Prefab>(scene_resource_path(name)))
      throw std::runtime_error("scene '" + name + "' is not registered and there is no resource " +
                               scene_resource_path(name));
    from_resource = prefab_scene(scene_resource_path(name));
  }
  // Held by a unique_ptr while the builder runs, so a builder that throws takes the partly built
  // scene with it. The constructor is private, which rules out make_unique.
  auto scene = std::unique_ptr<Scene>(new Scene(engine_, name));
  (it != builders_.end() ? it->second : from_resource)(*scene);
  return scene;
}

void SceneManager::load(std::string_view name, LoadMode mode) {
  if (engine_.in_frame()) {
    deferred_loads_.emplace_back(std::string(name), mode);
    return;
  }
  load_now(std::string(name), mode);
}

void SceneManager::load_now(const std::string& name, LoadMode mode) {
  SceneOperation op;
  op.scene_name_ = name;
  op.mode_ = mode;
  try {
    op.pending_scene_ = build(name);
  } catch (const std::exception& e) {
    op.error_ = std::string("loading scene '") + name + "': " + e.what();
    complete(op);
    return;
  }
  activate(op);
  complete(op);
}

std::shared_ptr<SceneOperation> SceneManager::load_async(std::string_view name, LoadMode mode) {
  auto op = std::make_shared<SceneOperation>();
  op->scene_name_ = std::string(name);
  op->mode_ = mode;
  operations_.push_back(op);
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::unload_async(std::string_view name) {
  if (Scene* scene = find_scene(name)) return unload_async(*scene);
  // An unknown name still gets a queued operation, already failed, so the caller hears of it
  // through the same completion path and in turn.
  auto op = std::make_shared<SceneOperation>();
  op->scene_name_ = std::string(name);
  op->unload_ = true;
  op->error_ = "unloading scene '" + std::string(name) + "': it is not loaded";
  operations_.push_back(op);
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::unload_async(Scene& scene) {
  auto op = std::make_shared<SceneOperation>();
  op->scene_name_ = scene.name();
  op->unload_ = true;
  op->scene_ = &scene;
  operations_.push_back(op);
  return op;
}

Scene& SceneManager::create_scene(std::string name) {
  loaded_.push_back(std::unique_ptr<Scene>(new Scene(engine_, std::move(name))));
  Scene& scene = *loaded_.back();
  scene.set_live(true);
  // Unlike a Single load, this takes over as active scene only when there is none.
  if (!active_) {
    active_ = &scene;
    active_scene_changed.emit(nullptr, active_);
  }
  scene_loaded.emit(scene, LoadMode::Additive);
  return scene;
}

// With a held load A, an unload B and a load C queued, the first call builds A and C but completes
// nothing. Once A may activate, the next call finishes A, B and C in that order.
void SceneManager::advance_operations() {
  // Every queued load builds as soon as it can; only the front operation may finish, so a
  // held load keeps everything behind it waiting.
  for (auto& op : operations_) {
    if (op->unload_ || op->built_ || op->failed()) continue;
    // Set before the attempt, so each load is built at most once, even if it fails.
    op->built_ = true;
    try {
      op->pending_scene_ = build(op->scene_name_);
      op->progress_ = kHeldLoadProgress;
    } catch (const std::exception& e) {
      op->error_ = "loading scene '" + op->scene_name_ + "': " + e.what();
    }
  }
  while (!operations_.empty()) {
    // A copy of the shared pointer, which keeps the operation alive for complete() after it has
    // left the queue.
    auto op = operations_.front();
    if (!op->failed()) {
      if (!op->unload_) {
        if (!op->allow_activation_) break;
        activate(*op);
      } else if (op->scene_) {
        unload_now(*op->scene_);
      }
    }
    operations_.pop_front();
    complete(*op);
  }
}

void SceneManager::activate(SceneOperation& op) {
  // Kept out of loaded_ until the old scenes are gone, or the loop below would unload the new
  // scene too.
  std::unique_ptr<Scene> owned = std::move(op.pending_scene_);
  if (op.mode_ == LoadMode::Single) {
    replacing_ = true;
    try {
      while (!loaded_.empty()) unload_now(*loaded_.front());
    } catch (...) {
      // The flag must not stay set if a callback throws out of an unload.
      replacing_ = false;
      throw;
    }
    replacing_ = false;
  }
  loaded_.push_back(std::move(owned));
  Scene& scene = *loaded_.back();
  // With A (active) and B loaded, a Single load of C signals A to B, then B to none while
  // unloading, so the previous scene here is none and the last signal is none to C.
  Scene* previous = active_;
  if (op.mode_ == LoadMode::Single || !active_) active_ = &scene;
  op.scene_ = &scene;
  scene.set_live(true);
  if (previous != active_) active_scene_changed.emit(previous, active_);
  scene_loaded.emit(scene, op.mode_);
}

void SceneManager::unload_now(Scene& scene) {
  const auto find = [&] {
    return std::find_if(loaded_.begin(), loaded_.end(), [&](const auto& s) { return s.get() == &scene; });
  };
  if (find() == loaded_.end()) return;
  while (scene.root_count() > 0) engine_.destroy_node_now(scene.root(scene.root_count() - 1));
  scene.live_ = false;
  auto it = find();  // callbacks above may have loaded other scenes
  // Keeps the Scene object alive to the end of this function, since both signals below pass a
  // pointer or reference to it.
  std::unique_ptr<Scene> owned = std::move(*it);
  loaded_.erase(it);
  for (auto& op : operations_)
    if (op->unload_ && op->scene_ == &scene) op->scene_ = nullptr;  // nothing left to do
  if (active_ == &scene) {
    active_ = loaded_.empty() ? nullptr : loaded_.front().get();
    active_scene_changed.emit(&scene, active_);
  }
  scene_unloaded.emit(scene);
}

void SceneManager::complete(SceneOperation& op) {
  // The state is final before the signal goes out, so listeners of failed and successful
  // operations alike see it done.
  op.done_ = true;
  op.progress_ = 1.0f;
  if (op.failed()) Log::error(op.error_);
  op.completed.emit(op);
}

void SceneManager::run_deferred_loads() {
  // Taken out first, so a load deferred by a callback goes into the emptied list and not into the
  // one being walked.
  auto loads = std::move(deferred_loads_);
  deferred_loads_.clear();
  for (auto& [name, mode] : loads) load_now(name, mode);
}

void SceneManager::unload_everything() {
  // Queued operations are dropped without complete(), so their completed signal is not emitted.
  operations_.clear();
  deferred_loads_.clear();
  while (!loaded_.empty()) unload_now(*loaded_.back());
  while (persistent_->root_count() > 0) engine_.destroy_node_now(persistent_->root(persistent_->root_count() - 1));
}

void SceneManager::set_active_scene(Scene& scene) {
  if (&scene == active_ || &scene == persistent_.get()) return;
  Scene* previous = active_;
  active_ = &scene;
  active_scene_changed.emit(previous, active_);
}

std::vector<Scene*> SceneManager::loaded_scenes() const {
  std::vector<Scene*> out;
  for (const auto& s : loaded_) out.push_back(s.get());
  return out;
}

Scene* SceneManager::find_scene(std::string_view name) const {
  for (const auto& s : loaded_)
    if (s->name() == name) return s.get();
  return nullptr;
}

std::vector<const Scene*> SceneManager::searchable() const {
  std::vector<const Scene*> out;
  for (const auto& s : loaded_) out.push_back(s.get());
  // Last, so a node in a loaded scene is found before a persistent one with the same path.
  out.push_back(persistent_.get());
  return out;
}

Node* SceneManager::find_node(std::string_view path) const {
  for (const Scene* scene : searchable())
    if (Node* hit = scene->find(path)) return hit;
  return nullptr;
}

// To keep N at A/B/N, the ancestors are listed root first as A, B; copies of A and B are made or
// reused in the persistent scene, and N is put under the copy of B. The originals stay behind in
// their scene.
void SceneManager::keep_across_loads(Node& node) {
  if (!node.parent()) return move_to_scene(node, *persistent_);
  if (&node.scene() == persistent_.get()) return;
  std::vector<Node*> ancestors;
  for (Node* a = node.parent(); a; a = a->parent()) ancestors.insert(ancestors.begin(), a);
  Node* holder = nullptr;
  for (Node* a : ancestors) holder = &ancestor_copy(*a, holder);
  node.set_parent(holder, false);
}

Node& SceneManager::ancestor_copy(Node& original, Node* holder) {
  // After this both ends of every remaining pair are alive, so the copy found below can be
  // dereferenced. Reusing it puts siblings kept one after the other under the same ancestor copy.
  std::erase_if(ancestor_copies_, [](const auto& pair) { return !pair.first || !pair.second; });
  for (const auto& [from, copy] : ancestor_copies_)
    if (from.get() == &original) return *copy.get();
  Node& copy = holder ? holder->create_child(original.name()) : persistent_->create_node(original.name());
  copy.set_tag(original.tag());
  copy.set_layer(original.layer());
  copy.transform().set_local_position(original.transform().local_position());
  copy.transform().set_local_rotation(original.transform().local_rotation());
  copy.transform().set_local_scale(original.transform().local_scale());
  CloneMap map;
  // Lets the field copies below turn references to the original ancestor into references to its
  // copy.
  map.add(&original, &copy);
  for (std::size_t i = 0; i < original.component_count(); ++i) {
    const Component& from = original.component(i);
    const ComponentType& type = from.type();
    if (!type.kept_with_descendants() || !type.can_create()) continue;
    std::unique_ptr<Component> made = type.create();
    // Fields are filled in before the component is attached, so it joins the node with its values
    // in place.
    for (const auto& field : type.fields()) field->copy(from, *made, map);
    copy.add_component(std::move(made), type).set_enabled(from.enabled());
  }
  copy.set_active(original.active_self());
  ancestor_copies_.emplace_back(Weak<Node>(&original), Weak<Node>(&copy));
  return copy;
}

Scene* SceneOperationAwaiter::await_resume() const {
  // Turns a failed operation into an exception inside the awaiting routine.
  if (operation->failed()) throw std::runtime_error(operation->error());
  return operation->scene();
}

void SceneManager::move_to_scene(Node& root, Scene& scene) {
  if (root.parent()) {
    Log::warning("move_to_scene: '" + root.path() + "' is not a root node");
    return;
  }
  if (&root.scene() == &scene) return;
  // Ownership passes through this local; the whole subtree is given its new scene before activity
  // is refreshed, as the two scenes may differ in being live.
  std::unique_ptr<Node> owned = root.detach_from_parent();
  root.set_scene_recursive(scene);
  scene.roots_.push_back(std::move(owned));
  root.refresh_activity();
}

}  // namespace engine
