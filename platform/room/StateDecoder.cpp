#include "platform/room/StateDecoder.h"

#include "platform/room/WireReader.h"

namespace platform::room {
namespace {

constexpr std::uint8_t kSwitchToStructure = 255;
constexpr std::uint8_t kTypeId = 213;
constexpr std::uint8_t kOpAdd = 128;
constexpr std::uint8_t kOpReplace = 0;
constexpr std::uint8_t kOpDelete = 64;
constexpr std::uint8_t kOpDeleteAndAdd = 192;
constexpr std::uint8_t kOpClear = 10;

bool HasAdd(std::uint8_t op) { return (op & kOpAdd) == kOpAdd; }
bool HasDelete(std::uint8_t op) { return (op & kOpDelete) == kOpDelete; }

bool SameValue(const Value& a, const Value& b) { return a == b; }

const std::shared_ptr<Ref>* RefIn(const Value& v) { return std::get_if<std::shared_ptr<Ref>>(&v); }

}  // namespace

StateDecoder::StateDecoder(std::shared_ptr<Schema> root) : root_(std::move(root)) {
  refs_[0] = Tracked{root_, 1};
}

void StateDecoder::AddRef(std::uint32_t refId, std::shared_ptr<Ref> ref, bool incrementCount) {
  auto& tracked = refs_[refId];
  if (!tracked.ref && refs_.size() > kMaxReferences) {
    refs_.erase(refId);
    throw ProtocolError("too many references in the state");
  }
  ref->tracked_ = true;
  tracked.ref = std::move(ref);
  if (incrementCount) ++tracked.count;
}

void StateDecoder::RemoveRef(std::uint32_t refId) {
  const auto it = refs_.find(refId);
  if (it == refs_.end()) return;
  --it->second.count;
  deleted_.push_back(refId);
}

void StateDecoder::CollectGarbage() {
  // Removing a record releases its children too; the list grows while it is walked.
  for (std::size_t i = 0; i < deleted_.size(); ++i) {
    const std::uint32_t refId = deleted_[i];
    if (refId == 0) continue;
    const auto it = refs_.find(refId);
    if (it == refs_.end() || it->second.count > 0) continue;
    const std::shared_ptr<Ref> ref = std::move(it->second.ref);
    refs_.erase(it);
    ref->tracked_ = false;
    if (auto* record = dynamic_cast<Schema*>(ref.get())) {
      for (const auto& field : record->Definition().Fields()) {
        if (IsPrimitive(field.type)) continue;
        const Value child = field.get(*record);
        if (const auto* r = RefIn(child); r && *r) RemoveRef((*r)->RefId());
      }
    } else if (auto* collection = dynamic_cast<CollectionBase*>(ref.get())) {
      for (const auto& item : collection->Items()) {
        if (item) RemoveRef(item->RefId());
      }
    }
  }
  deleted_.clear();
}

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

std::shared_ptr<Schema> StateDecoder::DecodeRecordReference(WireReader& in, std::uint8_t op,
                                                            const SchemaDefinition& expected,
                                                            const std::shared_ptr<Schema>& previous,
                                                            bool* created) {
  const std::uint32_t refId = in.Index();
  std::shared_ptr<Schema> value;
  if (const auto it = refs_.find(refId); it != refs_.end()) {
    value = std::dynamic_pointer_cast<Schema>(it->second.ref);
    if (!value || &value->Definition() != &expected) {
      throw ProtocolError("reference " + std::to_string(refId) + " is not a " + expected.Name());
    }
  }
  *created = false;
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
                                                        const Value& previousValue, std::deque<Group>& groups) {
  const SchemaDefinition& child = *field.Child();
  std::shared_ptr<Ref> previous;
  if (const auto* r = RefIn(previousValue)) previous = *r;

  if (field.type == FieldType::Ref) {
    bool created = false;
    auto value = DecodeRecordReference(in, op, child, std::dynamic_pointer_cast<Schema>(previous), &created);
    if (created && previous && previous != value && previous->tracked_) RemoveRef(previous->RefId());
    return value;
  }

  // A map or an array: the server may hand over a new collection, which inherits the old one's
  // listeners; the old one's items are reported removed.
  const bool wantMap = field.type == FieldType::Map;
  const std::uint32_t refId = in.Index();
  std::shared_ptr<CollectionBase> value;
  bool fresh = false;
  if (const auto it = refs_.find(refId); it != refs_.end()) {
    value = std::dynamic_pointer_cast<CollectionBase>(it->second.ref);
    if (!value || value->IsMap() != wantMap || &value->ItemDefinition() != &child) {
      throw ProtocolError("reference " + std::to_string(refId) + " is not the collection of field " + field.name);
    }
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
  auto* previousCollection = dynamic_cast<CollectionBase*>(previous.get());
  if (previousCollection && previousCollection != value.get()) {
    value->CopyListenersFrom(*previousCollection);
    if (previous->tracked_) {
      RemoveRef(previous->RefId());
      Group& removed = groups.emplace_back();
      removed.ref = previous;
      removed.collection = previousCollection;
      for (auto& entry : previousCollection->Clear()) {
        if (entry.item) RemoveRef(entry.item->RefId());
        removed.items.push_back({kOpDelete, entry.wireIndex, std::move(entry.key), nullptr, std::move(entry.item)});
      }
    }
  }
  AddRef(refId, value, fresh || value != previous);
  return value;
}

void StateDecoder::DecodeRecordField(WireReader& in, std::uint8_t byte, Schema& record, Group& group) {
  const std::uint8_t op = static_cast<std::uint8_t>(byte & 0xC0);
  const std::uint8_t index = static_cast<std::uint8_t>(byte & 0x3F);
  const FieldDefinition* field = record.Definition().Field(index);
  if (!field) {
    throw ProtocolError("field " + std::to_string(index) + " is not declared in " + record.Definition().Name());
  }
  const Value previous = field->get(record);
  Value value;
  if (HasDelete(op)) {
    if (const auto* r = RefIn(previous); r && *r) RemoveRef((*r)->RefId());
    if (op != kOpDeleteAndAdd) field->set(record, Value{});
  }
  if (op != kOpDelete) {
    switch (field->type) {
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
      case FieldType::Array: {
        std::deque<Group>* groups = currentGroups_;
        value = DecodeChildReference(in, op, *field, previous, *groups);
        break;
      }
    }
    field->set(record, value);
  }
  if (!SameValue(previous, value)) group.changes.push_back({field->name, std::move(value), previous});
}

void StateDecoder::DecodeCollectionItem(WireReader& in, std::uint8_t op, CollectionBase& collection, Group& group,
                                        std::deque<Group>&) {
  if (op == kOpClear) {
    for (auto& entry : collection.Clear()) {
      if (entry.item) RemoveRef(entry.item->RefId());
      group.items.push_back({kOpDelete, entry.wireIndex, std::move(entry.key), nullptr, std::move(entry.item)});
    }
    return;
  }
  if (op != kOpAdd && op != kOpReplace && op != kOpDelete && op != kOpDeleteAndAdd) {
    throw ProtocolError("invalid collection operation " + std::to_string(op));
  }
  const std::uint32_t wireIndex = in.Index();
  std::shared_ptr<Schema> previous = collection.ItemAtWireIndex(wireIndex);
  std::string key;
  if (HasAdd(op)) {
    if (collection.IsMap()) key = in.String();
    collection.BindWireIndex(wireIndex, key);
  } else if (!collection.HasWireIndex(wireIndex)) {
    if (op == kOpDelete) return;  // nothing there to remove
    throw ProtocolError("unknown collection index " + std::to_string(wireIndex));
  }
  if (collection.IsMap() && key.empty()) key = collection.KeyText(wireIndex);

  if (HasDelete(op)) {
    if (op != kOpDeleteAndAdd) collection.DeleteAtWireIndex(wireIndex);
    if (previous) RemoveRef(previous->RefId());
  }
  if (op == kOpDelete) {
    if (previous) group.items.push_back({op, wireIndex, std::move(key), nullptr, std::move(previous)});
    return;
  }
  bool created = false;
  auto value = DecodeRecordReference(in, op, collection.ItemDefinition(), previous, &created);
  collection.SetAtWireIndex(wireIndex, value);
  if (value != previous) group.items.push_back({op, wireIndex, std::move(key), std::move(value), std::move(previous)});
}

void StateDecoder::Decode(const std::uint8_t* data, std::size_t size) {
  WireReader in(data, size);
  std::deque<Group> groups;
  currentGroups_ = &groups;
  Group* group = &groups.emplace_back();
  group->ref = root_;
  group->record = root_.get();
  try {
    while (!in.AtEnd()) {
      const std::uint8_t byte = in.Uint8();
      if (byte == kSwitchToStructure) {
        const std::uint32_t refId = in.Index();
        const auto it = refs_.find(refId);
        if (it == refs_.end() || !it->second.ref) throw ProtocolError("unknown reference id " + std::to_string(refId));
        group = &groups.emplace_back();
        group->ref = it->second.ref;
        group->record = dynamic_cast<Schema*>(group->ref.get());
        group->collection = group->record ? nullptr : dynamic_cast<CollectionBase*>(group->ref.get());
        continue;
      }
      if (group->record) {
        DecodeRecordField(in, byte, *group->record, *group);
      } else {
        DecodeCollectionItem(in, byte, *group->collection, *group, groups);
      }
    }
  } catch (...) {
    currentGroups_ = nullptr;
    deleted_.clear();
    throw;
  }
  currentGroups_ = nullptr;
  Raise(groups);
  CollectGarbage();
}

void StateDecoder::Raise(std::deque<Group>& groups) {
  for (auto& group : groups) {
    if (group.record) {
      if (group.changes.empty()) continue;
      Schema& record = *group.record;
      for (const auto& change : group.changes) {
        if (std::holds_alternative<std::monostate>(change.value)) {
          if (const auto* r = RefIn(change.previousValue)) {
            if (auto* removed = dynamic_cast<Schema*>(r->get())) removed->onRemove_.Raise();
          }
        }
        if (record.fieldListeners_.empty()) continue;
        const auto it = record.fieldListeners_.find(std::string(change.field));
        if (it != record.fieldListeners_.end()) it->second.Raise(change.value, change.previousValue);
      }
      record.onChange_.Raise(group.changes);
    } else if (group.collection) {
      CollectionBase& collection = *group.collection;
      for (const auto& item : group.items) {
        if (HasDelete(item.op) && item.previous) item.previous->onRemove_.Raise();
        if (item.op == kOpDelete) {
          collection.RaiseRemove(item.previous, item.wireIndex, item.key);
        } else if (item.op == kOpDeleteAndAdd) {
          if (item.previous) collection.RaiseRemove(item.previous, item.wireIndex, item.key);
          collection.RaiseAdd(item.value, item.wireIndex, item.key);
        } else if (item.op == kOpAdd && !item.previous) {
          collection.RaiseAdd(item.value, item.wireIndex, item.key);
        } else {
          collection.RaiseChange(item.value, item.wireIndex, item.key);
        }
      }
    }
  }
}

}  // namespace platform::room
