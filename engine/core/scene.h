#pragma once
// A scene: a named set of root nodes, loaded and unloaded as a whole by the scene manager.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"

namespace engine {

class Engine;

class Scene {
 public:
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return name_; }
  Engine& engine() const { return *engine_; }
  // True once activated (its nodes run) and until it is unloaded.
  bool is_loaded() const { return live_; }

  Node& create_node(std::string name);
  std::size_t root_count() const { return roots_.size(); }
  Node& root(std::size_t index) const { return *roots_.at(index); }
  std::vector<Node*> roots() const;
  // "Root/Child/Grandchild", the first segment naming a root; inactive nodes included.
  Node* find(std::string_view path) const;
  // Every node of the scene, depth first.
  std::size_t node_count() const;

 private:
  friend class Node;
  friend class SceneManager;
  friend class Engine;
  friend class PrefabBuilder;
  friend Node& instantiate(const Node&, Node*);
  Scene(Engine& engine, std::string name);
  void set_live(bool live);

  Engine* engine_;
  std::string name_;
  bool live_ = false;
  std::vector<std::unique_ptr<Node>> roots_;
};

// The first component of type T on an active node of `scene` (or any node with include_inactive).
template <class T>
T* find_component_in_scene(const Scene& scene, bool include_inactive = false) {
  for (std::size_t i = 0; i < scene.root_count(); ++i)
    if (auto* hit = scene.root(i).get_component_in_children<T>(include_inactive)) return hit;
  return nullptr;
}

}  // namespace engine
