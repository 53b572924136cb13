// Feeds arbitrary bytes as a message from the room server: framing, MessagePack payloads and
// the typed readers of the match messages.
#include <cstdint>

#include "match/RoomMessages.h"
#include "platform/room/errors.h"
#include "platform/room/protocol.h"

namespace {
volatile std::size_t sink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Project::Game::Scripts;
  try {
    const auto message = platform::room::parse_server_message(data, size);
    std::size_t seen = message.payload.to_json().size();
    if (const auto users = ReadUsersInfo(message.payload)) seen += users->size();
    if (const auto rewards = ReadRewards(message.payload)) seen += rewards->size();
    if (const auto number = ReadInteger(message.payload)) seen += static_cast<std::size_t>(*number);
    // What decodes must encode again.
    seen += platform::room::encode_room_data(message.type.empty() ? "t" : message.type, message.payload).size();
    sink = seen;
  } catch (const platform::room::ProtocolError&) {
  }
  return 0;
}
