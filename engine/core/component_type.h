#pragma once
// Run-time descriptions of component classes: a name for prefabs, a factory, and the table
// of fields a prefab may set (see reflection.h for how a class declares them).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class Object;
class Node;
class PrefabValue;
class PrefabReader;

// Maps objects of an original node tree to their copies while a tree is instantiated, so
// that references inside the tree point into the copy and references outside it stay.
class CloneMap {
 public:
  void add(const Object* original, Object* copy) { map_[original] = copy; }
  Node* map(Node* original) const;
  template <class T>
  T* map(T* original) const {
    if (!original) return nullptr;
    auto it = map_.find(static_cast<const Object*>(original));
    return it == map_.end() ? original : static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

// One prefab-settable field of a component class.
class FieldInfo {
 public:
  explicit FieldInfo(std::string name) : name_(std::move(name)) {}
  virtual ~FieldInfo() = default;
  const std::string& name() const { return name_; }
  // Sets the field from a prefab value; references are resolved through `reader` once the
  // whole tree exists. Throws PrefabError on a value of the wrong shape.
  virtual void read(Component& target, const PrefabValue& value, PrefabReader& reader) const = 0;
  // Copies the field from an original to its instantiated copy.
  virtual void copy(const Component& from, Component& to, const CloneMap& map) const = 0;

 private:
  std::string name_;
};

// A method without arguments that prefabs may name (as the listener of a scene event).
struct MethodInfo {
  std::string name;
  void (*call)(Component& target, const void* method);
  std::shared_ptr<const void> method;  // the member-function pointer, type-erased
  void invoke(Component& target) const { call(target, method.get()); }
};

class ComponentType {
 public:
  using Factory = std::unique_ptr<Component> (*)();

  const std::string& name() const { return name_; }
  bool can_create() const { return factory_ != nullptr; }
  // A new, unattached component of this class (default-constructed).
  std::unique_ptr<Component> create() const;
  const std::vector<std::unique_ptr<FieldInfo>>& fields() const { return fields_; }
  const FieldInfo* field(std::string_view name) const;
  const MethodInfo* method(std::string_view name) const;
  const std::vector<std::unique_ptr<MethodInfo>>& methods() const { return methods_; }
  // True for this class and for every class whose reflection inherits it (directly or not).
  bool is_a(const ComponentType& other) const;
  // Whether a copy of it comes along on the ancestors of a node kept across scene loads (what
  // places and draws a subtree: a canvas, a rectangle), rather than staying behind.
  bool kept_with_descendants() const { return kept_with_descendants_; }

 private:
  template <class T>
  friend class Reflection;
  template <class T>
  friend const ComponentType& component_type_of();
  friend class ComponentRegistry;

  std::string name_;
  Factory factory_ = nullptr;
  std::vector<std::unique_ptr<FieldInfo>> fields_;
  std::vector<std::unique_ptr<MethodInfo>> methods_;
  std::vector<const ComponentType*> bases_;  // every class it inherits, nearest first
  bool kept_with_descendants_ = false;
};

// Component classes known to prefabs by name.
class ComponentRegistry {
 public:
  static ComponentRegistry& instance();

  // Makes T known under `name` (its prefab type name). Registering again is harmless.
  template <class T>
  const ComponentType& add(std::string name);

  const ComponentType* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  void add_type(ComponentType& type, std::string name);
  std::unordered_map<std::string, ComponentType*> by_name_;
};

// The description of T, built on first use (defined in reflection.h).
template <class T>
const ComponentType& component_type_of();

template <class T>
const ComponentType& register_component(std::string name) {
  return ComponentRegistry::instance().add<T>(std::move(name));
}

template <class T>
const ComponentType& ComponentRegistry::add(std::string name) {
  auto& type = const_cast<ComponentType&>(component_type_of<T>());
  add_type(type, std::move(name));
  return type;
}

}  // namespace engine
