#pragma once
// How a component class declares the fields a prefab may set. A class lists them in a static
// `reflect` function; fields of base classes come in through `inherit`:
//
//   class Spinner : public engine::Component {
//    public:
//     float speed = 90;
//     engine::Node* pointer = nullptr;                      // a node path in the prefab
//     engine::Image* icon = nullptr;                        // path of a node that carries it
//     std::shared_ptr<const engine::Prefab> template_;     // a resource path
//     static void reflect(engine::Reflection<Spinner>& r) {
//       r.field("speed", &Spinner::speed).field("pointer", &Spinner::pointer);
//     }
//   };
//
// Supported field types: bool, integers, enums (as numbers; easings also by name), float, double, std::string,
// Vec2, Color, Node*, pointers to components, pointers to interfaces a component implements,
// std::shared_ptr<const R> of a resource class R,
// and std::vector of any of these; SceneEvent (scene_event.h) for listeners set in the prefab.
// Other types specialise engine::FieldValue<T>.

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component_type.h"
#include "engine/core/easing.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"

namespace engine {

class PrefabError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read-only view of one value in a prefab document (JSON underneath).
class PrefabValue {
 public:
  explicit PrefabValue(const void* json) : json_(json) {}

  bool is_null() const;
  bool is_bool() const;
  bool is_number() const;
  bool is_integer() const;
  bool is_string() const;
  bool is_array() const;
  bool is_object() const;

  // Each throws PrefabError when the value has another shape.
  bool as_bool() const;
  double as_number() const;
  long long as_integer() const;
  std::string as_string() const;
  std::size_t size() const;                                       // arrays
  PrefabValue at(std::size_t index) const;                        // arrays
  std::optional<PrefabValue> member(std::string_view key) const;  // objects
  std::vector<std::string> keys() const;                          // objects
  std::string dump() const;

  const void* raw() const { return json_; }

 private:
  const void* json_;
};

// Resolves references once a prefab's whole tree exists.
class PrefabReader {
 public:
  virtual ~PrefabReader() = default;
  // Calls `assign` with the node at `path` (relative to the prefab's root; null for a null
  // reference) after the tree is built. `assign` may throw PrefabError.
  virtual void resolve_node(std::string path, std::function<void(Node*)> assign) = 0;
};

template <class T, class Enable = void>
struct FieldValue;  // specialise: static void read(T&, const PrefabValue&, PrefabReader&);
                    //             static void copy(const T& from, T& to, const CloneMap&);

template <class T>
struct FieldValue<T, std::enable_if_t<std::is_same_v<T, bool>>> {
  static void read(T& out, const PrefabValue& v, PrefabReader&) { out = v.as_bool(); }
  static void copy(const T& from, T& to, const CloneMap&) { to = from; }
};

template <class T>
struct FieldValue<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
  static void read(T& out, const PrefabValue& v, PrefabReader&) { out = static_cast<T>(v.as_integer()); }
  static void copy(const T& from, T& to, const CloneMap&) { to = from; }
};

template <class T>
struct FieldValue<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void read(T& out, const PrefabValue& v, PrefabReader&) { out = static_cast<T>(v.as_number()); }
  static void copy(const T& from, T& to, const CloneMap&) { to = from; }
};

// An easing by its name ("OutBack") or its number.
template <>
struct FieldValue<Ease> {
  static void read(Ease& out, const PrefabValue& v, PrefabReader& reader);
  static void copy(const Ease& from, Ease& to, const CloneMap&) { to = from; }
};

template <>
struct FieldValue<std::string> {
  static void read(std::string& out, const PrefabValue& v, PrefabReader&) { out = v.as_string(); }
  static void copy(const std::string& from, std::string& to, const CloneMap&) { to = from; }
};

// [x, y] or {"x": .., "y": ..}
template <>
struct FieldValue<Vec2> {
  static void read(Vec2& out, const PrefabValue& v, PrefabReader&);
  static void copy(const Vec2& from, Vec2& to, const CloneMap&) { to = from; }
};

// [r, g, b] / [r, g, b, a] in 0..1, or a text Color::parse reads ("#RRGGBB", "#RRGGBBAA", "white", …)
template <>
struct FieldValue<Color> {
  static void read(Color& out, const PrefabValue& v, PrefabReader&);
  static void copy(const Color& from, Color& to, const CloneMap&) { to = from; }
};

template <>
struct FieldValue<Node*> {
  static void read(Node*& out, const PrefabValue& v, PrefabReader& reader) {
    if (v.is_null()) {
      out = nullptr;
      return;
    }
    reader.resolve_node(v.as_string(), [&out](Node* node) { out = node; });
  }
  static void copy(Node* const& from, Node*& to, const CloneMap& map) { to = map.map(from); }
};

std::string readable_type_name(const std::type_info& type);

// A component reference, or a reference to an interface a component implements (a list's data
// source): the path of the node that carries it.
template <class T>
struct FieldValue<T*, std::enable_if_t<std::is_base_of_v<Component, T> ||
                                       (std::is_polymorphic_v<T> && !std::is_base_of_v<Object, T>)>> {
  static void read(T*& out, const PrefabValue& v, PrefabReader& reader) {
    if (v.is_null()) {
      out = nullptr;
      return;
    }
    const std::string path = v.as_string();
    reader.resolve_node(path, [&out, path](Node* node) {
      out = node ? node->get_component<T>() : nullptr;
      if (node && !out) throw PrefabError("node '" + path + "' has no " + readable_type_name(typeid(T)));
    });
  }
  // A copy points at the copy of the component (when it is inside the copied tree).
  static void copy(T* const& from, T*& to, const CloneMap& map) {
    if constexpr (std::is_base_of_v<Component, T>) {
      to = map.map(from);
    } else {
      auto* owner = dynamic_cast<Component*>(from);
      to = owner ? dynamic_cast<T*>(map.map(owner)) : from;
    }
  }
};

// A resource reference by resource path.
template <class R>
struct FieldValue<std::shared_ptr<const R>, std::void_t<decltype(R::resource_extensions())>> {
  static void read(std::shared_ptr<const R>& out, const PrefabValue& v, PrefabReader&) {
    if (v.is_null()) {
      out.reset();
      return;
    }
    try {
      out = Resources::instance().load<R>(v.as_string());
    } catch (const ResourceError& e) {
      throw PrefabError(e.what());
    }
  }
  static void copy(const std::shared_ptr<const R>& from, std::shared_ptr<const R>& to, const CloneMap&) { to = from; }
};

template <class T>
struct FieldValue<std::vector<T>> {
  static void read(std::vector<T>& out, const PrefabValue& v, PrefabReader& reader) {
    const std::size_t n = v.size();
    out.clear();
    out.resize(n);  // element addresses stay put from here on: references resolve into them
    for (std::size_t i = 0; i < n; ++i) {
      try {
        FieldValue<T>::read(out[i], v.at(i), reader);
      } catch (const PrefabError& e) {
        throw PrefabError("item " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static void copy(const std::vector<T>& from, std::vector<T>& to, const CloneMap& map) {
    to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) FieldValue<T>::copy(from[i], to[i], map);
  }
};

template <class C, class V>
class MemberField final : public FieldInfo {
 public:
  MemberField(std::string name, V C::*member) : FieldInfo(std::move(name)), member_(member) {}
  void read(Component& target, const PrefabValue& value, PrefabReader& reader) const override {
    FieldValue<V>::read(static_cast<C&>(target).*member_, value, reader);
  }
  void copy(const Component& from, Component& to, const CloneMap& map) const override {
    FieldValue<V>::copy(static_cast<const C&>(from).*member_, static_cast<C&>(to).*member_, map);
  }

 private:
  V C::*member_;
};

template <class T>
class Reflection {
 public:
  explicit Reflection(ComponentType& type) : type_(type) {}

  template <class C, class V>
  requires std::is_base_of_v<C, T> && std::is_base_of_v<Component, C> Reflection& field(std::string name,
                                                                                        V C::*member) {
    for (auto& f : type_.fields_)
      if (f->name() == name) {
        f = std::make_unique<MemberField<C, V>>(std::move(name), member);  // a subclass overrides
        return *this;
      }
    type_.fields_.push_back(std::make_unique<MemberField<C, V>>(std::move(name), member));
    return *this;
  }

  // A method a scene event in a prefab may call: r.method("Load", &PageController::Load).
  template <class C>
  requires std::is_base_of_v<C, T> && std::is_base_of_v<Component, C> Reflection& method(std::string name,
                                                                                         void (C::*function)()) {
    using Pointer = void (C::*)();
    auto info = std::make_unique<MethodInfo>();
    info->name = name;
    info->method = std::make_shared<const Pointer>(function);
    info->call = [](Component& target, const void* erased) {
      (static_cast<C&>(target).**static_cast<const Pointer*>(erased))();
    };
    for (auto& m : type_.methods_)
      if (m->name == name) {
        m = std::move(info);
        return *this;
      }
    type_.methods_.push_back(std::move(info));
    return *this;
  }

  // Brings in the fields and methods a base class declares in its own `reflect`, and makes the
  // class count as one (a scene listener naming the base finds it).
  template <class Base>
  requires std::is_base_of_v<Base, T> Reflection& inherit() {
    type_.bases_.push_back(&component_type_of<Base>());
    Reflection<Base> base(type_);  // fields and methods land in this class's table
    Base::reflect(base);
    return *this;
  }

  // A copy comes along on the ancestors of a node kept across loads (see
  // SceneManager::keep_across_loads).
  Reflection& kept_with_descendants() {
    type_.kept_with_descendants_ = true;
    return *this;
  }

 private:
  ComponentType& type_;
};

template <class T>
const ComponentType& component_type_of() {
  static ComponentType* const kType = [] {
    auto* t = new ComponentType();
    t->name_ = readable_type_name(typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      t->factory_ = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    if constexpr (requires(Reflection<T> & r) { T::reflect(r); }) {
      Reflection<T> reflection(*t);
      T::reflect(reflection);
    }
    return t;
  }();
  return *kType;
}

}  // namespace engine
