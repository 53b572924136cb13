#pragma once
// The match room's name, join options and every message exchanged with it, with typed payloads.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/room/message_value.h"
#include "platform/room/room_service.h"

namespace Project::Game::Scripts {

namespace room = platform::room;

inline constexpr const char* kGameRoomName = "game_room";
inline constexpr const char* kTokenOption = "token";
inline constexpr const char* kRoomIdentificationOption = "roomIdentification";

room::JoinOptions GameRoomOptions(const std::string& token, const std::string& roomIdentification);

// Joins (or creates) the match room of the chosen room kind with the GameState schema.
room::JoinHandle JoinGameRoom(room::RoomService& rooms, const std::string& token, const std::string& roomIdentification,
                              room::JoinCallback done, room::CancellationToken cancel = {});
// Takes back the seat the server holds after a dropped connection.
room::JoinHandle RejoinGameRoom(room::RoomService& rooms, const std::string& roomId, const std::string& sessionId,
                                room::JoinCallback done, room::CancellationToken cancel = {});

namespace message {
// Client to server.
inline constexpr const char* kReady = "ready";
inline constexpr const char* kUpdatePoints = "updatePoints";
inline constexpr const char* kNext = "next";
inline constexpr const char* kClear = "clear";
inline constexpr const char* kSkip = "skip";
// Server to client.
inline constexpr const char* kJoinGameFee = "join_game_fee";
inline constexpr const char* kSetUsersInfo = "set_users_info";
inline constexpr const char* kTest = "test";
inline constexpr const char* kReward = "reward";
inline constexpr const char* kUpdateUserPen = "update_user_pen";
}  // namespace message

// The recogniser's input image: 32 × 32 values, row by row from the top.
inline constexpr std::size_t kRecognitionImageSize = 32 * 32;

room::MessageValue UpdatePointsPayload(bool isNewLine, float x, float y);
// Throws std::invalid_argument unless `image` holds kRecognitionImageSize values.
room::MessageValue NextPayload(std::int32_t word, std::int32_t currentPaint, const std::vector<float>& image);

void SendReady(room::JoinedRoom& room);
void SendUpdatePoints(room::JoinedRoom& room, bool isNewLine, float x, float y);
void SendNext(room::JoinedRoom& room, std::int32_t word, std::int32_t currentPaint, const std::vector<float>& image);
void SendClear(room::JoinedRoom& room);
void SendSkip(room::JoinedRoom& room);

// A record in a message (an account or reward record): its fields by key, for the back-end
// record readers (ToJson gives their JSON form).
using MessageRecord = room::MessageValue;

// "set_users_info": user id (decimal text) → account record.
using UsersInfo = std::map<std::string, MessageRecord>;
// "reward": (session id, reward record) in finishing order, winner first.
using Rewards = std::vector<std::pair<std::string, MessageRecord>>;

// Payload readers; a payload of the wrong shape gives std::nullopt (and is logged by callers).
std::optional<std::int32_t> ReadInteger(const room::MessageValue& payload);
std::optional<UsersInfo> ReadUsersInfo(const room::MessageValue& payload);
std::optional<Rewards> ReadRewards(const room::MessageValue& payload);

// Listeners with typed payloads. A payload of the wrong shape goes to `malformed` (if given)
// with the message type and the payload's JSON text.
using MalformedListener = std::function<void(const std::string& type, const std::string& json)>;
room::ListenerId OnJoinGameFee(room::JoinedRoom& room, std::function<void(std::int32_t coins)> listener,
                               MalformedListener malformed = {});
room::ListenerId OnSetUsersInfo(room::JoinedRoom& room, std::function<void(const UsersInfo&)> listener,
                                MalformedListener malformed = {});
room::ListenerId OnTest(room::JoinedRoom& room, std::function<void(std::int32_t)> listener,
                        MalformedListener malformed = {});
room::ListenerId OnReward(room::JoinedRoom& room, std::function<void(const Rewards&)> listener,
                          MalformedListener malformed = {});
room::ListenerId OnUpdateUserPen(room::JoinedRoom& room, std::function<void(std::int32_t charge)> listener,
                                 MalformedListener malformed = {});

}  // namespace Project::Game::Scripts
