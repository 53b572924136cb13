#pragma once
// Applies the server's encoded full states and patches to a tree of declared records, then
// raises the change notifications of everything the bytes changed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/room/schema.h"

namespace platform::room {

class WireReader;

class StateDecoder {
 public:
  explicit StateDecoder(std::shared_ptr<Schema> root);

  // The server's type ids of the declared record types (from the handshake). Patches may name a
  // record's type by id; without this table such patches are refused.
  void set_type_ids(std::unordered_map<std::uint32_t, const SchemaDefinition*> type_ids) {
    type_ids_ = std::move(type_ids);
  }

  // Decodes one full state or patch. Malformed bytes throw ProtocolError and raise nothing;
  // the state may then hold part of the patch and should be dropped with its connection.
  void decode(const std::uint8_t* data, std::size_t size);

  const std::shared_ptr<Schema>& root() const { return root_; }
  std::size_t tracked_references() const { return tracked_; }

  // Upper bound on live references, far above any real match, against hostile patches.
  static constexpr std::size_t kMaxReferences = 1u << 20;

 private:
  struct Tracked {
    std::shared_ptr<Ref> ref;
    int count = 0;
  };
  struct ItemChange {
    std::uint8_t op;
    std::uint32_t wire_index;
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

  Group& open_group(Ref& ref);
  void decode_record_field(WireReader& in, std::uint8_t byte, Schema& record, std::size_t group);
  void decode_collection_item(WireReader& in, std::uint8_t op, CollectionBase& collection, std::size_t group);
  std::shared_ptr<Ref> decode_child_reference(WireReader& in, std::uint8_t op, const FieldDefinition& field,
                                              const Value& previous);
  std::shared_ptr<Schema> decode_record_reference(WireReader& in, std::uint8_t op, const SchemaDefinition& expected,
                                                  const std::shared_ptr<Schema>& previous, bool* created);
  void check_type_id(WireReader& in, const SchemaDefinition& expected);
  Tracked* find(std::uint32_t ref_id);
  void add_ref(std::uint32_t ref_id, std::shared_ptr<Ref> ref, bool increment_count);
  void remove_ref(std::uint32_t ref_id);
  void forget(std::uint32_t ref_id);
  void collect_garbage();
  void raise();
  void clear_pending();

  // Reference ids are handed out densely from 0 by the server; ids past kDenseIds (only seen
  // from a hostile peer or a very long room) go to the sparse table.
  static constexpr std::uint32_t kDenseIds = 1u << 20;
  std::shared_ptr<Schema> root_;
  std::vector<Tracked> dense_;
  std::unordered_map<std::uint32_t, Tracked> sparse_;
  std::size_t tracked_ = 0;
  std::vector<std::uint32_t> deleted_;
  std::unordered_map<std::uint32_t, const SchemaDefinition*> type_ids_;
  // Kept between patches so that their storage is reused.
  std::vector<Group> groups_;
  std::vector<DataChange> changes_;
  std::vector<ItemChange> items_;
  std::vector<DataChange> listener_changes_;
};

}  // namespace platform::room
