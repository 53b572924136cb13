/*
 * Translates between the match's typed values and the room's generic message values. Outgoing
 * calls build a payload, where one is needed, and send it under its message name. Incoming
 * payloads pass through a reader that accepts the whole message or none of it, and Typed then
 * calls either the listener or the malformed handler. The readers and payload builders touch no
 * room, so they can be used on their own.
 */
#include "match/RoomMessages.h"

#include <limits>
#include <stdexcept>

#include "match/GameState.h"

namespace Project::Game::Scripts {

using room::MessageValue;

room::JoinOptions GameRoomOptions(const std::string& token, const std::string& roomIdentification) {
  return {{kTokenOption, token}, {kRoomIdentificationOption, roomIdentification}};
}

room::JoinHandle JoinGameRoom(room::RoomService& rooms, const std::string& token, const std::string& roomIdentification,
                              room::JoinCallback done, room::CancellationToken cancel) {
  return rooms.join_or_create<GameState>(kGameRoomName, GameRoomOptions(token, roomIdentification), std::move(done),
                                         std::move(cancel));
}

// The seat is found by room id and session id; unlike a first join, neither the token nor the room
// kind is sent. The schema type must be the one used in JoinGameRoom, as it is the same room state
// that comes back.
room::JoinHandle RejoinGameRoom(room::RoomService& rooms, const std::string& roomId, const std::string& sessionId,
                                room::JoinCallback done, room::CancellationToken cancel) {
  return rooms.reconnect<GameState>(roomId, sessionId, std::move(done), std::move(cancel));
}

// A single point travels as two one-element arrays: a new line at (0.5, 2) becomes isNewLine true,
// xLines [0.5], yLines [2]. The same index in both arrays makes one point.
MessageValue UpdatePointsPayload(bool isNewLine, float x, float y) {
  return MessageValue::object({{"isNewLine", MessageValue::boolean(isNewLine)},
                               {"xLines", MessageValue::array({MessageValue::float32(x)})},
                               {"yLines", MessageValue::array({MessageValue::float32(y)})}});
}

MessageValue NextPayload(std::int32_t word, std::int32_t currentPaint, const std::vector<float>& image) {
  // Checked before anything is built, so a SendNext with a wrong image throws without sending.
  if (image.size() != kRecognitionImageSize) {
    throw std::invalid_argument("the recognition image holds " + std::to_string(image.size()) + " values, not 1024");
  }
  MessageValue::ArrayItems values;
  values.reserve(image.size());
  for (const float v : image) values.push_back(MessageValue::float32(v));
  return MessageValue::object({{"word", MessageValue::integer(word)},
                               {"currentPaint", MessageValue::integer(currentPaint)},
                               {"image", MessageValue::array(std::move(values))}});
}

void SendReady(room::JoinedRoom& room) { room.send(message::kReady); }
void SendUpdatePoints(room::JoinedRoom& room, bool isNewLine, float x, float y) {
  room.send(message::kUpdatePoints, UpdatePointsPayload(isNewLine, x, y));
}
void SendNext(room::JoinedRoom& room, std::int32_t word, std::int32_t currentPaint, const std::vector<float>& image) {
  room.send(message::kNext, NextPayload(word, currentPaint, image));
}
void SendClear(room::JoinedRoom& room) { room.send(message::kClear); }
void SendSkip(room::JoinedRoom& room) { room.send(message::kSkip); }

// Takes a number by its value: 3.0 gives 3, while 3.5 and NaN give nothing because they differ
// from their integer form.
std::optional<std::int32_t> ReadInteger(const MessageValue& payload) {
  if (!payload.is_number()) return std::nullopt;
  const double value = payload.as_double();
  // The range test has to come before the narrowing cast: 3000000000 is whole but does not fit 32
  // bits, and the cast would change its value.
  if (value != static_cast<double>(payload.as_int()) || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(payload.as_int());
}

// One bad key or record rejects the whole message, so a listener gets no partial user list. An
// empty map is valid and gives an empty result.
std::optional<UsersInfo> ReadUsersInfo(const MessageValue& payload) {
  if (!payload.is_map()) return std::nullopt;
  UsersInfo users;
  for (const auto& [key, record] : payload.entries()) {
    std::string id;
    if (key.is_string()) {
      id = key.as_string();
    } else if (key.get_kind() == MessageValue::Kind::Integer) {
      // Integer and text keys end up in the same form, so 42 and "42" name the same user; if both
      // occur, the later record replaces the earlier one.
      id = std::to_string(key.as_int());
    } else {
      return std::nullopt;
    }
    if (!record.is_map()) return std::nullopt;
    users[id] = record;
  }
  return users;
}

// Each array entry must be a map with exactly one key: [{"a": r1}, {"b": r2}] becomes (a, r1), (b,
// r2). The vector keeps the array's order, which carries the finishing order and which a map
// sorted by key would lose.
std::optional<Rewards> ReadRewards(const MessageValue& payload) {
  if (!payload.is_array()) return std::nullopt;
  Rewards rewards;
  for (const auto& entry : payload.items()) {
    // The size test also guards front() below, which must not be called on an empty list of
    // entries.
    if (!entry.is_map() || entry.entries().size() != 1) return std::nullopt;
    const auto& [key, record] = entry.entries().front();
    if (!key.is_string() || !record.is_map()) return std::nullopt;
    rewards.emplace_back(key.as_string(), record);
  }
  return rewards;
}

namespace {

// Shared registration behind the On... functions: the reader decides whether the listener runs,
// and a rejected payload is dropped silently when no malformed handler was given. The handler
// keeps `type` as a bare pointer, so it must point to text that outlives the registration, as the
// message constants do.
template <class T>
room::ListenerId Typed(room::JoinedRoom& room, const char* type, std::optional<T> (*read)(const MessageValue&),
                       std::function<void(const T&)> listener, MalformedListener malformed) {
  return room.on_message(type, [type, read, listener = std::move(listener), malformed = std::move(malformed)](
                                  const MessageValue& payload) {
    if (auto value = read(payload)) {
      listener(*value);
    } else if (malformed) {
      malformed(type, payload.to_json());
    }
  });
}

}  // namespace

room::ListenerId OnJoinGameFee(room::JoinedRoom& room, std::function<void(std::int32_t)> listener,
                               MalformedListener malformed) {
  // The lambda adapts a listener taking the integer by value to the reference form Typed expects.
  // T is written out because it cannot be deduced from a lambda.
  return Typed<std::int32_t>(room, message::kJoinGameFee, &ReadInteger,
                             [l = std::move(listener)](const std::int32_t& v) { l(v); }, std::move(malformed));
}
room::ListenerId OnSetUsersInfo(room::JoinedRoom& room, std::function<void(const UsersInfo&)> listener,
                                MalformedListener malformed) {
  return Typed<UsersInfo>(room, message::kSetUsersInfo, &ReadUsersInfo, std::move(listener), std::move(malformed));
}
room::ListenerId OnTest(room::JoinedRoom& room, std::function<void(std::int32_t)> listener,
                        MalformedListener malformed) {
  return Typed<std::int32_t>(room, message::kTest, &ReadInteger,
                             [l = std::move(listener)](const std::int32_t& v) { l(v); }, std::move(malformed));
}
room::ListenerId OnReward(room::JoinedRoom& room, std::function<void(const Rewards&)> listener,
                          MalformedListener malformed) {
  return Typed<Rewards>(room, message::kReward, &ReadRewards, std::move(listener), std::move(malformed));
}
room::ListenerId OnUpdateUserPen(room::JoinedRoom& room, std::function<void(std::int32_t)> listener,
                                 MalformedListener malformed) {
  return Typed<std::int32_t>(room, message::kUpdateUserPen, &ReadInteger,
                             [l = std::move(listener)](const std::int32_t& v) { l(v); }, std::move(malformed));
}

}  // namespace Project::Game::Scripts
