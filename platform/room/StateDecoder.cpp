/*
 * Applies binary patches from the server to a tree of records and collections, then tells
 * listeners what changed. Decode reads one operation at a time, writes values straight into the
 * objects and queues the changes in groups, one group per visit to an object. Once the whole patch
 * is read, Raise walks the groups, so listeners see the finished state, and CollectGarbage then
 * drops objects whose reference count has run out. Objects are found by the server's reference ids
 * in a table shared by these steps; the root has id 0 and is never dropped.
 */
#include "platform/room/StateDecoder.h"

#include <algorithm>

#include "platform/room/WireReader.h"

namespace platform::room {
namespace {

constexpr std::uint8_t kSwitchToStructure = 255;
constexpr std::uint8_t kTypeId = 213;
// Add and delete are separate bits, so 128 | 64 = 192 asks for both and replace has neither. Clear
// exists only for collections: in a record the low six bits are the field index, so a byte of 10
// there means replace field 10.
constexpr std::uint8_t kOpAdd = 128;
constexpr std::uint8_t kOpReplace = 0;
constexpr std::uint8_t kOpDelete = 64;
constexpr std::uint8_t kOpDeleteAndAdd = 192;
constexpr std::uint8_t kOpClear = 10;

bool HasAdd(std::uint8_t op) { return (op & kOpAdd) == kOpAdd; }
bool HasDelete(std::uint8_t op) { return (op & kOpDelete) == kOpDelete; }

// The result points into v and must not outlive it. The shared pointer it leads to may itself be
// empty, hence the double test r && *r.
const std::shared_ptr<Ref>* RefIn(const Value& v) { return std::get_if<std::shared_ptr<Ref>>(&v); }

}  // namespace

StateDecoder::StateDecoder(std::shared_ptr<Schema> root) : root_(std::move(root)) { AddRef(0, root_, true); }

// A dense slot without a ref counts as absent. The pointer is good only until the next AddRef or
// Forget, which may move or erase the entry.
StateDecoder::Tracked* StateDecoder::Find(std::uint32_t refId) {
  if (refId < kDenseIds) {
    if (refId >= dense_.size() || !dense_[refId].ref) return nullptr;
    return &dense_[refId];
  }
  const auto it = sparse_.find(refId);
  return it == sparse_.end() ? nullptr : &it->second;
}

void StateDecoder::AddRef(std::uint32_t refId, std::shared_ptr<Ref> ref, bool incrementCount) {
  Tracked* tracked = Find(refId);
  if (!tracked) {
    // Checked only for a new id and before either table grows, so a rejected id leaves both as
    // they were.
    if (tracked_ >= kMaxReferences) throw ProtocolError("too many references in the state");
    if (refId < kDenseIds) {
      // Growth at least doubles, so ids arriving in rising order do not reallocate each time: with
      // 8 slots, id 8 gives 16 and id 20 gives 21.
      if (refId >= dense_.size()) dense_.resize(std::max<std::size_t>(refId + 1, dense_.size() * 2));
      tracked = &dense_[refId];
    } else {
      tracked = &sparse_[refId];
    }
    ++tracked_;
  }
  ref->tracked_ = true;
  tracked->ref = std::move(ref);
  if (incrementCount) ++tracked->count;
}

// The id must be tracked, because tracked_ is lowered without a check.
void StateDecoder::Forget(std::uint32_t refId) {
  if (refId < kDenseIds) {
    dense_[refId] = Tracked{};
  } else {
    sparse_.erase(refId);
  }
  --tracked_;
}

// Only lowers the count and queues the id. The object stays tracked until CollectGarbage, so later
// operations in the same patch can still refer to it and Raise can still use it.
void StateDecoder::RemoveRef(std::uint32_t refId) {
  Tracked* tracked = Find(refId);
  if (!tracked) return;
  --tracked->count;
  deleted_.push_back(refId);
}

void StateDecoder::CollectGarbage() {
  // Removing a record releases its children too; the list grows while it is walked.
  for (std::size_t i = 0; i < deleted_.size(); ++i) {
    const std::uint32_t refId = deleted_[i];
    if (refId == 0) continue;
    Tracked* tracked = Find(refId);
    // An id may be queued more than once; after it has been dropped, Find returns null.
    if (!tracked || tracked->count > 0) continue;
    // Taking the pointer keeps the object alive while its children are walked. Its entry goes
    // first, so a reference cycle leading back here finds nothing and stops.
    const std::shared_ptr<Ref> ref = std::move(tracked->ref);
    Forget(refId);
    ref->tracked_ = false;
    if (ref->kind_ == Ref::Kind::Record) {
      const auto& record = static_cast<const Schema&>(*ref);
      for (const auto& field : record.Definition().Fields()) {
        if (IsPrimitive(field.type)) continue;
        const Value child = field.get(record);
        if (const auto* r = RefIn(child); r && *r) RemoveRef((*r)->RefId());
      }
    } else {
      for (const auto& item : static_cast<const CollectionBase&>(*ref).Items()) {
        if (item) RemoveRef(item->RefId());
      }
    }
  }
  deleted_.clear();
}

// The type id is optional: if the next byte is not the marker, nothing is consumed. Definitions
// are compared by address, which their deleted copy constructor makes possible.
void StateDecoder::CheckTypeId(WireReader& in, const SchemaDefinition& expected) {
  if (in.AtEnd() || in.Peek() != kTypeId) return;
  in.Skip(1);
  const std::uint32_t typeId = in.Index();
  const auto it = typeIds_.find(typeId);
  if (it == typeIds_.end()) throw ProtocolError("unknown type id " + std::to_string(typeId));
  if (it->second != &expected) {
    throw ProtocolError("type id " + std::to_string(typeId) + " is " + it->second->Name() + ", expected " +
                        expected.Name());
  }
}

// The group starts as an empty range at the end of the matching list; whoever appends a change
// moves the end. Its plain pointer stays valid because the table keeps the object until
// CollectGarbage.
StateDecoder::Group& StateDecoder::OpenGroup(Ref& ref) {
  Group& group = groups_.emplace_back();
  if (ref.kind_ == Ref::Kind::Record) {
    group.record = static_cast<Schema*>(&ref);
    group.begin = group.end = changes_.size();
  } else {
    group.collection = static_cast<CollectionBase*>(&ref);
    group.begin = group.end = items_.size();
  }
  return group;
}

std::shared_ptr<Schema> StateDecoder::DecodeRecordReference(WireReader& in, std::uint8_t op,
                                                            const SchemaDefinition& expected,
                                                            const std::shared_ptr<Schema>& previous,
                                                            bool* created) {
  const std::uint32_t refId = in.Index();
  std::shared_ptr<Schema> value;
  if (Tracked* tracked = Find(refId)) {
    if (tracked->ref->kind_ != Ref::Kind::Record ||
        &static_cast<const Schema&>(*tracked->ref).Definition() != &expected) {
      throw ProtocolError("reference " + std::to_string(refId) + " is not a " + expected.Name());
    }
    value = std::static_pointer_cast<Schema>(tracked->ref);
  }
  *created = false;
  // A replace carries no type id and must name a tracked record; only operations with the add bit
  // can create one.
  if (op == kOpReplace) {
    if (!value) throw ProtocolError("unknown reference id " + std::to_string(refId));
    return value;
  }
  CheckTypeId(in, expected);
  if (!value) {
    // A record made up front by its parent is taken over rather than replaced.
    if (previous && !previous->tracked_) {
      value = previous;
    } else {
      value = expected.Create();
    }
    value->refId_ = refId;
    *created = true;
  }
  AddRef(refId, value, value != previous);
  return value;
}

std::shared_ptr<Ref> StateDecoder::DecodeChildReference(WireReader& in, std::uint8_t op, const FieldDefinition& field,
                                                        const Value& previousValue) {
  const SchemaDefinition& child = *field.Child();
  std::shared_ptr<Ref> previous;
  if (const auto* r = RefIn(previousValue)) previous = *r;

  if (field.type == FieldType::Ref) {
    bool created = false;
    auto value = DecodeRecordReference(in, op, child, std::static_pointer_cast<Schema>(previous), &created);
    if (created && previous && previous != value && previous->tracked_) RemoveRef(previous->RefId());
    return value;
  }

  // A map or an array: the server may hand over a new collection, which inherits the old one's
  // listeners; the old one's items are reported removed.
  const bool wantMap = field.type == FieldType::Map;
  const std::uint32_t refId = in.Index();
  std::shared_ptr<CollectionBase> value;
  bool fresh = false;
  if (Tracked* tracked = Find(refId)) {
    // The kind is tested before the cast, which is valid only for collections. Map or array and
    // item type must match too, since CopyListenersFrom casts without checking.
    const auto* collection = tracked->ref->kind_ == Ref::Kind::Collection
                                 ? static_cast<const CollectionBase*>(tracked->ref.get()) : nullptr;
    if (!collection || collection->IsMap() != wantMap || &collection->ItemDefinition() != &child) {
      throw ProtocolError("reference " + std::to_string(refId) + " is not the collection of field " + field.name);
    }
    value = std::static_pointer_cast<CollectionBase>(tracked->ref);
  } else {
    // A collection made up front by its record is taken over, so that listeners added before
    // the first state keep working.
    if (previous && !previous->tracked_) {
      value = std::static_pointer_cast<CollectionBase>(previous);
    } else {
      value = std::static_pointer_cast<CollectionBase>(field.create());
    }
    value->refId_ = refId;
    fresh = true;
  }
  if (previous && previous != value) {
    auto* previousCollection = static_cast<CollectionBase*>(previous.get());
    // Copied, not moved: the old collection still needs its listeners to report the removals
    // queued below.
    value->CopyListenersFrom(*previousCollection);
    if (previous->tracked_) {
      RemoveRef(previous->RefId());
      // A group of its own makes these removals rise on the old collection and not on the record
      // being read. Opening it may reallocate groups_, which is why the record's group is passed
      // around as an index.
      Group& removed = OpenGroup(*previous);
      for (auto& entry : previousCollection->Clear()) {
        if (entry.item) RemoveRef(entry.item->RefId());
        items_.push_back({kOpDelete, entry.wireIndex, std::move(entry.key), nullptr, std::move(entry.item)});
      }
      removed.end = items_.size();
    }
  }
  // A collection taken over from the record equals previous, so fresh is what gives it its first
  // count.
  AddRef(refId, value, fresh || value != previous);
  return value;
}

// The top two bits of byte are the operation and the low six the field index: 0x83 is 128 + 3, an
// add of field 3. The value 255 never gets here, as Decode takes it as a switch.
void StateDecoder::DecodeRecordField(WireReader& in, std::uint8_t byte, Schema& record, std::size_t group) {
  const std::uint8_t op = static_cast<std::uint8_t>(byte & 0xC0);
  const std::uint8_t index = static_cast<std::uint8_t>(byte & 0x3F);
  const FieldDefinition* field = record.Definition().Field(index);
  if (!field) {
    throw ProtocolError("field " + std::to_string(index) + " is not declared in " + record.Definition().Name());
  }
  Value previous = field->get(record);
  Value value;
  if (HasDelete(op)) {
    if (const auto* r = RefIn(previous); r && *r) RemoveRef((*r)->RefId());
    // With delete-and-add the new value overwrites the old one below, so only a plain delete
    // resets the member.
    if (op != kOpDeleteAndAdd) field->set(record, Value{});
  }
  if (op != kOpDelete) {
    switch (field->type) {
      // Integers travel in a Value as int64. Signed ones are cast to their own width first to keep
      // the sign: 0xFF becomes -1 as Int8 but 255 as Uint8.
      case FieldType::Int8: value = static_cast<std::int64_t>(static_cast<std::int8_t>(in.Uint8())); break;
      case FieldType::Uint8: value = static_cast<std::int64_t>(in.Uint8()); break;
      case FieldType::Int16: value = static_cast<std::int64_t>(static_cast<std::int16_t>(in.Uint16())); break;
      case FieldType::Uint16: value = static_cast<std::int64_t>(in.Uint16()); break;
      case FieldType::Int32: value = static_cast<std::int64_t>(static_cast<std::int32_t>(in.Uint32())); break;
      case FieldType::Uint32: value = static_cast<std::int64_t>(in.Uint32()); break;
      case FieldType::Int64: value = static_cast<std::int64_t>(in.Uint64()); break;
      case FieldType::Uint64: value = static_cast<std::int64_t>(in.Uint64()); break;
      case FieldType::Float32: value = static_cast<double>(in.Float32()); break;
      case FieldType::Float64: value = in.Float64(); break;
      case FieldType::Number: value = in.Number(); break;
      case FieldType::Boolean: value = in.Uint8() > 0; break;
      case FieldType::String: value = in.String(); break;
      case FieldType::Ref:
      case FieldType::Map:
      case FieldType::Array: value = DecodeChildReference(in, op, *field, previous); break;
    }
    field->set(record, value);
  }
  // A value sent again unchanged, such as 5 over 5, raises nothing. Children compare by pointer,
  // so a change inside a child does not count here. After a plain delete value is still empty,
  // which is how Raise recognises it.
  if (previous != value) {
    changes_.push_back({field->name, std::move(value), std::move(previous)});
    groups_[group].end = changes_.size();
  }
}

void StateDecoder::DecodeCollectionItem(WireReader& in, std::uint8_t op, CollectionBase& collection,
                                        std::size_t group) {
  if (op == kOpClear) {
    // Queued as ordinary deletes, one per item, so Raise needs no case for clear.
    for (auto& entry : collection.Clear()) {
      if (entry.item) RemoveRef(entry.item->RefId());
      items_.push_back({kOpDelete, entry.wireIndex, std::move(entry.key), nullptr, std::move(entry.item)});
    }
    groups_[group].end = items_.size();
    return;
  }
  if (op != kOpAdd && op != kOpReplace && op != kOpDelete && op != kOpDeleteAndAdd) {
    throw ProtocolError("invalid collection operation " + std::to_string(op));
  }
  const std::uint32_t wireIndex = in.Index();
  std::shared_ptr<Schema> previous;
  // Looked up before BindWireIndex, which may give the slot another key and so lead to another
  // item.
  if (collection.HasWireIndex(wireIndex)) previous = collection.ItemAtWireIndex(wireIndex);
  std::string key;
  if (HasAdd(op)) {
    if (collection.IsMap()) key = in.String();
    collection.BindWireIndex(wireIndex, key);
  } else if (!previous && !collection.HasWireIndex(wireIndex)) {
    if (op == kOpDelete) return;  // nothing there to remove
    throw ProtocolError("unknown collection index " + std::to_string(wireIndex));
  }
  // Replace and delete do not carry the key, so it is fetched while the slot is still bound;
  // DeleteAtWireIndex forgets it.
  if (collection.IsMap() && key.empty()) key = collection.KeyText(wireIndex);

  if (HasDelete(op)) {
    // Delete-and-add leaves the entry in place, so a map item overwritten under the same key keeps
    // its position in the order.
    if (op != kOpDeleteAndAdd) collection.DeleteAtWireIndex(wireIndex);
    if (previous) RemoveRef(previous->RefId());
  }
  if (op == kOpDelete) {
    if (previous) {
      items_.push_back({op, wireIndex, std::move(key), nullptr, std::move(previous)});
      groups_[group].end = items_.size();
    }
    return;
  }
  bool created = false;
  auto value = DecodeRecordReference(in, op, collection.ItemDefinition(), previous, &created);
  collection.SetAtWireIndex(wireIndex, value);
  if (value != previous) {
    items_.push_back({op, wireIndex, std::move(key), std::move(value), std::move(previous)});
    groups_[group].end = items_.size();
  }
}

void StateDecoder::ClearPending() {
  groups_.clear();
  changes_.clear();
  items_.clear();
  deleted_.clear();
}

void StateDecoder::Decode(const std::uint8_t* data, std::size_t size) {
  WireReader in(data, size);
  ClearPending();
  // Most operations take a few bytes; reserving up front spares the first patches regrowth.
  const std::size_t estimate = std::min<std::size_t>(size / 4, 4096);
  // A patch of 1000 bytes reserves 250 changes and 125 items and groups; from 16384 bytes up the
  // estimate stays at 4096.
  if (changes_.capacity() < estimate) changes_.reserve(estimate);
  if (items_.capacity() < estimate / 2) items_.reserve(estimate / 2);
  if (groups_.capacity() < estimate / 2) groups_.reserve(estimate / 2);
  // A patch starts on the root without a switch byte, so group 0 is the root's.
  OpenGroup(*root_);
  std::size_t group = 0;
  try {
    while (!in.AtEnd()) {
      const std::uint8_t byte = in.Uint8();
      if (byte == kSwitchToStructure) {
        const std::uint32_t refId = in.Index();
        Tracked* tracked = Find(refId);
        // An object must be introduced through its parent before the patch can switch to it.
        if (!tracked) throw ProtocolError("unknown reference id " + std::to_string(refId));
        OpenGroup(*tracked->ref);
        group = groups_.size() - 1;
        continue;
      }
      if (Schema* record = groups_[group].record) {
        DecodeRecordField(in, byte, *record, group);
      } else {
        DecodeCollectionItem(in, byte, *groups_[group].collection, group);
      }
    }
  } catch (...) {
    // Values already written stay in the objects, but none of the queued changes is raised.
    ClearPending();
    throw;
  }
  // Listeners run before garbage collection because the groups point at objects that may be about
  // to be dropped.
  Raise();
  CollectGarbage();
  ClearPending();
}

// Groups are raised in the order they were opened. Listeners must not call Decode on this decoder,
// since that would empty the lists being walked.
void StateDecoder::Raise() {
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const Group& group = groups_[g];
    if (group.begin == group.end) continue;
    if (group.record) {
      Schema& record = *group.record;
      for (std::size_t i = group.begin; i < group.end; ++i) {
        const DataChange& change = changes_[i];
        if (std::holds_alternative<std::monostate>(change.value)) {
          // Only records have onRemove_, hence the kind test before the cast.
          if (const auto* r = RefIn(change.previousValue); r && *r && (*r)->kind_ == Ref::Kind::Record) {
            static_cast<Schema&>(**r).onRemove_.emit();
          }
        }
        // Spares building a string for the lookup when nobody listens to single fields.
        if (record.fieldListeners_.empty()) continue;
        const auto it = record.fieldListeners_.find(std::string(change.field));
        if (it != record.fieldListeners_.end()) it->second.emit(change.value, change.previousValue);
      }
      if (!record.onChange_.empty()) {
        listenerChanges_.assign(changes_.begin() + static_cast<std::ptrdiff_t>(group.begin),
                                changes_.begin() + static_cast<std::ptrdiff_t>(group.end));
        const std::vector<DataChange> changes = std::move(listenerChanges_);
        record.onChange_.emit(changes);
      }
    } else {
      CollectionBase& collection = *group.collection;
      for (std::size_t i = group.begin; i < group.end; ++i) {
        const ItemChange& item = items_[i];
        // The item hears of its removal before the collection's listeners do.
        if (HasDelete(item.op) && item.previous) item.previous->onRemove_.emit();
        if (item.op == kOpDelete) {
          collection.RaiseRemove(item.previous, item.wireIndex, item.key);
        } else if (item.op == kOpDeleteAndAdd) {
          if (item.previous) collection.RaiseRemove(item.previous, item.wireIndex, item.key);
          collection.RaiseAdd(item.value, item.wireIndex, item.key);
        } else if (item.op == kOpAdd && !item.previous) {
          collection.RaiseAdd(item.value, item.wireIndex, item.key);
        } else {
          // Reached by a replace, and by an add to a slot that already held another record.
          collection.RaiseChange(item.value, item.wireIndex, item.key);
        }
      }
    }
  }
}

}  // namespace platform::room
