#pragma once
// Records and collections of the synchronised room state, with their declared layout and the
// change notifications raised when the server's patches change them.
//
// A record type derives from Schema and declares its fields once:
//
//   class Point : public Schema {
//    public:
//     float x = 0;
//     float y = 0;
//     const SchemaDefinition& definition() const override { return declared(); }
//     static const SchemaDefinition& declared() {
//       static const auto d = SchemaDefinition::Make<Point>("Point",
//           {FieldOf<&Point::x>(0, "x"), FieldOf<&Point::y>(1, "y")});
//       return d;
//     }
//   };
//
// Child records are held as std::shared_ptr<T>, collections as std::shared_ptr<MapSchema<T>>
// or std::shared_ptr<ArraySchema<T>>. The server may replace a child or a collection; holders
// of the old object keep a valid (detached) object.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/signal.h"

namespace platform::room {

// What the room's listener registrations return, to remove them again.
using ListenerId = base::ListenerId;

enum class FieldType : std::uint8_t {
  Int8,
  Uint8,
  Int16,
  Uint16,
  Int32,
  Uint32,
  Int64,
  Uint64,
  Float32,
  Float64,
  Number,
  Boolean,
  String,
  Ref,
  Map,
  Array,
};

// The type name the server's schema uses ("uint8", "map", …).
std::string_view field_type_name(FieldType type);
bool is_primitive(FieldType type);

class Ref;
class Schema;
class CollectionBase;

// A field's value as change notifications carry it: nothing, a primitive, or a reference to a
// child record or collection.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<Ref>>;

// Reads a Value as T (an arithmetic type, std::string, or a shared_ptr to a Ref subclass);
// a missing or mismatched value gives T{}.
template <class T>
T value_as(const Value& value);

// Common base of everything the decoder tracks by reference id.
class Ref {
 public:
  virtual ~Ref() = default;
  std::uint32_t ref_id() const { return ref_id_; }

 protected:
  enum class Kind : std::uint8_t { Record, Collection };
  explicit Ref(Kind kind) : kind_(kind) {}

 private:
  friend class StateDecoder;
  Kind kind_;
  std::uint32_t ref_id_ = 0;
  bool tracked_ = false;  // known to a decoder under ref_id_
};

class SchemaDefinition;

struct FieldDefinition {
  std::uint8_t index = 0;
  std::string name;
  FieldType type = FieldType::Uint8;
  // The child record type of Ref, Map and Array fields; null otherwise.
  const SchemaDefinition& (*child)() = nullptr;
  Value (*get)(const Schema&) = nullptr;
  void (*set)(Schema&, Value) = nullptr;
  // Makes an empty child record or collection for Ref, Map and Array fields.
  std::shared_ptr<Ref> (*create)() = nullptr;

  const SchemaDefinition* child_definition() const { return child ? &child() : nullptr; }
};

// The declared layout of one record type: fields by index.
class SchemaDefinition {
 public:
  SchemaDefinition(std::string name, std::vector<FieldDefinition> fields, std::shared_ptr<Schema> (*create)());
  // Fields are looked up by address: a definition stays where it was made.
  SchemaDefinition(const SchemaDefinition&) = delete;
  SchemaDefinition& operator=(const SchemaDefinition&) = delete;

  template <class T>
  static SchemaDefinition make(std::string name, std::vector<FieldDefinition> fields) {
    return SchemaDefinition(std::move(name), std::move(fields),
                            []() -> std::shared_ptr<Schema> { return std::make_shared<T>(); });
  }

  const std::string& name() const { return name_; }
  const std::vector<FieldDefinition>& fields() const { return fields_; }
  const FieldDefinition* field(std::uint8_t index) const {
    return index < by_index_.size() ? by_index_[index] : nullptr;
  }
  const FieldDefinition* field(std::string_view name) const;
  std::shared_ptr<Schema> create() const { return create_(); }

 private:
  std::string name_;
  std::vector<FieldDefinition> fields_;
  std::vector<const FieldDefinition*> by_index_;
  std::shared_ptr<Schema> (*create_)();
};

// One field change of a record, in the order the patch carried them.
struct DataChange {
  std::string_view field;
  Value value;
  Value previous_value;
};

class Schema : public Ref {
 public:
  Schema() : Ref(Kind::Record) {}
  virtual const SchemaDefinition& definition() const = 0;

  // All field changes of this record from one patch, raised once per patch.
  ListenerId on_change(std::function<void(const std::vector<DataChange>&)> listener) {
    return on_change_.connect(std::move(listener));
  }
  void remove_on_change(ListenerId id) { on_change_.disconnect(id); }

  // Changes of one field: (new value, previous value).
  ListenerId listen(std::string_view field, std::function<void(const Value&, const Value&)> listener);
  void remove_listen(std::string_view field, ListenerId id);

  // The record was removed from its parent.
  ListenerId on_remove(std::function<void()> listener) { return on_remove_.connect(std::move(listener)); }

 private:
  friend class StateDecoder;
  base::Signal<std::vector<DataChange>> on_change_;
  std::unordered_map<std::string, base::Signal<Value, Value>> field_listeners_;
  base::Signal<> on_remove_;
};

// Collections of records: a map keyed by text or an array keyed by position. Notifications pass
// the item and its key (the map key, or the array index).
class CollectionBase : public Ref {
 public:
  using Item = std::shared_ptr<Schema>;
  struct Removed {
    std::uint32_t wire_index;  // arrays
    std::string key;           // maps
    Item item;
  };
  CollectionBase() : Ref(Kind::Collection) {}
  virtual bool is_map() const = 0;
  virtual const SchemaDefinition& item_definition() const = 0;
  virtual std::size_t size() const = 0;

 protected:
  friend class StateDecoder;
  // The decoder's view: `wire_index` is the server's index of the slot; `key` is the map key
  // (ignored for arrays, whose key is the index itself).
  virtual Item item_at_wire_index(std::uint32_t wire_index) const = 0;
  virtual bool has_wire_index(std::uint32_t wire_index) const = 0;
  virtual void bind_wire_index(std::uint32_t wire_index, std::string key) = 0;
  virtual void set_at_wire_index(std::uint32_t wire_index, Item item) = 0;
  virtual void delete_at_wire_index(std::uint32_t wire_index) = 0;
  virtual std::string key_text(std::uint32_t wire_index) const = 0;
  virtual std::vector<Removed> clear() = 0;
  virtual void copy_listeners_from(const CollectionBase& other) = 0;
  virtual void raise_add(const Item& item, std::uint32_t wire_index, const std::string& key) = 0;
  virtual void raise_remove(const Item& item, std::uint32_t wire_index, const std::string& key) = 0;
  virtual void raise_change(const Item& item, std::uint32_t wire_index, const std::string& key) = 0;
  virtual std::vector<Item> items() const = 0;
};

// What maps and arrays share: typed listeners keyed by Key (the map key, or the array index).
template <class T, class Key>
class TypedCollection : public CollectionBase {
 public:
  using Listener = std::function<void(const std::shared_ptr<T>&, const Key&)>;

  const SchemaDefinition& item_definition() const override { return T::declared(); }
  ListenerId on_add(Listener l) { return on_add_.connect(std::move(l)); }
  ListenerId on_remove(Listener l) { return on_remove_.connect(std::move(l)); }
  ListenerId on_change(Listener l) { return on_change_.connect(std::move(l)); }
  void remove_listener(ListenerId id) {
    on_add_.disconnect(id);
    on_remove_.disconnect(id);
    on_change_.disconnect(id);
  }

 protected:
  void copy_listeners_from(const CollectionBase& other) override {
    const auto& o = static_cast<const TypedCollection&>(other);
    on_add_ = o.on_add_;
    on_remove_ = o.on_remove_;
    on_change_ = o.on_change_;
  }
  void raise_add(const Item& item, std::uint32_t wire_index, const std::string& key) override {
    on_add_.emit(std::static_pointer_cast<T>(item), key_of(wire_index, key));
  }
  void raise_remove(const Item& item, std::uint32_t wire_index, const std::string& key) override {
    on_remove_.emit(std::static_pointer_cast<T>(item), key_of(wire_index, key));
  }
  void raise_change(const Item& item, std::uint32_t wire_index, const std::string& key) override {
    on_change_.emit(std::static_pointer_cast<T>(item), key_of(wire_index, key));
  }

 private:
  static Key key_of(std::uint32_t wire_index, const std::string& key) {
    if constexpr (std::is_same_v<Key, std::string>) {
      return key;
    } else {
      return static_cast<Key>(wire_index);
    }
  }
  base::Signal<std::shared_ptr<T>, Key> on_add_, on_remove_, on_change_;
};

template <class T>
class MapSchema final : public TypedCollection<T, std::string> {
 public:
  using Item = CollectionBase::Item;
  using Removed = CollectionBase::Removed;

  bool is_map() const override { return true; }
  std::size_t size() const override { return items_.size(); }

  std::shared_ptr<T> get(const std::string& key) const {
    const auto it = by_key_.find(key);
    return it == by_key_.end() ? nullptr : items_.at(it->second).second;
  }
  bool contains(const std::string& key) const { return by_key_.count(key) != 0; }
  // Entries in the order they were first added.
  std::vector<std::pair<std::string, std::shared_ptr<T>>> entries() const {
    std::vector<std::pair<std::string, std::shared_ptr<T>>> out;
    out.reserve(items_.size());
    for (const auto& [order, entry] : items_) out.push_back(entry);
    return out;
  }

 protected:
  Item item_at_wire_index(std::uint32_t wire_index) const override {
    const auto key = wire_keys_.find(wire_index);
    if (key == wire_keys_.end()) return nullptr;
    return get(key->second);
  }
  bool has_wire_index(std::uint32_t wire_index) const override { return wire_keys_.count(wire_index) != 0; }
  void bind_wire_index(std::uint32_t wire_index, std::string key) override { wire_keys_[wire_index] = std::move(key); }
  void set_at_wire_index(std::uint32_t wire_index, Item item) override {
    const std::string& key = wire_keys_.at(wire_index);
    auto typed = std::static_pointer_cast<T>(std::move(item));
    const auto it = by_key_.find(key);
    if (it != by_key_.end()) {
      items_.at(it->second).second = std::move(typed);
    } else {
      by_key_.emplace(key, next_order_);
      items_.emplace(next_order_++, std::make_pair(key, std::move(typed)));
    }
  }
  void delete_at_wire_index(std::uint32_t wire_index) override {
    const auto key = wire_keys_.find(wire_index);
    if (key == wire_keys_.end()) return;
    const auto it = by_key_.find(key->second);
    if (it != by_key_.end()) {
      items_.erase(it->second);
      by_key_.erase(it);
    }
    wire_keys_.erase(key);
  }
  std::string key_text(std::uint32_t wire_index) const override {
    const auto key = wire_keys_.find(wire_index);
    return key == wire_keys_.end() ? std::string() : key->second;
  }
  std::vector<Removed> clear() override {
    std::vector<Removed> removed;
    for (auto& [order, entry] : items_) removed.push_back({0, entry.first, entry.second});
    items_.clear();
    by_key_.clear();
    wire_keys_.clear();
    return removed;
  }
  std::vector<Item> items() const override {
    std::vector<Item> out;
    for (const auto& [order, entry] : items_) out.push_back(entry.second);
    return out;
  }

 private:
  std::map<std::uint64_t, std::pair<std::string, std::shared_ptr<T>>> items_;
  std::unordered_map<std::string, std::uint64_t> by_key_;
  std::unordered_map<std::uint32_t, std::string> wire_keys_;
  std::uint64_t next_order_ = 0;
};

template <class T>
class ArraySchema final : public TypedCollection<T, int> {
 public:
  using Item = CollectionBase::Item;
  using Removed = CollectionBase::Removed;

  bool is_map() const override { return false; }
  std::size_t size() const override { return items_.size(); }

  // Items in index order.
  const std::shared_ptr<T>& at(std::size_t position) const { return items_.at(position).second; }
  std::vector<std::shared_ptr<T>> to_vector() const {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(items_.size());
    for (const auto& entry : items_) out.push_back(entry.second);
    return out;
  }

 protected:
  Item item_at_wire_index(std::uint32_t wire_index) const override {
    const auto it = find(wire_index);
    return it == items_.end() || it->first != wire_index ? nullptr : it->second;
  }
  bool has_wire_index(std::uint32_t wire_index) const override {
    const auto it = find(wire_index);
    return it != items_.end() && it->first == wire_index;
  }
  void bind_wire_index(std::uint32_t, std::string) override {}
  void set_at_wire_index(std::uint32_t wire_index, Item item) override {
    auto typed = std::static_pointer_cast<T>(std::move(item));
    if (items_.empty() || items_.back().first < wire_index) {
      items_.emplace_back(wire_index, std::move(typed));
      return;
    }
    const auto it = find(wire_index);
    if (it != items_.end() && it->first == wire_index) {
      it->second = std::move(typed);
    } else {
      items_.emplace(it, wire_index, std::move(typed));
    }
  }
  void delete_at_wire_index(std::uint32_t wire_index) override {
    const auto it = find(wire_index);
    if (it != items_.end() && it->first == wire_index) items_.erase(it);
  }
  std::string key_text(std::uint32_t wire_index) const override { return std::to_string(wire_index); }
  std::vector<Removed> clear() override {
    std::vector<Removed> removed;
    for (auto& entry : items_) removed.push_back({entry.first, std::string(), entry.second});
    items_.clear();
    return removed;
  }
  std::vector<Item> items() const override {
    std::vector<Item> out;
    out.reserve(items_.size());
    for (const auto& entry : items_) out.push_back(entry.second);
    return out;
  }

 private:
  using Entries = std::vector<std::pair<std::uint32_t, std::shared_ptr<T>>>;
  typename Entries::iterator find(std::uint32_t wire_index) {
    return std::lower_bound(items_.begin(), items_.end(), wire_index,
                            [](const auto& entry, std::uint32_t i) { return entry.first < i; });
  }
  typename Entries::const_iterator find(std::uint32_t wire_index) const {
    return std::lower_bound(items_.begin(), items_.end(), wire_index,
                            [](const auto& entry, std::uint32_t i) { return entry.first < i; });
  }
  Entries items_;
};

// ---- Field declarations ------------------------------------------------------------------

namespace detail {
template <class M>
struct MemberOf;
template <class Owner, class T>
struct MemberOf<T Owner::*> {
  using owner_type = Owner;
  using member_type = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
  using element_type = T;
};
template <class T>
struct CollectionTraits {
  static constexpr bool kIsCollection = false;
};
template <class T>
struct CollectionTraits<MapSchema<T>> {
  static constexpr bool kIsCollection = true;
  static constexpr FieldType kType = FieldType::Map;
  using item_type = T;
};
template <class T>
struct CollectionTraits<ArraySchema<T>> {
  static constexpr bool kIsCollection = true;
  static constexpr FieldType kType = FieldType::Array;
  using item_type = T;
};

template <class T>
constexpr FieldType primitive_type_of() {
  if constexpr (std::is_same_v<T, bool>)
    return FieldType::Boolean;
  else if constexpr (std::is_same_v<T, std::int8_t>)
    return FieldType::Int8;
  else if constexpr (std::is_same_v<T, std::uint8_t>)
    return FieldType::Uint8;
  else if constexpr (std::is_same_v<T, std::int16_t>)
    return FieldType::Int16;
  else if constexpr (std::is_same_v<T, std::uint16_t>)
    return FieldType::Uint16;
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return FieldType::Int32;
  else if constexpr (std::is_same_v<T, std::uint32_t>)
    return FieldType::Uint32;
  else if constexpr (std::is_same_v<T, std::int64_t>)
    return FieldType::Int64;
  else if constexpr (std::is_same_v<T, std::uint64_t>)
    return FieldType::Uint64;
  else if constexpr (std::is_same_v<T, float>)
    return FieldType::Float32;
  else if constexpr (std::is_same_v<T, double>)
    return FieldType::Float64;
  else {
    static_assert(std::is_same_v<T, std::string>, "unsupported field type");
    return FieldType::String;
  }
}
}  // namespace detail

// Declares a field from a member pointer; its schema type follows from the member's C++ type
// (std::uint8_t is "uint8", float is "float32", std::shared_ptr<ArraySchema<T>> is "array" of
// T, std::shared_ptr<T> with T a record is "ref"). Pass `type` to override (for "number").
template <auto Member>
FieldDefinition field_of(std::uint8_t index, std::string name, std::optional<FieldType> type = std::nullopt);

}  // namespace platform::room

#include "platform/room/schema_inline.h"
