#pragma once
// Applies the server's encoded full states and patches to a tree of declared records, then
// raises the change notifications of everything the bytes changed.

#include <cstddef>
#include <cstdint>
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
  std::size_t TrackedReferences() const { return tracked_; }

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
  // The changes of one reference, as ranges of changes_ and items_ (a group's entries are
  // appended without interruption).
  // The decoder's table keeps every reference alive until its garbage is collected, after the
  // notifications.
  struct Group {
    Schema* record = nullptr;
    CollectionBase* collection = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
  };

  Group& OpenGroup(Ref& ref);
  void DecodeRecordField(WireReader& in, std::uint8_t byte, Schema& record, std::size_t group);
  void DecodeCollectionItem(WireReader& in, std::uint8_t op, CollectionBase& collection, std::size_t group);
  std::shared_ptr<Ref> DecodeChildReference(WireReader& in, std::uint8_t op, const FieldDefinition& field,
                                            const Value& previous);
  std::shared_ptr<Schema> DecodeRecordReference(WireReader& in, std::uint8_t op, const SchemaDefinition& expected,
                                                const std::shared_ptr<Schema>& previous, bool* created);
  void CheckTypeId(WireReader& in, const SchemaDefinition& expected);
  Tracked* Find(std::uint32_t refId);
  void AddRef(std::uint32_t refId, std::shared_ptr<Ref> ref, bool incrementCount);
  void RemoveRef(std::uint32_t refId);
  void Forget(std::uint32_t refId);
  void CollectGarbage();
  void Raise();
  void ClearPending();

  // Reference ids are handed out densely from 0 by the server; ids past kDenseIds (only seen
  // from a hostile peer or a very long room) go to the sparse table.
  static constexpr std::uint32_t kDenseIds = 1u << 20;
  std::shared_ptr<Schema> root_;
  std::vector<Tracked> dense_;
  std::unordered_map<std::uint32_t, Tracked> sparse_;
  std::size_t tracked_ = 0;
  std::vector<std::uint32_t> deleted_;
  std::unordered_map<std::uint32_t, const SchemaDefinition*> typeIds_;
  // Kept between patches so that their storage is reused.
  std::vector<Group> groups_;
  std::vector<DataChange> changes_;
  std::vector<ItemChange> items_;
  std::vector<DataChange> listenerChanges_;
};

}  // namespace platform::room
