#pragma once
// The room server's framing: one code byte per WebSocket message, then its body.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/room/message_value.h"

namespace platform::room {

enum class MessageCode : std::uint8_t {
  JoinRoom = 10,
  Error = 11,
  LeaveRoom = 12,
  RoomData = 13,
  RoomState = 14,
  RoomStatePatch = 15,
  RoomDataSchema = 16,
};

namespace close_code {
constexpr int kNormal = 1000;    // the server closes so after a consented leave
constexpr int kNoStatus = 1005;  // a close frame without a code
constexpr int kAbnormal = 1006;  // the connection broke without a close frame
constexpr int kConsented = 4000;
constexpr int kWithError = 4002;  // the server closes so after refusing a join; also ours on bad input
}  // namespace close_code

// A decoded server message. Only the members of its code are filled.
struct ServerMessage {
  MessageCode code = MessageCode::JoinRoom;
  // JoinRoom
  std::string serializer;
  // JoinRoom (handshake), RoomState and RoomStatePatch (encoded state)
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  // Error
  int error_code = 0;
  std::string error_message;
  // RoomData
  std::string type;
  MessageValue payload;
};

// Throws ProtocolError on an empty, truncated or unknown message. The byte ranges point into
// `data`.
ServerMessage parse_server_message(const std::uint8_t* data, std::size_t size);

std::vector<std::uint8_t> encode_join_acknowledgement();
std::vector<std::uint8_t> encode_leave_request();
// A typed message; `payload` nil sends none.
std::vector<std::uint8_t> encode_room_data(std::string_view type, const MessageValue& payload);

}  // namespace platform::room
