// The room client against the real room framework (tests/fixtures/colyseus-room).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "match/GameState.h"
#include "match/RoomMessages.h"
#include "platform/net/http_client.h"
#include "platform/net/io_pump.h"
#include "platform/room/client.h"
#include "platform/room/errors.h"
#include "tests/room_client/fixture_server.h"

namespace {

using namespace std::chrono_literals;
using namespace Project::Game::Scripts;
using platform::room::CancellationSource;
using platform::room::Client;
using platform::room::DataChange;
using platform::room::JoinHandle;
using platform::room::JoinResult;
using platform::room::MessageValue;
using platform::room::JoinedRoom;
using platform::room::value_as;

// Googletest builds a new fixture object for each test, so every test gets its own server, loop
// and client, and nothing carries over between tests. The tests start a join through client_, then
// turn loop_ with PollUntil or PollFor while their callbacks fill local variables, and check those
// variables afterwards.
class RoomInterop : public ::testing::Test {
 protected:
  // Turns the loop in 5 ms slices until done() holds. The condition is tested before the deadline,
  // so one that already holds returns at once without running the loop, and one met during the
  // last slice still counts even if the limit has just passed. On false the caller decides whether
  // to stop, which is why most calls sit inside ASSERT_TRUE.
  bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 8000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loop_.run_for(5ms);
    }
    return true;
  }
  // Runs the loop for the whole span with no condition to end it early. Use it to show that
  // something does not happen, where there is no event to wait for.
  void PollFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) loop_.run_for(5ms);
  }

  // A join that never finishes is reported with EXPECT, which does not end the test, and is turned
  // into a result holding a null error so that there is still something to return.
  JoinResult Await(JoinHandle handle) {
    EXPECT_TRUE(PollUntil([&] { return handle.done(); })) << "join did not finish";
    return handle.done() ? handle.result() : JoinResult(std::exception_ptr());
  }

  // A failed join is recorded with EXPECT, so the test goes on. Callers therefore check the
  // returned pointer before they use it. The token decides the player: "token-1" shows up as
  // player-100 and "token-2" as player-101, both in "room-a".
  std::shared_ptr<JoinedRoom> JoinGame(const std::string& token = "token-1") {
    const JoinResult result =
        Await(JoinGameRoom(client_, token, "room-a", nullptr));
    EXPECT_TRUE(result.ok()) << result.error_message();
    return result.get_room();
  }

  // Collects "seen": the fixture's account of each message it received.
  static std::vector<MessageValue>& Seen(JoinedRoom& room, std::vector<MessageValue>& into) {
    // The handler keeps a reference to the caller's vector, so the vector must live for as long as
    // the loop may still deliver messages to this room.
    room.on_message("seen", [&into](const MessageValue& v) { into.push_back(v); });
    return into;
  }

  // The order of these members matters. http_ is built on loop_, and client_ on the three above
  // it; since members are destroyed in reverse, client_ goes first, before the transport, loop and
  // server it was given.
  tramzo::test::FixtureServer server_;
  platform::net::IoPump loop_;
  std::unique_ptr<platform::net::HttpClient> http_ = platform::net::make_http_client(loop_);
  Client client_{loop_, *http_, server_.Address()};
};

TEST_F(RoomInterop, JoinDeliversFullStateAndJoinMessages) {
  // -1 means no fee has arrived yet; the wait below looks for a value of 0 or more.
  std::int32_t fee = -1;
  UsersInfo users;
  JoinResult result(std::exception_ptr{});
  // The returned handle is not kept here: the callback alone brings the result out of the join.
  JoinGameRoom(client_, "token-1", "room-a", [&](const JoinResult& r) {
    result = r;
    // Subscribing in the callback sees every message from the first on.
    OnJoinGameFee(*r.get_room(), [&](std::int32_t coins) { fee = coins; });
    OnSetUsersInfo(*r.get_room(), [&](const UsersInfo& u) { users = u; });
  });
  // The two messages may come in different turns of the loop, so the wait needs both.
  ASSERT_TRUE(PollUntil([&] { return fee >= 0 && !users.empty(); }));
  ASSERT_TRUE(result.ok());
  const auto room = result.get_room();
  EXPECT_FALSE(room->id().empty());
  EXPECT_FALSE(room->session_id().empty());
  EXPECT_EQ(fee, 25);
  // Users are keyed by user id written as text: "100" here is the same player whose numeric id is
  // checked as 100 below.
  ASSERT_EQ(users.count("100"), 1u);
  EXPECT_EQ(users["100"].find("pen")->find("color")->as_int(), 2);

  const auto state = room->state<GameState>();
  // The test waits for the player to appear and does not assume that a finished join means a
  // filled state.
  ASSERT_TRUE(PollUntil([&] { return state->players->size() == 1; }));
  EXPECT_EQ(state->Status(), GameStatus::PendingForUser);
  // The players map is keyed by session id, so a client finds its own player through its room's
  // session_id().
  const auto me = state->players->get(room->session_id());
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->id, 100);
  EXPECT_EQ(me->Status(), PlayerStatus::Connected);
  EXPECT_EQ(me->username, "player-100");
  EXPECT_EQ(me->avatar, "avatar:room-a");
  EXPECT_EQ(me->xp, 5);
  ASSERT_EQ(state->words->size(), 3u);
  EXPECT_EQ(state->words->at(1)->firstWord, 11);
  EXPECT_EQ(state->words->at(1)->twoWord, 12);
  EXPECT_EQ(state->words->at(2)->twoWordScore, 6);
  EXPECT_TRUE(room->is_connected());
}

TEST_F(RoomInterop, EveryClientMessageReachesTheServerAndItsChangesComeBack) {
  const auto room = JoinGame();
  ASSERT_NE(room, nullptr);
  std::vector<MessageValue> seen;
  Seen(*room, seen);
  const auto state = room->state<GameState>();
  ASSERT_TRUE(PollUntil([&] { return state->players->size() == 1; }));
  const auto me = state->players->get(room->session_id());

  std::vector<std::string> rootChanges;
  state->on_change([&](const std::vector<DataChange>& changes) {
    for (const auto& c : changes) {
      // Each change is written as field:old->new. Both fields expected here are numbers, so
      // reading them as int is enough.
      rootChanges.push_back(std::string(c.field) + ":" + std::to_string(value_as<int>(c.previous_value)) + "->" +
                            std::to_string(value_as<int>(c.value)));
    }
  });
  std::int32_t test = 0;
  OnTest(*room, [&](std::int32_t v) { test = v; });
  SendReady(*room);
  ASSERT_TRUE(PollUntil([&] { return test == 42 && rootChanges.size() == 2; }));
  // The order is checked too. gameStatus going 1->2 is PendingForUser becoming Started: the first
  // is the status after a join, the second the status after SendReady.
  EXPECT_EQ(rootChanges, (std::vector<std::string>{"timerStart:0->3", "gameStatus:1->2"}));

  // Strokes: lines added to painting, points added to the line.
  std::vector<std::pair<int, std::shared_ptr<LineStatus>>> lines;
  std::vector<std::pair<float, float>> points;
  // The points listener is added from inside the line's callback. A new line brings its first
  // point with it, and that point must be reported as well, so the listener has to be in place
  // before the line's points are announced.
  me->painting->on_add([&](const std::shared_ptr<LineStatus>& line, int index) {
    lines.emplace_back(index, line);
    line->points->on_add([&](const std::shared_ptr<Point>& p, int) { points.emplace_back(p->x, p->y); });
  });
  int linesRemoved = 0;
  me->painting->on_remove([&](const std::shared_ptr<LineStatus>&, int) { ++linesRemoved; });
  SendUpdatePoints(*room, true, 1.5f, 2.5f);
  SendUpdatePoints(*room, false, 3.25f, -4.0f);
  SendUpdatePoints(*room, true, 10.0f, 20.0f);
  ASSERT_TRUE(PollUntil([&] { return points.size() == 3; }));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, 0);
  EXPECT_EQ(lines[1].first, 1);
  EXPECT_EQ(points, (std::vector<std::pair<float, float>>{{1.5f, 2.5f}, {3.25f, -4.0f}, {10.0f, 20.0f}}));
  EXPECT_EQ(lines[0].second->points->size(), 2u);

  // A recognised drawing: the server scores it, advances the pair and replaces the painting.
  std::vector<std::string> playerChanges;
  me->on_change([&](const std::vector<DataChange>& changes) {
    for (const auto& c : changes) playerChanges.push_back(std::string(c.field));
  });
  std::int32_t pen = 0;
  OnUpdateUserPen(*room, [&](std::int32_t charge) { pen = charge; });
  SendNext(*room, 3, 0, std::vector<float>(kRecognitionImageSize, 1.0f));
  // The new pair comes through the state and the pen charge through a message, so neither is taken
  // as proof that the other has arrived.
  ASSERT_TRUE(PollUntil([&] { return me->currentPaint == 1 && pen == 9; }));
  EXPECT_EQ(me->point, 4);
  EXPECT_EQ(me->corrects, 1);
  // Both lines are reported as removed although the server replaced the whole array and did not
  // remove them one by one.
  EXPECT_EQ(linesRemoved, 2);
  EXPECT_EQ(me->painting->size(), 0u);
  // Only the presence of these fields is checked, so the order of the changes and any other
  // changed field do not matter.
  EXPECT_NE(std::find(playerChanges.begin(), playerChanges.end(), "point"), playerChanges.end());
  EXPECT_NE(std::find(playerChanges.begin(), playerChanges.end(), "painting"), playerChanges.end());

  // The listeners on the replaced array keep working on its successor.
  SendUpdatePoints(*room, true, 7.0f, 8.0f);
  ASSERT_TRUE(PollUntil([&] { return points.size() == 4; }));
  EXPECT_EQ(lines.size(), 3u);
  SendClear(*room);
  // Two lines went with the replaced painting and the clear takes the third, so the count reaches
  // 3.
  ASSERT_TRUE(PollUntil([&] { return linesRemoved == 3; }));
  SendUpdatePoints(*room, true, 5.0f, 6.0f);
  ASSERT_TRUE(PollUntil([&] { return points.size() == 5; }));
  EXPECT_EQ(me->painting->size(), 1u);

  SendSkip(*room);
  ASSERT_TRUE(PollUntil([&] { return me->currentPaint == 2; }));

  // The server's view of each message.
  ASSERT_TRUE(PollUntil([&] { return seen.size() == 9; }));
  // The messages are compared in the order they were sent, so this checks ordering as well as
  // arrival.
  std::vector<std::string> types;
  for (const auto& s : seen) types.push_back(s.find("type")->as_string());
  EXPECT_EQ(types, (std::vector<std::string>{"ready", "updatePoints", "updatePoints", "updatePoints", "next",
                                             "updatePoints", "clear", "updatePoints", "skip"}));
  EXPECT_TRUE(seen[0].find("payload")->is_nil());
  // Each point travels as one-element arrays of x and y. A whole number loses its fraction in the
  // JSON text, so -4.0f reads as -4 in the next check.
  EXPECT_EQ(seen[1].find("payload")->to_json(), R"({"isNewLine":true,"xLines":[1.5],"yLines":[2.5]})");
  EXPECT_EQ(seen[2].find("payload")->to_json(), R"({"isNewLine":false,"xLines":[3.25],"yLines":[-4]})");
  // The image was sent as 1024 floats of 1.0, so a sum of 1024 shows that the values arrived, not
  // just the right number of them.
  EXPECT_EQ(seen[4].find("payload")->to_json(), R"({"word":3,"currentPaint":0,"imageLength":1024,"imageSum":1024})");
  EXPECT_TRUE(seen[6].find("payload")->is_nil());
}

TEST_F(RoomInterop, PlayersJoiningAndLeavingAreAddedAndRemoved) {
  const auto room = JoinGame("token-1");
  ASSERT_NE(room, nullptr);
  const auto state = room->state<GameState>();
  ASSERT_TRUE(PollUntil([&] { return state->players->size() == 1; }));
  std::vector<std::string> added, removed;
  // The room's own player is already present, and on_add must not report it again: the first key
  // added has to be the rival's.
  state->players->on_add([&](const std::shared_ptr<Player>&, const std::string& key) { added.push_back(key); });
  // The removed player is still handed to the listener, so its fields can be read after it has
  // left the map.
  state->players->on_remove([&](const std::shared_ptr<Player>& p, const std::string& key) {
    removed.push_back(key + "/" + p->username);
  });

  const auto rival = JoinGame("token-2");
  ASSERT_NE(rival, nullptr);
  // Both clients must be in the same room, or the first would never see the rival come and go.
  ASSERT_EQ(rival->id(), room->id());
  ASSERT_TRUE(PollUntil([&] { return added.size() == 1; }));
  EXPECT_EQ(added[0], rival->session_id());
  EXPECT_EQ(state->players->get(rival->session_id())->username, "player-101");

  int rivalLeaveCode = 0;
  rival->on_leave([&](int code) { rivalLeaveCode = code; });
  // Leaving with consent closes with 1000, the normal WebSocket closure, and the player is taken
  // out of the map. The next test passes false and gets neither.
  rival->leave(true);
  ASSERT_TRUE(PollUntil([&] { return removed.size() == 1 && rivalLeaveCode != 0; }));
  EXPECT_EQ(removed[0], rival->session_id() + "/player-101");
  EXPECT_EQ(rivalLeaveCode, 1000);
  EXPECT_FALSE(rival->is_connected());
}

TEST_F(RoomInterop, LeavingWithoutConsentKeepsTheSeatForARejoin) {
  const auto room = JoinGame("token-1");
  const auto rival = JoinGame("token-2");
  ASSERT_TRUE(room && rival);
  const auto state = room->state<GameState>();
  ASSERT_TRUE(PollUntil([&] { return state->players->size() == 2; }));
  int code = 0;
  rival->on_leave([&](int c) { code = c; });
  rival->leave(false);
  ASSERT_TRUE(PollUntil([&] { return code != 0; }));
  EXPECT_NE(code, 1000);
  // The player object stays in the map and is updated in place, so the pointer taken here can be
  // watched until its status changes.
  const auto seat = state->players->get(rival->session_id());
  ASSERT_NE(seat, nullptr);
  ASSERT_TRUE(PollUntil([&] { return seat->Status() == PlayerStatus::PendingForReconnection; }));
}

TEST_F(RoomInterop, RejoinsByRoomAndSessionIdAfterTheSocketIsCut) {
  const auto room = JoinGame();
  ASSERT_NE(room, nullptr);
  const auto oldState = room->state<GameState>();
  ASSERT_TRUE(PollUntil([&] { return oldState->players->size() == 1; }));
  int code = 0;
  room->on_leave([&](int c) { code = c; });
  // Asks the fixture to drop the connection. 1006 is the WebSocket code for a connection that
  // ended without a close frame.
  room->send("cut");
  ASSERT_TRUE(PollUntil([&] { return code != 0; }));
  EXPECT_EQ(code, 1006);
  EXPECT_FALSE(room->is_connected());

  // The ids are read from the old room after its connection is gone; they are all that a rejoin
  // needs.
  const JoinResult again = Await(RejoinGameRoom(client_, room->id(), room->session_id(), nullptr));
  ASSERT_TRUE(again.ok()) << again.error_message();
  const auto rejoined = again.get_room();
  // A rejoin gives a new room object with a new state under the same ids, so code that holds the
  // old pointers has to switch to the new ones.
  EXPECT_NE(rejoined, room);
  EXPECT_EQ(rejoined->id(), room->id());
  EXPECT_EQ(rejoined->session_id(), room->session_id());
  const auto state = rejoined->state<GameState>();
  ASSERT_TRUE(PollUntil([&] {
    // Until the first state has been applied the player may be missing, hence the null check
    // before its status is read.
    const auto me = state->players->get(rejoined->session_id());
    return me && me->Status() == PlayerStatus::Connected;
  }));
  EXPECT_NE(state, oldState);

  // The new room works; the old one stays silent.
  std::int32_t test = 0;
  OnTest(*rejoined, [&](std::int32_t v) { test = v; });
  SendReady(*rejoined);
  ASSERT_TRUE(PollUntil([&] { return test == 42 && state->Status() == GameStatus::Started; }));
  // The game has started on the server, yet the old state keeps the status it had when the socket
  // was cut.
  EXPECT_EQ(oldState->Status(), GameStatus::PendingForUser);
}

TEST_F(RoomInterop, RewardArrivesInFinishingOrder) {
  const auto room = JoinGame();
  ASSERT_NE(room, nullptr);
  Rewards rewards;
  OnReward(*room, [&](const Rewards& r) { rewards = r; });
  room->send("finish");
  ASSERT_TRUE(PollUntil([&] { return !rewards.empty(); }));
  ASSERT_EQ(rewards.size(), 1u);
  // Rewards is a sequence of session id and value pairs rather than a map, which is what lets it
  // keep an order.
  EXPECT_EQ(rewards[0].first, room->session_id());
  EXPECT_EQ(rewards[0].second.find("coin")->as_int(), 30);
  EXPECT_EQ(rewards[0].second.find("xp")->as_int(), 12);
  // The final status comes with the state, not with the reward message, so it gets a wait of its
  // own.
  ASSERT_TRUE(PollUntil([&] { return room->state<GameState>()->Status() == GameStatus::Ended; }));
}

TEST_F(RoomInterop, RefusalsSurfaceAsMatchMakeErrorsWithTheServersCode) {
  struct Case {
    const char* what;
    // A function, not a handle, so that each join starts only when its turn comes in the loop
    // below and the cases run one at a time.
    std::function<JoinHandle()> start;
    int code;
    const char* message;
  };
  // The last case names a room id that does not exist either, so it is refused for the room, with
  // the same code and text as the case before it.
  const std::vector<Case> cases = {
      {"onAuth", [&] { return JoinGameRoom(client_, "refused", "a", nullptr); },
       4215, "onAuth failed"},
      {"unknown room name",
       [&] { return client_.join_or_create("no_such_room", {}, GameState::declared(), nullptr); }, 4210,
       "provided room name \"no_such_room\" not defined"},
      {"unknown room id", [&] { return client_.join_by_id("nosuchid", {}, GameState::declared(), nullptr); }, 4212,
       "room \"nosuchid\" not found"},
      {"expired session", [&] { return RejoinGameRoom(client_, "nosuchid", "nosession", nullptr); }, 4212,
       "room \"nosuchid\" not found"},
  };
  for (const auto& c : cases) {
    const JoinResult result = Await(c.start());
    ASSERT_FALSE(result.ok()) << c.what;
    const auto* error = result.error_as<platform::room::MatchMakeError>();
    ASSERT_NE(error, nullptr) << c.what << ": " << result.error_message();
    EXPECT_EQ(error->code(), c.code) << c.what;
    // The std::string makes this a comparison of text; two char pointers would be compared by
    // address.
    EXPECT_EQ(std::string(error->what()), c.message) << c.what;
  }
}

TEST_F(RoomInterop, AServerWithAnotherSchemaIsRefusedClearly) {
  const JoinResult result = Await(client_.join_or_create<GameState>("mismatched_room", {}, nullptr));
  ASSERT_FALSE(result.ok());
  const auto* error = result.error_as<platform::room::SchemaMismatchError>();
  ASSERT_NE(error, nullptr) << result.error_message();
  // Only this part of the message is fixed. It has to name the field, its index and the type on
  // each side.
  EXPECT_NE(std::string(error->what()).find("Player.point (index 7) is \"uint16\" on the server, \"uint8\" here"),
            std::string::npos)
      << error->what();
}

TEST_F(RoomInterop, AJoinCompletingAfterCancellationLeavesTheRoom) {
  const auto watcher = JoinGame("token-1");
  ASSERT_NE(watcher, nullptr);
  const auto state = watcher->state<GameState>();
  ASSERT_TRUE(PollUntil([&] { return state->players->size() == 1; }));
  int held = 0;
  // The watcher's own player is already in, so this listener goes only on players who join later,
  // and held counts those that end up waiting for reconnection.
  state->players->on_add([&](const std::shared_ptr<Player>& p, const std::string&) {
    p->listen("status", [&](const platform::room::Value& v, const platform::room::Value&) {
      if (value_as<int>(v) == static_cast<int>(PlayerStatus::PendingForReconnection)) ++held;
    });
  });

  CancellationSource cancel;
  JoinHandle handle =
      JoinGameRoom(client_, "token-2", "room-a", nullptr, cancel.token());
  // The loop has not been turned since the join was started, so the cancellation comes while the
  // join is still under way.
  cancel.cancel();
  const JoinResult result = Await(handle);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error_as<platform::room::CancelledError>(), nullptr) << result.error_message();
  // The cancelled join's player came and went with consent (the server may drop both in one
  // patch): no seat is held for it, as it would be after a dropped connection.
  PollFor(600ms);
  // Only the watcher is left. A held seat would have kept a second player in the map and raised
  // held, as in the test where the rival leaves without consent.
  EXPECT_EQ(state->players->size(), 1u);
  EXPECT_EQ(held, 0);
}

TEST_F(RoomInterop, HostileServerBytesCloseTheRoomWithAnError) {
  struct Case {
    const char* what;
    const char* hex;
  };
  const std::vector<Case> cases = {
      {"truncated patch", "0fff01c0"},
      {"unknown reference id", "0fff7f"},
      {"oversize string length", "0fff0282dbffffff7f"},
      {"unknown message code", "63"},
      {"undeclared field", "0f3f01"},
  };
  for (const auto& c : cases) {
    // Each case needs a new room because the bytes it sends close the room.
    const auto room = JoinGame();
    ASSERT_NE(room, nullptr);
    // At least one player, not exactly one: players from earlier cases, closed by an error and not
    // by consent, may still be in the room.
    ASSERT_TRUE(PollUntil([&] { return room->state<GameState>()->players->size() >= 1; }));
    std::vector<int> errors;
    int leaveCode = 0;
    room->on_error([&](int code, const std::string&) { errors.push_back(code); });
    room->on_leave([&](int code) { leaveCode = code; });
    // The fixture is given the bytes as hex text and sends them back raw, so the client reads them
    // as if they were server traffic.
    room->send("raw", MessageValue::object({{"hex", MessageValue::string(c.hex)}}));
    ASSERT_TRUE(PollUntil([&] { return leaveCode != 0; })) << c.what;
    // Comparing the whole list also checks that the error is reported just once, with the same
    // code as the leave that follows.
    EXPECT_EQ(errors, std::vector<int>{4002}) << c.what;
    EXPECT_EQ(leaveCode, 4002) << c.what;
    EXPECT_FALSE(room->is_connected()) << c.what;
  }
}

TEST_F(RoomInterop, AJoinTheServerDoesNotConfirmInTimeIsATimeout) {
  // The server would confirm after 3 s; a confirmed join would make the result a room.
  client_.set_step_timeout(500ms);
  const JoinResult result = Await(client_.join_or_create<GameState>("slow_room", {}, nullptr));
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error_as<platform::room::TimeoutError>(), nullptr) << result.error_message();
}

TEST_F(RoomInterop, NoServerIsATransportError) {
  // Nothing is expected to listen on port 1 of the local machine, so the connection itself fails.
  Client nowhere(loop_, *http_, "ws://127.0.0.1:1");
  const JoinResult result = Await(nowhere.join_or_create<GameState>(kGameRoomName, {}, nullptr));
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error_as<platform::room::TransportError>(), nullptr) << result.error_message();
  // The two kinds of error must stay apart, so that a caller can tell an unreachable server from
  // one that refused the join.
  EXPECT_EQ(result.error_as<platform::room::MatchMakeError>(), nullptr);
}

}  // namespace
