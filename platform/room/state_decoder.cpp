/*
 * Applies binary state patches to a tree of records and collections, then tells listeners what
 * changed. decode() applies each operation at once to the currently selected object and queues its
 * notification in changes_ or items_, while groups_ keeps the range of the queue that belongs to
 * each selection. Once the whole patch is read, raise() walks the groups in the order they were
 * opened, and collect_garbage() then drops objects whose reference count has reached zero. Objects
 * are found by the server's reference ids, with id 0 for the root.
 */
#include "platform/room/state_decoder.h"

#include <algorithm>

#include "platform/room/wire_reader.h"

namespace platform::room {
namespace {

constexpr std::uint8_t kSwitchToStructure = 255;
constexpr std::uint8_t kTypeId = 213;
constexpr std::uint8_t kOpAdd = 128;
constexpr std::uint8_t kOpReplace = 0;
constexpr std::uint8_t kOpDelete = 64;
constexpr std::uint8_t kOpDeleteAndAdd = 192;
constexpr std::uint8_t kOpClear = 10;

// Add and delete are separate bits: 192 is 128 + 64 and passes both tests, while replace (0) and
// clear (10) pass neither.
bool has_add(std::uint8_t op) { return (op & kOpAdd) == kOpAdd; }
bool has_delete(std::uint8_t op) { return (op & kOpDelete) == kOpDelete; }

const std::shared_ptr<Ref>* ref_in(const Value& v) { return std::get_if<std::shared_ptr<Ref>>(&v); }

}  // namespace

// The root must not be null, since add_ref writes to it. It is counted once under id 0, which is
// also the default ref_id_ of a new object.
StateDecoder::StateDecoder(std::shared_ptr<Schema> root) : root_(std::move(root)) { add_ref(0, root_, true); }

// Ids below kDenseIds index a vector and larger ones go to a keyed table. A dense slot with a null
// ref counts as absent. The returned pointer must not be kept across add_ref, which may resize the
// vector.
StateDecoder::Tracked* StateDecoder::find(std::uint32_t ref_id) {
  if (ref_id < kDenseIds) {
    if (ref_id >= dense_.size() || !dense_[ref_id].ref) return nullptr;
    return &dense_[ref_id];
  }
  const auto it = sparse_.find(ref_id);
  return it == sparse_.end() ? nullptr : &it->second;
}

void StateDecoder::add_ref(std::uint32_t ref_id, std::shared_ptr<Ref> ref, bool increment_count) {
  Tracked* tracked = find(ref_id);
  if (!tracked) {
    // Checked before a slot is made, so a rejected id leaves both tables as they were.
    if (tracked_ >= kMaxReferences) throw ProtocolError("too many references in the state");
    if (ref_id < kDenseIds) {
      // Grows to at least twice the size so that rising ids don't resize each time: with 4 slots,
      // id 4 gives max(5, 8) = 8.
      if (ref_id >= dense_.size()) dense_.resize(std::max<std::size_t>(ref_id + 1, dense_.size() * 2));
      tracked = &dense_[ref_id];
    } else {
      tracked = &sparse_[ref_id];
    }
    ++tracked_;
  }
  // Must come before the move on the next statement, which leaves ref null.
  ref->tracked_ = true;
  tracked->ref = std::move(ref);
  if (increment_count) ++tracked->count;
}

// The id must be tracked: tracked_ is decremented without a check, and a dense slot is indexed
// directly.
void StateDecoder::forget(std::uint32_t ref_id) {
  if (ref_id < kDenseIds) {
    dense_[ref_id] = Tracked{};
  } else {
    sparse_.erase(ref_id);
  }
  --tracked_;
}

// Lowers the count and lists the id as a candidate; the object stays tracked until
// collect_garbage() runs, so later operations in the same patch can still refer to it.
void StateDecoder::remove_ref(std::uint32_t ref_id) {
  Tracked* tracked = find(ref_id);
  if (!tracked) return;
  --tracked->count;
  deleted_.push_back(ref_id);
}

void StateDecoder::collect_garbage() {
  // Removing a record releases its children too; the list grows while it is walked.
  for (std::size_t i = 0; i < deleted_.size(); ++i) {
    // Copied by value, because remove_ref below may reallocate deleted_.
    const std::uint32_t ref_id = deleted_[i];
    if (ref_id == 0) continue;
    Tracked* tracked = find(ref_id);
    // A listed id may have gained another holder in the same patch: a record moved between parents
    // goes from 1 to 2 to 1 and stays. An id listed twice is no longer found the second time.
    if (!tracked || tracked->count > 0) continue;
    // Takes ownership before forget() resets the slot, keeping the object alive while its children
    // are released.
    const std::shared_ptr<Ref> ref = std::move(tracked->ref);
    forget(ref_id);
    ref->tracked_ = false;
    if (ref->kind_ == Ref::Kind::Record) {
      const auto& record = static_cast<const Schema&>(*ref);
      for (const auto& field : record.definition().fields()) {
        if (is_primitive(field.type)) continue;
        const Value child = field.get(record);
        if (const auto* r = ref_in(child); r && *r) remove_ref((*r)->ref_id());
      }
    } else {
      for (const auto& item : static_cast<const CollectionBase&>(*ref).items()) {
        if (item) remove_ref(item->ref_id());
      }
    }
  }
  deleted_.clear();
}

// The type id is optional: when the next byte is not the marker, nothing is consumed and the
// expected type stands.
void StateDecoder::check_type_id(WireReader& in, const SchemaDefinition& expected) {
  if (in.at_end() || in.peek() != kTypeId) return;
  in.skip(1);
  const std::uint32_t type_id = in.index();
  const auto it = type_ids_.find(type_id);
  if (it == type_ids_.end()) throw ProtocolError("unknown type id " + std::to_string(type_id));
  // Definitions are compared by address, so each record type has to return one and the same
  // definition object.
  if (it->second != &expected) {
    throw ProtocolError("type id " + std::to_string(type_id) + " is " + it->second->name() + ", expected " +
                        expected.name());
  }
}

// Starts an empty range at the end of the queue the object's kind uses. Ranges must stay
// contiguous, so no other group may append to the same queue while one is being filled. The
// returned reference is valid until the next group is opened.
StateDecoder::Group& StateDecoder::open_group(Ref& ref) {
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

// Reads a reference id and finds or makes its record. A replace carries no type id and can name
// only a known record; the other operations may introduce a new one.
std::shared_ptr<Schema> StateDecoder::decode_record_reference(WireReader& in, std::uint8_t op,
                                                              const SchemaDefinition& expected,
                                                              const std::shared_ptr<Schema>& previous, bool* created) {
  const std::uint32_t ref_id = in.index();
  std::shared_ptr<Schema> value;
  if (Tracked* tracked = find(ref_id)) {
    // The kind is tested first, since the cast to Schema is valid only for records.
    if (tracked->ref->kind_ != Ref::Kind::Record ||
        &static_cast<const Schema&>(*tracked->ref).definition() != &expected) {
      throw ProtocolError("reference " + std::to_string(ref_id) + " is not a " + expected.name());
    }
    value = std::static_pointer_cast<Schema>(tracked->ref);
  }
  *created = false;
  if (op == kOpReplace) {
    if (!value) throw ProtocolError("unknown reference id " + std::to_string(ref_id));
    return value;
  }
  check_type_id(in, expected);
  if (!value) {
    // A record made up front by its parent is taken over rather than replaced.
    if (previous && !previous->tracked_) {
      value = previous;
    } else {
      value = expected.create();
    }
    value->ref_id_ = ref_id;
    *created = true;
  }
  add_ref(ref_id, value, value != previous);
  return value;
}

std::shared_ptr<Ref> StateDecoder::decode_child_reference(WireReader& in, std::uint8_t op, const FieldDefinition& field,
                                                          const Value& previous_value) {
  // Null for primitive fields, so this may be called only for Ref, Map and Array fields.
  const SchemaDefinition& child = *field.child_definition();
  std::shared_ptr<Ref> previous;
  if (const auto* r = ref_in(previous_value)) previous = *r;

  if (field.type == FieldType::Ref) {
    bool created = false;
    auto value = decode_record_reference(in, op, child, std::static_pointer_cast<Schema>(previous), &created);
    if (created && previous && previous != value && previous->tracked_) remove_ref(previous->ref_id());
    return value;
  }

  // A map or an array: the server may hand over a new collection, which inherits the old one's
  // listeners; the old one's items are reported removed.
  const bool want_map = field.type == FieldType::Map;
  const std::uint32_t ref_id = in.index();
  std::shared_ptr<CollectionBase> value;
  bool fresh = false;
  if (Tracked* tracked = find(ref_id)) {
    const auto* collection =
        tracked->ref->kind_ == Ref::Kind::Collection ? static_cast<const CollectionBase*>(tracked->ref.get()) : nullptr;
    // A known id must match in kind, in map or array form and in item type, as the field's setter
    // later casts without checking.
    if (!collection || collection->is_map() != want_map || &collection->item_definition() != &child) {
      throw ProtocolError("reference " + std::to_string(ref_id) + " is not the collection of field " + field.name);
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
    value->ref_id_ = ref_id;
    fresh = true;
  }
  if (previous && previous != value) {
    auto* previous_collection = static_cast<CollectionBase*>(previous.get());
    value->copy_listeners_from(*previous_collection);
    // An untracked previous collection was never counted here, so there is no reference to
    // release.
    if (previous->tracked_) {
      remove_ref(previous->ref_id());
      // The removals get a group of their own, so they are raised on the old collection's
      // listeners. The reference stays valid through the loop because nothing in it opens another
      // group.
      Group& removed = open_group(*previous);
      for (auto& entry : previous_collection->clear()) {
        if (entry.item) remove_ref(entry.item->ref_id());
        items_.push_back({kOpDelete, entry.wire_index, std::move(entry.key), nullptr, std::move(entry.item)});
      }
      removed.end = items_.size();
    }
  }
  // A collection taken over equals previous yet has not been counted, so fresh forces the count;
  // naming the same tracked collection again adds nothing.
  add_ref(ref_id, value, fresh || value != previous);
  return value;
}

// The top two bits of the byte are the operation and the low six the field index: 131 (0x83) is an
// add (128) of field 3. The byte 255 is handled in decode() and does not get here.
void StateDecoder::decode_record_field(WireReader& in, std::uint8_t byte, Schema& record, std::size_t group) {
  const std::uint8_t op = static_cast<std::uint8_t>(byte & 0xC0);
  const std::uint8_t index = static_cast<std::uint8_t>(byte & 0x3F);
  const FieldDefinition* field = record.definition().field(index);
  if (!field) {
    throw ProtocolError("field " + std::to_string(index) + " is not declared in " + record.definition().name());
  }
  // Read before any write to the field; for a child it also holds a shared pointer, so the old
  // object outlives the change.
  Value previous = field->get(record);
  Value value;
  if (has_delete(op)) {
    if (const auto* r = ref_in(previous); r && *r) remove_ref((*r)->ref_id());
    // Delete-and-add skips the reset because the new value is written below.
    if (op != kOpDeleteAndAdd) field->set(record, Value{});
  }
  if (op != kOpDelete) {
    switch (field->type) {
      case FieldType::Int8:
        // The signed cast must precede the widening: byte 0xFF becomes -1, where widening directly
        // would give 255.
        value = static_cast<std::int64_t>(static_cast<std::int8_t>(in.uint8()));
        break;
      case FieldType::Uint8:
        value = static_cast<std::int64_t>(in.uint8());
        break;
      case FieldType::Int16:
        value = static_cast<std::int64_t>(static_cast<std::int16_t>(in.uint16()));
        break;
      case FieldType::Uint16:
        value = static_cast<std::int64_t>(in.uint16());
        break;
      case FieldType::Int32:
        value = static_cast<std::int64_t>(static_cast<std::int32_t>(in.uint32()));
        break;
      case FieldType::Uint32:
        value = static_cast<std::int64_t>(in.uint32());
        break;
      case FieldType::Int64:
        value = static_cast<std::int64_t>(in.uint64());
        break;
      case FieldType::Uint64:
        value = static_cast<std::int64_t>(in.uint64());
        break;
      case FieldType::Float32:
        value = static_cast<double>(in.float32());
        break;
      case FieldType::Float64:
        value = in.float64();
        break;
      case FieldType::Number:
        value = in.number();
        break;
      case FieldType::Boolean:
        value = in.uint8() > 0;
        break;
      case FieldType::String:
        value = in.string();
        break;
      case FieldType::Ref:
      case FieldType::Map:
      case FieldType::Array:
        value = decode_child_reference(in, op, *field, previous);
        break;
    }
    field->set(record, value);
  }
  // Values of different kinds differ, and references compare by pointer. A value sent again
  // unchanged is not reported, while a delete leaves value empty and so is.
  if (previous != value) {
    changes_.push_back({field->name, std::move(value), std::move(previous)});
    groups_[group].end = changes_.size();
  }
}

// Here the whole byte is the operation, and the slot's index follows separately. Adds to a map
// carry the key text as well; later operations rely on the binding made then.
void StateDecoder::decode_collection_item(WireReader& in, std::uint8_t op, CollectionBase& collection,
                                          std::size_t group) {
  // A clear has no index after it, so it must be handled before one is read.
  if (op == kOpClear) {
    for (auto& entry : collection.clear()) {
      if (entry.item) remove_ref(entry.item->ref_id());
      items_.push_back({kOpDelete, entry.wire_index, std::move(entry.key), nullptr, std::move(entry.item)});
    }
    groups_[group].end = items_.size();
    return;
  }
  if (op != kOpAdd && op != kOpReplace && op != kOpDelete && op != kOpDeleteAndAdd) {
    throw ProtocolError("invalid collection operation " + std::to_string(op));
  }
  const std::uint32_t wire_index = in.index();
  std::shared_ptr<Schema> previous;
  // Looked up before the bind below, which can point this index at another map key and thus at
  // another item.
  if (collection.has_wire_index(wire_index)) previous = collection.item_at_wire_index(wire_index);
  std::string key;
  if (has_add(op)) {
    if (collection.is_map()) key = in.string();
    collection.bind_wire_index(wire_index, key);
  } else if (!previous && !collection.has_wire_index(wire_index)) {
    // The index was the operation's last part, so the reader already stands at the next operation.
    if (op == kOpDelete) return;  // nothing there to remove
    throw ProtocolError("unknown collection index " + std::to_string(wire_index));
  }
  // Fetched before the delete below, since a map forgets the index's key when the slot is deleted.
  if (collection.is_map() && key.empty()) key = collection.key_text(wire_index);

  if (has_delete(op)) {
    // Delete-and-add keeps the slot and its key binding, so the new item takes the old one's place
    // in the order.
    if (op != kOpDeleteAndAdd) collection.delete_at_wire_index(wire_index);
    if (previous) remove_ref(previous->ref_id());
  }
  if (op == kOpDelete) {
    if (previous) {
      items_.push_back({op, wire_index, std::move(key), nullptr, std::move(previous)});
      groups_[group].end = items_.size();
    }
    return;
  }
  bool created = false;
  auto value = decode_record_reference(in, op, collection.item_definition(), previous, &created);
  // A new record added over an item in place releases that item (a delete already did).
  if (created && previous && previous != value && !has_delete(op)) remove_ref(previous->ref_id());
  // A map throws here for an unbound index; the add branch bound it and the other branch rejected
  // unknown ones.
  collection.set_at_wire_index(wire_index, value);
  if (value != previous) {
    items_.push_back({op, wire_index, std::move(key), std::move(value), std::move(previous)});
    groups_[group].end = items_.size();
  }
}

void StateDecoder::clear_pending() {
  groups_.clear();
  changes_.clear();
  items_.clear();
  deleted_.clear();
}

void StateDecoder::decode(const std::uint8_t* data, std::size_t size) {
  WireReader in(data, size);
  clear_pending();
  // Most operations take a few bytes; reserving up front spares the first patches regrowth.
  const std::size_t estimate = std::min<std::size_t>(size / 4, 4096);
  // A 400-byte patch gives an estimate of 100: room for 100 field changes, 50 item changes and 50
  // groups. The cap of 4096 bounds what a large patch reserves.
  if (changes_.capacity() < estimate) changes_.reserve(estimate);
  if (items_.capacity() < estimate / 2) items_.reserve(estimate / 2);
  if (groups_.capacity() < estimate / 2) groups_.reserve(estimate / 2);
  // Operations before the first switch apply to the root.
  open_group(*root_);
  std::size_t group = 0;
  try {
    while (!in.at_end()) {
      const std::uint8_t byte = in.uint8();
      if (byte == kSwitchToStructure) {
        const std::uint32_t ref_id = in.index();
        Tracked* tracked = find(ref_id);
        if (!tracked) throw ProtocolError("unknown reference id " + std::to_string(ref_id));
        open_group(*tracked->ref);
        // Kept as an index, since groups_ may reallocate, and remembered here, since replacing a
        // collection field appends a group that must not become the current one.
        group = groups_.size() - 1;
        continue;
      }
      if (Schema* record = groups_[group].record) {
        decode_record_field(in, byte, *record, group);
      } else {
        decode_collection_item(in, byte, *groups_[group].collection, group);
      }
    }
  } catch (...) {
    // Drops the queued notifications, so a patch that fails to parse raises none.
    clear_pending();
    throw;
  }
  // Listeners run after the last operation, so they see the state with the whole patch applied.
  // Collection has to wait for them, because groups hold raw pointers to objects the tracking
  // tables may be the last to own.
  raise();
  collect_garbage();
  clear_pending();
}

void StateDecoder::raise() {
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const Group& group = groups_[g];
    // Selecting an object opens a group even if nothing in it changes, as for the root in a patch
    // that switches away at once.
    if (group.begin == group.end) continue;
    if (group.record) {
      Schema& record = *group.record;
      for (std::size_t i = group.begin; i < group.end; ++i) {
        const DataChange& change = changes_[i];
        if (std::holds_alternative<std::monostate>(change.value)) {
          // The old value may be a null reference if the child was never set, and only records
          // have a removal signal.
          if (const auto* r = ref_in(change.previous_value); r && *r && (*r)->kind_ == Ref::Kind::Record) {
            static_cast<Schema&>(**r).on_remove_.emit();
          }
        }
        if (record.field_listeners_.empty()) continue;
        const auto it = record.field_listeners_.find(std::string(change.field));
        if (it != record.field_listeners_.end()) it->second.emit(change.value, change.previous_value);
      }
      if (!record.on_change_.empty()) {
        // Copies just this group's part of the shared queue: a range of 2 to 5 passes three
        // changes.
        listener_changes_.assign(changes_.begin() + static_cast<std::ptrdiff_t>(group.begin),
                                 changes_.begin() + static_cast<std::ptrdiff_t>(group.end));
        const std::vector<DataChange> changes = std::move(listener_changes_);
        record.on_change_.emit(changes);
      }
    } else {
      CollectionBase& collection = *group.collection;
      for (std::size_t i = group.begin; i < group.end; ++i) {
        const ItemChange& item = items_[i];
        // Covers delete and delete-and-add, and fires on the item before the collection's own
        // listeners hear of it.
        if (has_delete(item.op) && item.previous) item.previous->on_remove_.emit();
        if (item.op == kOpDelete) {
          collection.raise_remove(item.previous, item.wire_index, item.key);
        } else if (item.op == kOpDeleteAndAdd) {
          if (item.previous) collection.raise_remove(item.previous, item.wire_index, item.key);
          collection.raise_add(item.value, item.wire_index, item.key);
        } else if (item.op == kOpAdd && !item.previous) {
          collection.raise_add(item.value, item.wire_index, item.key);
        } else {
          // Reached by a replace and also by a plain add over an existing item, which counts as a
          // change of that slot.
          collection.raise_change(item.value, item.wire_index, item.key);
        }
      }
    }
  }
}

}  // namespace platform::room
