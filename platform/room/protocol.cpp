/*
 * Turns one received WebSocket message into a ServerMessage and builds the frames the client sends
 * back. The leading code byte selects how the rest is read. Handshake and state bytes are not
 * copied but left as a pointer and size into the caller's buffer, so they must be used before that
 * buffer goes away.
 */
#include "platform/room/protocol.h"

#include <cmath>

#include "platform/room/errors.h"
#include "platform/room/wire_reader.h"

namespace platform::room {

ServerMessage parse_server_message(const std::uint8_t* data, std::size_t size) {
  if (size == 0) throw ProtocolError("empty room message");
  WireReader in(data, size);
  ServerMessage message;
  const std::uint8_t code = in.uint8();
  switch (code) {
    case static_cast<std::uint8_t>(MessageCode::JoinRoom): {
      message.code = MessageCode::JoinRoom;
      // In a frame of 10, 6 and then "schema", the serializer is those six characters and the
      // handshake begins at offset 8.
      const std::uint8_t length = in.uint8();
      const std::uint8_t* start = in.current();
      in.skip(length);
      message.serializer.assign(reinterpret_cast<const char*>(start), length);
      message.bytes = in.current();
      message.size = in.remaining();
      return message;
    }
    case static_cast<std::uint8_t>(MessageCode::Error): {
      message.code = MessageCode::Error;
      const double error_code = in.number();
      // A NaN, infinite or huge code becomes 0, because casting it to int would be undefined;
      // 4212.7 becomes 4212.
      message.error_code = std::isfinite(error_code) && std::fabs(error_code) < 2e9 ? static_cast<int>(error_code) : 0;
      if (!in.at_end()) message.error_message = in.string();
      return message;
    }
    case static_cast<std::uint8_t>(MessageCode::LeaveRoom):
      message.code = MessageCode::LeaveRoom;
      return message;
    case static_cast<std::uint8_t>(MessageCode::RoomData): {
      message.code = MessageCode::RoomData;
      if (in.next_is_string()) {
        message.type = in.string();
      } else {
        const double number = in.number();
        // Numeric types become decimal text, so 5 is listened for as "5" while 5.5 is refused. Up
        // to 9e15 a double still holds each whole number exactly.
        if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9e15) {
          throw ProtocolError("invalid room message type");
        }
        message.type = std::to_string(static_cast<long long>(number));
      }
      // Without a body the payload stays nil; otherwise one value must fill the rest of the frame.
      if (!in.at_end()) message.payload = decode_message_pack(in.current(), in.remaining());
      return message;
    }
    case static_cast<std::uint8_t>(MessageCode::RoomState):
    case static_cast<std::uint8_t>(MessageCode::RoomStatePatch):
      message.code = static_cast<MessageCode>(code);
      message.bytes = in.current();
      message.size = in.remaining();
      return message;
    case static_cast<std::uint8_t>(MessageCode::RoomDataSchema):
      throw ProtocolError("schema-encoded room messages are not supported by this client");
    default:
      throw ProtocolError("unknown room message code " + std::to_string(code));
  }
}

std::vector<std::uint8_t> encode_join_acknowledgement() { return {static_cast<std::uint8_t>(MessageCode::JoinRoom)}; }

std::vector<std::uint8_t> encode_leave_request() { return {static_cast<std::uint8_t>(MessageCode::LeaveRoom)}; }

std::vector<std::uint8_t> encode_room_data(std::string_view type, const MessageValue& payload) {
  if (type.empty()) throw std::invalid_argument("a room message needs a type");
  std::vector<std::uint8_t> out;
  out.reserve(type.size() + 16);
  out.push_back(static_cast<std::uint8_t>(MessageCode::RoomData));
  // The type is written as the server reads it: a MessagePack string.
  append_message_pack(MessageValue::string(std::string(type)), out);
  // Nil is left out rather than encoded, and the parser above likewise reads a missing body as
  // nil.
  if (!payload.is_nil()) append_message_pack(payload, out);
  return out;
}

}  // namespace platform::room
