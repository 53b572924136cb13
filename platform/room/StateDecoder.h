#pragma once
// Applies the server's encoded full states and patches to a tree of declared records, then
// raises the change notifications of everything the bytes changed.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/room/Schema.h"

namespace platform::room {

class WireReader;

class StateDecoder {
 public:
  explicit StateDecoder(std::shared_ptr<Schema> root);

  // The server's type ids of the declared record types (from the handshake). Patches may name a
  // record's type by id; without this table such patches are refused.
  void SetTypeIds(std::unordered_map<std::uint32_t, const SchemaDefinition*> typeIds) {
    typeIds_ = std::move(typeIds);
  }

  // Decodes one full state or patch. Malformed bytes throw ProtocolError and raise nothing;
  // the state may then hold part of the patch and should be dropped with its connection.
  void Decode(const std::uint8_t* data, std::size_t size);

  const std::shared_ptr<Schema>& Root() const { return root_; }
  std::size_t TrackedReferences() const { return refs_.size(); }

  // Upper bound on live references, far above any real match, against hostile patches.
  static constexpr std::size_t kMaxReferences = 1u << 20;

 private:
  struct Tracked {
    std::shared_ptr<Ref> ref;
    int count = 0;
  };
  struct ItemChange {
    std::uint8_t op;
    std::uint32_t wireIndex;
    std::string key;
    std::shared_ptr<Schema> value;
    std::shared_ptr<Schema> previous;
  };
  struct Group {
    std::shared_ptr<Ref> ref;
    Schema* record = nullptr;
    CollectionBase* collection = nullptr;
    std::vector<DataChange> changes;
    std::vector<ItemChange> items;
  };

  void DecodeRecordField(WireReader& in, std::uint8_t byte, Schema& record, Group& group);
  void DecodeCollectionItem(WireReader& in, std::uint8_t byte, CollectionBase& collection, Group& group,
                            std::deque<Group>& groups);
  std::shared_ptr<Ref> DecodeChildReference(WireReader& in, std::uint8_t op, const FieldDefinition& field,
                                            const Value& previous, std::deque<Group>& groups);
  std::shared_ptr<Schema> DecodeRecordReference(WireReader& in, std::uint8_t op, const SchemaDefinition& expected,
                                                const std::shared_ptr<Schema>& previous, bool* created);
  void CheckTypeId(WireReader& in, const SchemaDefinition& expected);
  void AddRef(std::uint32_t refId, std::shared_ptr<Ref> ref, bool incrementCount);
  void RemoveRef(std::uint32_t refId);
  void CollectGarbage();
  void Raise(std::deque<Group>& groups);

  std::shared_ptr<Schema> root_;
  std::unordered_map<std::uint32_t, Tracked> refs_;
  std::vector<std::uint32_t> deleted_;
  std::unordered_map<std::uint32_t, const SchemaDefinition*> typeIds_;
  std::deque<Group>* currentGroups_ = nullptr;
};

}  // namespace platform::room
