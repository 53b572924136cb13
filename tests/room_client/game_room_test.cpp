// The match code that joins the game room and reads its messages, driven by an in-test room
// service: the callers are the game's own, only the server side is scripted.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "match/GameState.h"
#include "match/RoomMessages.h"
#include "platform/room/room_service.h"
#include "tests/support/held_room.h"

namespace {

using namespace Project::Game::Scripts;
using platform::room::CancellationSource;
using platform::room::CancellationToken;
using platform::room::JoinCallback;
using platform::room::JoinCompletion;
using platform::room::JoinedRoom;
using platform::room::JoinHandle;
using platform::room::JoinOptions;
using platform::room::JoinResult;
using platform::room::ListenerId;
using platform::room::MessageValue;
using platform::room::Schema;
using platform::room::SchemaDefinition;
using base::Signal;
using test_support::HeldRoom;
using test_support::HeldRoomService;

TEST(GameRoom, JoinsAskForTheMatchRoomWithTheGameStateAndHandBackTheRoom) {
  struct Case {
    const char* what;
    // Each case starts its join through this one signature, so the loop below can check a first
    // join and a rejoin with the same steps.
    std::function<JoinHandle(HeldRoomService&, JoinCallback, CancellationToken)> start;
    const char* operation;
    const char* target;
    // Compared whole with the request's options, so an option that is missing, extra or
    // differently typed fails the case.
    JoinOptions options;
  };
  const std::vector<Case> cases = {
      {"first join",
       [](HeldRoomService& rooms, JoinCallback done, CancellationToken cancel) {
         return JoinGameRoom(rooms, "token-7", "kind-3", std::move(done), std::move(cancel));
       },
       "join_or_create", "game_room",
       {{"token", std::string("token-7")}, {"roomIdentification", std::string("kind-3")}}},
      {"rejoin after a drop",
       [](HeldRoomService& rooms, JoinCallback done, CancellationToken cancel) {
         return RejoinGameRoom(rooms, "room-9", "session-4", std::move(done), std::move(cancel));
       },
       "reconnect", "room-9", {{"sessionId", std::string("session-4")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeldRoomService rooms;
    CancellationSource cancel;
    std::shared_ptr<JoinedRoom> joined;
    // The callback only fills the local variable; the returned handle is a second way to the same
    // result, and both are checked below.
    JoinHandle handle = c.start(rooms, [&](const JoinResult& r) { joined = r.get_room(); }, cancel.token());
    ASSERT_EQ(rooms.requests.size(), 1u);
    const auto& request = rooms.requests[0];
    EXPECT_EQ(request.operation, c.operation);
    EXPECT_EQ(request.target, c.target);
    EXPECT_EQ(request.options, c.options);
    // Addresses are compared, so the request must carry the very definition object that
    // GameState::declared() refers to, not an equal copy.
    EXPECT_EQ(request.state, &GameState::declared());
    // The caller's cancellation reaches the service.
    EXPECT_FALSE(request.cancel.is_cancelled());
    cancel.cancel();
    EXPECT_TRUE(request.cancel.is_cancelled());

    // Cancelling has only been passed on at this point. The held request stays open until its
    // completion is finished by hand, which shows that the handle does not report an early end.
    EXPECT_FALSE(handle.done());
    auto room = std::make_shared<HeldRoom>("session-4", "room-9");
    // Nothing is pumped here, so the callback must run inside finish() for the next checks to
    // hold.
    request.completion->finish(JoinResult(room));
    EXPECT_TRUE(handle.done());
    EXPECT_EQ(joined, room);
    EXPECT_EQ(handle.result().get_room(), room);
    ASSERT_NE(joined->state<GameState>(), nullptr);
  }
}

TEST(GameRoom, TypedListenersGetWellFormedPayloadsAndReportTheOthers) {
  HeldRoom room("session-1", "room-1");
  std::vector<std::string> heard;
  // Writes refused payloads into the same list as accepted ones, so each case can tell the two
  // outcomes apart by one string.
  auto malformed = [&](const std::string& type, const std::string& json) {
    heard.push_back("malformed " + type + " " + json);
  };
  OnJoinGameFee(room, [&](std::int32_t coins) { heard.push_back("fee " + std::to_string(coins)); }, malformed);
  OnUpdateUserPen(room, [&](std::int32_t charge) { heard.push_back("pen " + std::to_string(charge)); }, malformed);
  OnTest(room, [&](std::int32_t value) { heard.push_back("test " + std::to_string(value)); });  // no reporter
  OnSetUsersInfo(room, [&](const UsersInfo& users) {
    std::string ids;
    // find() is dereferenced without a null check, so each record delivered to this listener needs
    // a "coin" entry. The trailing space after each user is part of the expected text.
    for (const auto& [id, record] : users) ids += id + "=" + std::to_string(record.find("coin")->as_int()) + " ";
    heard.push_back("users " + ids);
  }, malformed);
  OnReward(room, [&](const Rewards& rewards) {
    std::string order;
    // Joins the sessions in the order the listener receives them. The case below sends b before a
    // and expects "b a ", so sorting by session would fail.
    for (const auto& [session, record] : rewards) order += session + " ";
    heard.push_back("reward " + order);
  }, malformed);

  const auto record = MessageValue::object({{"coin", MessageValue::integer(5)}});
  struct Case {
    const char* type;
    MessageValue payload;
    std::string expected;  // what the listeners heard; empty for nothing
  };
  // Whole doubles count as integers: 9.0 is heard as 9, while 2.5 goes to the reporter. A numeric
  // string is not converted, and the containers are not interchangeable: users come as an object,
  // rewards as an array.
  const std::vector<Case> cases = {
      {message::kJoinGameFee, MessageValue::integer(25), "fee 25"},
      {message::kJoinGameFee, MessageValue::string("25"), R"(malformed join_game_fee "25")"},
      {message::kUpdateUserPen, MessageValue::float64(9.0), "pen 9"},
      {message::kUpdateUserPen, MessageValue::float64(2.5), "malformed update_user_pen 2.5"},
      {message::kTest, MessageValue::integer(42), "test 42"},
      {message::kTest, MessageValue::boolean(true), ""},  // dropped: that listener has no reporter
      {message::kSetUsersInfo, MessageValue::object({{"7", record}, {"8", record}}), "users 7=5 8=5 "},
      {message::kSetUsersInfo, MessageValue::array({}), "malformed set_users_info []"},
      {message::kReward,
       MessageValue::array({MessageValue::object({{"b", record}}), MessageValue::object({{"a", record}})}),
       "reward b a "},
      {message::kReward, MessageValue::object({{"a", record}}), R"(malformed reward {"a":{"coin":5}})"},
  };
  for (const auto& c : cases) {
    // The listeners stay registered on the one room for the whole table, so what they heard has to
    // be emptied before each delivery.
    heard.clear();
    room.Deliver(c.type, c.payload);
    // The whole list is compared, so a payload that is both delivered and reported, or heard by a
    // listener of another type, fails too.
    EXPECT_EQ(heard, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
        << c.type << " " << c.payload.to_json();
  }
}

}  // namespace
