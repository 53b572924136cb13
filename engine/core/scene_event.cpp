/*
 * Calls listeners that were set by data or by code, and reads and copies the data ones. Reading
 * checks the names at once and leaves the node lookup to the reader's callback, which adds the
 * listener; invoke() then calls the stored reflected method on each target still alive.
 */
#include "engine/core/scene_event.h"

#include "engine/core/log.h"

namespace engine {

void SceneEvent::invoke() const {
  const auto listeners = scene_listeners_;  // a listener may change the list
  for (const auto& l : listeners) {
    // Checked at the listener's own turn, so a component destroyed by an earlier listener in this
    // same call is skipped.
    Component* target = l.alive.get();
    if (!target) continue;
    try {
      l.method->invoke(*target);
    } catch (...) {
      Log::exception(std::current_exception(),
                     target->type_name() + "." + l.method->name + " on " + target->node().path());
    }
  }
  try {
    code_listeners_.emit();
  } catch (...) {
    Log::exception(std::current_exception(), "scene event listener");
  }
}

void SceneEvent::add_scene_listener(Component& target, std::string_view method) {
  // Looked up on the target's actual type, so a subclass's own entry for the method is the one
  // stored.
  const MethodInfo* info = target.type().method(method);
  if (!info) throw PrefabError(target.type_name() + " has no method \"" + std::string(method) + "\"");
  scene_listeners_.push_back({&target, Weak<Component>(&target), info});
}

void FieldValue<SceneEvent>::read(SceneEvent& out, const PrefabValue& v, PrefabReader& reader) {
  out.scene_listeners_.clear();
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) {
    const PrefabValue item = v.at(i);
    const auto node = item.member("node");
    const auto component = item.member("component");
    const auto method = item.member("method");
    // The index counts from 0: a fault in the third entry is reported as "listener 2".
    if (!node || !component || !method)
      throw PrefabError("listener " + std::to_string(i) + ": needs \"node\", \"component\" and \"method\"");
    const std::string type_name = component->as_string();
    const std::string method_name = method->as_string();
    const ComponentType* type = ComponentRegistry::instance().find(type_name);
    if (!type) throw PrefabError("listener " + std::to_string(i) + ": unknown component type \"" + type_name + "\"");
    if (!type->method(method_name))
      throw PrefabError("listener " + std::to_string(i) + ": " + type_name + " has no method \"" + method_name + "\"");
    const std::string path = node->as_string();
    // The names are captured by value, but `out` by reference: the event must still be at the same
    // address when the reader runs this callback.
    reader.resolve_node(path, [&out, type, method_name, path, type_name](Node* target) {
      for (std::size_t c = 0; c < target->component_count(); ++c) {
        Component& candidate = target->component(c);
        if (candidate.type().is_a(*type)) {
          out.add_scene_listener(candidate, method_name);
          return;
        }
      }
      throw PrefabError("node '" + path + "' has no " + type_name);
    });
  }
}

void FieldValue<SceneEvent>::copy(const SceneEvent& from, SceneEvent& to, const CloneMap& map) {
  // Only the scene listeners are replaced; code listeners of `to` stay as they are.
  to.scene_listeners_.clear();
  for (const auto& l : from.scene_listeners_) {
    // Listeners whose component is gone are dropped here, so the copy can hold fewer than the
    // source.
    if (!l.alive) continue;
    Component* target = map.map(l.target);
    to.scene_listeners_.push_back({target, Weak<Component>(target), l.method});
  }
}

}  // namespace engine
