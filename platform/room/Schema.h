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
//     const SchemaDefinition& Definition() const override { return Declared(); }
//     static const SchemaDefinition& Declared() {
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
  Int8, Uint8, Int16, Uint16, Int32, Uint32, Int64, Uint64, Float32, Float64, Number, Boolean,
  String, Ref, Map, Array,
};

// The type name the server's schema uses ("uint8", "map", …).
std::string_view FieldTypeName(FieldType type);
bool IsPrimitive(FieldType type);

class Ref;
class Schema;
class CollectionBase;

// A field's value as change notifications carry it: nothing, a primitive, or a reference to a
// child record or collection.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<Ref>>;

// Reads a Value as T (an arithmetic type, std::string, or a shared_ptr to a Ref subclass);
// a missing or mismatched value gives T{}.
template <class T>
T ValueAs(const Value& value);

// Common base of everything the decoder tracks by reference id.
class Ref {
 public:
  virtual ~Ref() = default;
  std::uint32_t RefId() const { return refId_; }

 protected:
  enum class Kind : std::uint8_t { Record, Collection };
  explicit Ref(Kind kind) : kind_(kind) {}

 private:
  friend class StateDecoder;
  Kind kind_;
  std::uint32_t refId_ = 0;
  bool tracked_ = false;  // known to a decoder under refId_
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

  const SchemaDefinition* Child() const { return child ? &child() : nullptr; }
};

// The declared layout of one record type: fields by index.
class SchemaDefinition {
 public:
  SchemaDefinition(std::string name, std::vector<FieldDefinition> fields, std::shared_ptr<Schema> (*create)());
  // Fields are looked up by address: a definition stays where it was made.
  SchemaDefinition(const SchemaDefinition&) = delete;
  SchemaDefinition& operator=(const SchemaDefinition&) = delete;

  template <class T>
  static SchemaDefinition Make(std::string name, std::vector<FieldDefinition> fields) {
    return SchemaDefinition(std::move(name), std::move(fields),
                            []() -> std::shared_ptr<Schema> { return std::make_shared<T>(); });
  }

  const std::string& Name() const { return name_; }
  const std::vector<FieldDefinition>& Fields() const { return fields_; }
  const FieldDefinition* Field(std::uint8_t index) const {
    return index < byIndex_.size() ? byIndex_[index] : nullptr;
  }
  const FieldDefinition* Field(std::string_view name) const;
  std::shared_ptr<Schema> Create() const { return create_(); }

 private:
  std::string name_;
  std::vector<FieldDefinition> fields_;
  std::vector<const FieldDefinition*> byIndex_;
  std::shared_ptr<Schema> (*create_)();
};

// One field change of a record, in the order the patch carried them.
struct DataChange {
  std::string_view field;
  Value value;
  Value previousValue;
};

class Schema : public Ref {
 public:
  Schema() : Ref(Kind::Record) {}
  virtual const SchemaDefinition& Definition() const = 0;

  // All field changes of this record from one patch, raised once per patch.
  ListenerId OnChange(std::function<void(const std::vector<DataChange>&)> listener) {
    return onChange_.connect(std::move(listener));
  }
  void RemoveOnChange(ListenerId id) { onChange_.disconnect(id); }

  // Changes of one field: (new value, previous value).
  ListenerId Listen(std::string_view field, std::function<void(const Value&, const Value&)> listener);
  void RemoveListen(std::string_view field, ListenerId id);

  // The record was removed from its parent.
  ListenerId OnRemove(std::function<void()> listener) { return onRemove_.connect(std::move(listener)); }

 private:
  friend class StateDecoder;
  base::Signal<std::vector<DataChange>> onChange_;
  std::unordered_map<std::string, base::Signal<Value, Value>> fieldListeners_;
  base::Signal<> onRemove_;
};

// Collections of records: a map keyed by text or an array keyed by position. Notifications pass
// the item and its key (the map key, or the array index).
class CollectionBase : public Ref {
 public:
  using Item = std::shared_ptr<Schema>;
  struct Removed {
    std::uint32_t wireIndex;  // arrays
    std::string key;          // maps
    Item item;
  };
  CollectionBase() : Ref(Kind::Collection) {}
  virtual bool IsMap() const = 0;
  virtual const SchemaDefinition& ItemDefinition() const = 0;
  virtual std::size_t Size() const = 0;

 protected:
  friend class StateDecoder;
  // The decoder's view: `wireIndex` is the server's index of the slot; `key` is the map key
  // (ignored for arrays, whose key is the index itself).
  virtual Item ItemAtWireIndex(std::uint32_t wireIndex) const = 0;
  virtual bool HasWireIndex(std::uint32_t wireIndex) const = 0;
  virtual void BindWireIndex(std::uint32_t wireIndex, std::string key) = 0;
  virtual void SetAtWireIndex(std::uint32_t wireIndex, Item item) = 0;
  virtual void DeleteAtWireIndex(std::uint32_t wireIndex) = 0;
  virtual std::string KeyText(std::uint32_t wireIndex) const = 0;
  virtual std::vector<Removed> Clear() = 0;
  virtual void CopyListenersFrom(const CollectionBase& other) = 0;
  virtual void RaiseAdd(const Item& item, std::uint32_t wireIndex, const std::string& key) = 0;
  virtual void RaiseRemove(const Item& item, std::uint32_t wireIndex, const std::string& key) = 0;
  virtual void RaiseChange(const Item& item, std::uint32_t wireIndex, const std::string& key) = 0;
  virtual std::vector<Item> Items() const = 0;
};

// What maps and arrays share: typed listeners keyed by Key (the map key, or the array index).
template <class T, class Key>
class TypedCollection : public CollectionBase {
 public:
  using Listener = std::function<void(const std::shared_ptr<T>&, const Key&)>;

  const SchemaDefinition& ItemDefinition() const override { return T::Declared(); }
  ListenerId OnAdd(Listener l) { return onAdd_.connect(std::move(l)); }
  ListenerId OnRemove(Listener l) { return onRemove_.connect(std::move(l)); }
  ListenerId OnChange(Listener l) { return onChange_.connect(std::move(l)); }
  void RemoveListener(ListenerId id) {
    onAdd_.disconnect(id);
    onRemove_.disconnect(id);
    onChange_.disconnect(id);
  }

 protected:
  void CopyListenersFrom(const CollectionBase& other) override {
    const auto& o = static_cast<const TypedCollection&>(other);
    onAdd_ = o.onAdd_;
    onRemove_ = o.onRemove_;
    onChange_ = o.onChange_;
  }
  void RaiseAdd(const Item& item, std::uint32_t wireIndex, const std::string& key) override {
    onAdd_.emit(std::static_pointer_cast<T>(item), KeyOf(wireIndex, key));
  }
  void RaiseRemove(const Item& item, std::uint32_t wireIndex, const std::string& key) override {
    onRemove_.emit(std::static_pointer_cast<T>(item), KeyOf(wireIndex, key));
  }
  void RaiseChange(const Item& item, std::uint32_t wireIndex, const std::string& key) override {
    onChange_.emit(std::static_pointer_cast<T>(item), KeyOf(wireIndex, key));
  }

 private:
  static Key KeyOf(std::uint32_t wireIndex, const std::string& key) {
    if constexpr (std::is_same_v<Key, std::string>) {
      return key;
    } else {
      return static_cast<Key>(wireIndex);
    }
  }
  base::Signal<std::shared_ptr<T>, Key> onAdd_, onRemove_, onChange_;
};

template <class T>
class MapSchema final : public TypedCollection<T, std::string> {
 public:
  using Item = CollectionBase::Item;
  using Removed = CollectionBase::Removed;

  bool IsMap() const override { return true; }
  std::size_t Size() const override { return items_.size(); }

  std::shared_ptr<T> Get(const std::string& key) const {
    const auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : items_.at(it->second).second;
  }
  bool Contains(const std::string& key) const { return byKey_.count(key) != 0; }
  // Entries in the order they were first added.
  std::vector<std::pair<std::string, std::shared_ptr<T>>> Entries() const {
    std::vector<std::pair<std::string, std::shared_ptr<T>>> out;
    out.reserve(items_.size());
    for (const auto& [order, entry] : items_) out.push_back(entry);
    return out;
  }

 protected:
  Item ItemAtWireIndex(std::uint32_t wireIndex) const override {
    const auto key = wireKeys_.find(wireIndex);
    if (key == wireKeys_.end()) return nullptr;
    return Get(key->second);
  }
  bool HasWireIndex(std::uint32_t wireIndex) const override { return wireKeys_.count(wireIndex) != 0; }
  void BindWireIndex(std::uint32_t wireIndex, std::string key) override { wireKeys_[wireIndex] = std::move(key); }
  void SetAtWireIndex(std::uint32_t wireIndex, Item item) override {
    const std::string& key = wireKeys_.at(wireIndex);
    auto typed = std::static_pointer_cast<T>(std::move(item));
    const auto it = byKey_.find(key);
    if (it != byKey_.end()) {
      items_.at(it->second).second = std::move(typed);
    } else {
      byKey_.emplace(key, nextOrder_);
      items_.emplace(nextOrder_++, std::make_pair(key, std::move(typed)));
    }
  }
  void DeleteAtWireIndex(std::uint32_t wireIndex) override {
    const auto key = wireKeys_.find(wireIndex);
    if (key == wireKeys_.end()) return;
    const auto it = byKey_.find(key->second);
    if (it != byKey_.end()) {
      items_.erase(it->second);
      byKey_.erase(it);
    }
    wireKeys_.erase(key);
  }
  std::string KeyText(std::uint32_t wireIndex) const override {
    const auto key = wireKeys_.find(wireIndex);
    return key == wireKeys_.end() ? std::string() : key->second;
  }
  std::vector<Removed> Clear() override {
    std::vector<Removed> removed;
    for (auto& [order, entry] : items_) removed.push_back({0, entry.first, entry.second});
    items_.clear();
    byKey_.clear();
    wireKeys_.clear();
    return removed;
  }
  std::vector<Item> Items() const override {
    std::vector<Item> out;
    for (const auto& [order, entry] : items_) out.push_back(entry.second);
    return out;
  }

 private:
  std::map<std::uint64_t, std::pair<std::string, std::shared_ptr<T>>> items_;
  std::unordered_map<std::string, std::uint64_t> byKey_;
  std::unordered_map<std::uint32_t, std::string> wireKeys_;
  std::uint64_t nextOrder_ = 0;
};

template <class T>
class ArraySchema final : public TypedCollection<T, int> {
 public:
  using Item = CollectionBase::Item;
  using Removed = CollectionBase::Removed;

  bool IsMap() const override { return false; }
  std::size_t Size() const override { return items_.size(); }

  // Items in index order.
  const std::shared_ptr<T>& At(std::size_t position) const { return items_.at(position).second; }
  std::vector<std::shared_ptr<T>> ToVector() const {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(items_.size());
    for (const auto& entry : items_) out.push_back(entry.second);
    return out;
  }

 protected:
  Item ItemAtWireIndex(std::uint32_t wireIndex) const override {
    const auto it = Find(wireIndex);
    return it == items_.end() || it->first != wireIndex ? nullptr : it->second;
  }
  bool HasWireIndex(std::uint32_t wireIndex) const override {
    const auto it = Find(wireIndex);
    return it != items_.end() && it->first == wireIndex;
  }
  void BindWireIndex(std::uint32_t, std::string) override {}
  void SetAtWireIndex(std::uint32_t wireIndex, Item item) override {
    auto typed = std::static_pointer_cast<T>(std::move(item));
    if (items_.empty() || items_.back().first < wireIndex) {
      items_.emplace_back(wireIndex, std::move(typed));
      return;
    }
    const auto it = Find(wireIndex);
    if (it != items_.end() && it->first == wireIndex) {
      it->second = std::move(typed);
    } else {
      items_.emplace(it, wireIndex, std::move(typed));
    }
  }
  void DeleteAtWireIndex(std::uint32_t wireIndex) override {
    const auto it = Find(wireIndex);
    if (it != items_.end() && it->first == wireIndex) items_.erase(it);
  }
  std::string KeyText(std::uint32_t wireIndex) const override { return std::to_string(wireIndex); }
  std::vector<Removed> Clear() override {
    std::vector<Removed> removed;
    for (auto& entry : items_) removed.push_back({entry.first, std::string(), entry.second});
    items_.clear();
    return removed;
  }
  std::vector<Item> Items() const override {
    std::vector<Item> out;
    out.reserve(items_.size());
    for (const auto& entry : items_) out.push_back(entry.second);
    return out;
  }

 private:
  using Entries = std::vector<std::pair<std::uint32_t, std::shared_ptr<T>>>;
  typename Entries::iterator Find(std::uint32_t wireIndex) {
    return std::lower_bound(items_.begin(), items_.end(), wireIndex,
                            [](const auto& entry, std::uint32_t i) { return entry.first < i; });
  }
  typename Entries::const_iterator Find(std::uint32_t wireIndex) const {
    return std::lower_bound(items_.begin(), items_.end(), wireIndex,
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
  using owner = Owner;
  using type = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
  using element = T;
};
template <class T>
struct CollectionTraits {
  static constexpr bool isCollection = false;
};
template <class T>
struct CollectionTraits<MapSchema<T>> {
  static constexpr bool isCollection = true;
  static constexpr FieldType type = FieldType::Map;
  using item = T;
};
template <class T>
struct CollectionTraits<ArraySchema<T>> {
  static constexpr bool isCollection = true;
  static constexpr FieldType type = FieldType::Array;
  using item = T;
};

template <class T>
constexpr FieldType PrimitiveTypeOf() {
  if constexpr (std::is_same_v<T, bool>) return FieldType::Boolean;
  else if constexpr (std::is_same_v<T, std::int8_t>) return FieldType::Int8;
  else if constexpr (std::is_same_v<T, std::uint8_t>) return FieldType::Uint8;
  else if constexpr (std::is_same_v<T, std::int16_t>) return FieldType::Int16;
  else if constexpr (std::is_same_v<T, std::uint16_t>) return FieldType::Uint16;
  else if constexpr (std::is_same_v<T, std::int32_t>) return FieldType::Int32;
  else if constexpr (std::is_same_v<T, std::uint32_t>) return FieldType::Uint32;
  else if constexpr (std::is_same_v<T, std::int64_t>) return FieldType::Int64;
  else if constexpr (std::is_same_v<T, std::uint64_t>) return FieldType::Uint64;
  else if constexpr (std::is_same_v<T, float>) return FieldType::Float32;
  else if constexpr (std::is_same_v<T, double>) return FieldType::Float64;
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
FieldDefinition FieldOf(std::uint8_t index, std::string name, std::optional<FieldType> type = std::nullopt);

}  // namespace platform::room

#include "platform/room/SchemaInline.h"
