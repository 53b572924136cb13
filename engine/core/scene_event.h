#pragma once
// An event whose listeners may be set in a prefab (scene listeners: a component and one of
// its reflected methods) as well as added in code. A prefab sets one as a list:
//
//   "on_exit": [ { "node": "Pages/Home", "component": "PageController", "method": "Load" } ]
//
// The component named is the first on the node that is of that class or inherits it (through
// its reflection), so a listener may name a base class and reach the subclass's override.
// invoke() calls the scene listeners in order, then the code listeners; a listener that
// throws is logged and the others still run. Scene listeners whose component is gone are
// skipped. Instantiating a node copies the scene listeners (pointing into the copy where the
// target was inside the copied tree), never the code listeners.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/signal.h"
#include "engine/core/reflection.h"

namespace engine {

class SceneEvent {
 public:
  using Id = base::ListenerId;

  void invoke() const;

  // Listeners set in the scene (prefab).
  std::size_t scene_listener_count() const { return scene_listeners_.size(); }
  bool has_scene_listeners() const { return !scene_listeners_.empty(); }
  // Throws PrefabError when `target`'s class declares no method of that name.
  void add_scene_listener(Component& target, std::string_view method);

  // Listeners added in code.
  Id add_listener(std::function<void()> callback, const void* owner = nullptr) {
    return code_listeners_.connect(std::move(callback), owner);
  }
  void remove_listener(Id id) { code_listeners_.disconnect(id); }
  void remove_all_listeners() { code_listeners_.clear(); }
  std::size_t listener_count() const { return scene_listeners_.size() + code_listeners_.listener_count(); }

 private:
  friend struct FieldValue<SceneEvent>;
  struct SceneListener {
    Component* target;
    Weak<Component> alive;
    const MethodInfo* method;
  };
  std::vector<SceneListener> scene_listeners_;
  base::Signal<> code_listeners_;
};

template <>
struct FieldValue<SceneEvent> {
  static void read(SceneEvent& out, const PrefabValue& v, PrefabReader& reader);
  static void copy(const SceneEvent& from, SceneEvent& to, const CloneMap& map);
};

}  // namespace engine
