#pragma once
// Nodes: the scene graph. A node has a name, an activity flag, a parent and ordered children,
// a tag, a layer, a transform and components. Nodes live in a scene and are made through
// Scene::create_node, Node::create_child, instantiate() or a prefab.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_type.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Scene;

// Position, rotation about z (degrees, counter-clockwise) and scale, relative to the parent.
class Transform {
 public:
  explicit Transform(Node& node) : node_(&node) {}

  Vec2 local_position() const { return position_; }
  void set_local_position(Vec2 position) { position_ = position; }
  float local_rotation() const { return rotation_; }
  void set_local_rotation(float degrees) { rotation_ = degrees; }
  Vec2 local_scale() const { return scale_; }
  void set_local_scale(Vec2 scale) { scale_ = scale; }

  // World space (through every parent).
  Vec2 position() const;
  void set_position(Vec2 world);
  float rotation() const;
  void set_rotation(float world_degrees);
  Vec2 lossy_scale() const;

  Affine2 local_matrix() const { return Affine2::trs(position_, rotation_, scale_); }
  Affine2 world_matrix() const;
  Vec2 transform_point(Vec2 local_point) const { return world_matrix().apply(local_point); }
  Vec2 inverse_transform_point(Vec2 world_point) const { return world_matrix().inverse().apply(world_point); }

  Node& node() const { return *node_; }

 private:
  Node* node_;
  Vec2 position_{0, 0};
  float rotation_ = 0;
  Vec2 scale_{1, 1};
};

class Node : public Object {
 public:
  ~Node() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Scene& scene() const { return *scene_; }
  Engine& engine() const { return *engine_; }

  // --- hierarchy ---
  Node* parent() const { return parent_; }
  // Moves this node under `parent` (null: a root of its scene), last among its siblings.
  // With `keep_world_position` the world position, rotation and scale stay as they were.
  void set_parent(Node* parent, bool keep_world_position = true);
  std::size_t child_count() const { return children_.size(); }
  Node& child(std::size_t index) const { return *children_.at(index); }
  std::vector<Node*> children() const;
  int sibling_index() const;
  void set_sibling_index(int index);
  void set_as_first_sibling() { set_sibling_index(0); }
  void set_as_last_sibling();
  bool is_child_of(const Node& ancestor) const;
  Node& create_child(std::string name);

  // A descendant by relative path ("Panel/Button"), inactive ones included; "" is this node.
  Node* find(std::string_view path) const;
  // The first descendant (depth first, this node excluded) with this name.
  Node* find_descendant(std::string_view name) const;
  // "Root/Panel/Button" within the scene.
  std::string path() const;

  // --- components ---
  template <class T, class... Args>
  T& add_component(Args&&... args);
  // Attaches a component made elsewhere (e.g. by ComponentType::create()).
  Component& add_component(std::unique_ptr<Component> component, const ComponentType& type);

  std::size_t component_count() const { return components_.size(); }
  Component& component(std::size_t index) const { return *components_.at(index); }
  template <class T>
  T* get_component() const;
  template <class T>
  std::vector<T*> get_components() const;
  // This node first, then its descendants depth first. Inactive nodes (this one included)
  // are skipped unless `include_inactive`.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const;
  template <class T>
  T* get_component_in_parent() const;

  // Destroys this node and everything under it at the end of the frame.
  void destroy();
  bool is_destroying() const { return destroy_pending_; }

 private:
  friend class Scene;
  friend class SceneManager;
  friend class Engine;
  friend class Component;
  friend Node& instantiate(const Node&, Node*);
  friend class PrefabBuilder;

  Node(Scene& scene, std::string name);
  // Recomputes active_in_hierarchy and runs the enable/disable callbacks that follow.
  void refresh_activity();
  bool parent_live() const;
  void attach(std::unique_ptr<Component> component, const ComponentType& type);
  std::vector<std::unique_ptr<Node>>& siblings();
  std::unique_ptr<Node> detach_from_parent();
  void set_scene_recursive(Scene& scene);
  template <class T>
  void collect_in_children(std::vector<T*>& out, bool include_inactive, bool first_only) const;

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool held_ = false;  // being built: nothing is called until released
  bool destroy_pending_ = false;
  Scene* scene_;
  Engine* engine_;
  Node* parent_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// A deep copy of `original` (its subtree, components and prefab-settable fields; references
// inside the subtree point into the copy). It goes under `parent`, or becomes a root of the
// active scene when `parent` is null. Components are awoken as the copy is activated.
Node& instantiate(const Node& original, Node* parent = nullptr);

// ---------------------------------------------------------------------------------------

template <class T, class... Args>
T& Node::add_component(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T& component = *owned;
  attach(std::move(owned), component_type_of<T>());
  return component;
}

template <class T>
T* Node::get_component() const {
  for (const auto& c : components_)
    if (auto* hit = dynamic_cast<T*>(c.get()); hit && !c->destroyed_) return hit;
  return nullptr;
}

template <class T>
std::vector<T*> Node::get_components() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* hit = dynamic_cast<T*>(c.get()); hit && !c->destroyed_) out.push_back(hit);
  return out;
}

template <class T>
void Node::collect_in_children(std::vector<T*>& out, bool include_inactive, bool first_only) const {
  if (!include_inactive && !active_in_hierarchy_) return;
  for (const auto& c : components_) {
    if (auto* hit = dynamic_cast<T*>(c.get()); hit && !c->destroyed_) {
      out.push_back(hit);
      if (first_only) return;
    }
  }
  for (const auto& child : children_) {
    child->collect_in_children(out, include_inactive, first_only);
    if (first_only && !out.empty()) return;
  }
}

template <class T>
T* Node::get_component_in_children(bool include_inactive) const {
  std::vector<T*> out;
  collect_in_children(out, include_inactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> Node::get_components_in_children(bool include_inactive) const {
  std::vector<T*> out;
  collect_in_children(out, include_inactive, false);
  return out;
}

template <class T>
T* Node::get_component_in_parent() const {
  for (const Node* n = this; n; n = n->parent_)
    if (auto* hit = n->get_component<T>()) return hit;
  return nullptr;
}

template <class T>
T* Component::get_component() const {
  return node_->get_component<T>();
}

}  // namespace engine

#include "engine/core/reflection.h"
