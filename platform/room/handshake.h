#pragma once
// Checks the server's description of its state types (sent when a client joins) against the
// records this client declares.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/room/schema.h"

namespace platform::room {

// Returns the server's type id of every declared record type reachable from `root`. Throws
// SchemaMismatchError when a field's index, name, type name or child type differs, and
// ProtocolError when the description itself is malformed.
std::unordered_map<std::uint32_t, const SchemaDefinition*> check_handshake(const std::uint8_t* data, std::size_t size,
                                                                           const SchemaDefinition& root);

}  // namespace platform::room
