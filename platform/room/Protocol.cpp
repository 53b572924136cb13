/*
 * Turns frames from the room server into ServerMessage values and builds the frames sent back. The
 * first byte selects the layout of the rest, and an empty frame or an unknown code throws
 * ProtocolError. State bytes are not decoded here: the message points into the caller's buffer, so
 * it must be used while that buffer lives.
 */
#include "platform/room/Protocol.h"

#include <cmath>

#include "platform/room/Errors.h"
#include "platform/room/WireReader.h"

namespace platform::room {

ServerMessage ParseServerMessage(const std::uint8_t* data, std::size_t size) {
  if (size == 0) throw ProtocolError("empty room message");
  WireReader in(data, size);
  ServerMessage message;
  const std::uint8_t code = in.Uint8();
  switch (code) {
    case static_cast<std::uint8_t>(MessageCode::JoinRoom): {
      message.code = MessageCode::JoinRoom;
      const std::uint8_t length = in.Uint8();
      // The start of the name is kept before Skip moves past it. With a length of 6, the
      // serializer is the six bytes after the length byte, and the rest is the state description.
      const std::uint8_t* start = in.Current();
      in.Skip(length);
      message.serializer.assign(reinterpret_cast<const char*>(start), length);
      message.bytes = in.Current();
      message.size = in.Remaining();
      return message;
    }
    case static_cast<std::uint8_t>(MessageCode::Error): {
      message.code = MessageCode::Error;
      const double errorCode = in.Number();
      // Converting a double outside the range of int is undefined, so NaN, infinities and values
      // of 2e9 or more in size become 0.
      message.errorCode = std::isfinite(errorCode) && std::fabs(errorCode) < 2e9 ? static_cast<int>(errorCode) : 0;
      if (!in.AtEnd()) message.errorMessage = in.String();
      return message;
    }
    case static_cast<std::uint8_t>(MessageCode::LeaveRoom):
      message.code = MessageCode::LeaveRoom;
      return message;
    case static_cast<std::uint8_t>(MessageCode::RoomData): {
      message.code = MessageCode::RoomData;
      if (in.NextIsString()) {
        message.type = in.String();
      } else {
        const double number = in.Number();
        // A whole number is turned into text, so type 7 reaches the listeners of "7". The bound of
        // 9e15 lies below 2^53, up to which doubles hold whole numbers exactly.
        if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9e15) {
          throw ProtocolError("invalid room message type");
        }
        message.type = std::to_string(static_cast<long long>(number));
      }
      if (!in.AtEnd()) message.payload = DecodeMessagePack(in.Current(), in.Remaining());
      return message;
    }
    case static_cast<std::uint8_t>(MessageCode::RoomState):
    case static_cast<std::uint8_t>(MessageCode::RoomStatePatch):
      message.code = static_cast<MessageCode>(code);
      message.bytes = in.Current();
      message.size = in.Remaining();
      return message;
    case static_cast<std::uint8_t>(MessageCode::RoomDataSchema):
      throw ProtocolError("schema-encoded room messages are not supported by this client");
    default:
      throw ProtocolError("unknown room message code " + std::to_string(code));
  }
}

std::vector<std::uint8_t> EncodeJoinAcknowledgement() { return {static_cast<std::uint8_t>(MessageCode::JoinRoom)}; }

std::vector<std::uint8_t> EncodeLeaveRequest() { return {static_cast<std::uint8_t>(MessageCode::LeaveRoom)}; }

std::vector<std::uint8_t> EncodeRoomData(std::string_view type, const MessageValue& payload) {
  if (type.empty()) throw std::invalid_argument("a room message needs a type");
  std::vector<std::uint8_t> out;
  out.reserve(type.size() + 16);
  out.push_back(static_cast<std::uint8_t>(MessageCode::RoomData));
  // The type is written as the server reads it: a MessagePack string.
  AppendMessagePack(MessageValue::String(std::string(type)), out);
  // A nil payload adds no bytes at all; the parser likewise accepts a message that ends after its
  // type.
  if (!payload.IsNil()) AppendMessagePack(payload, out);
  return out;
}

}  // namespace platform::room
