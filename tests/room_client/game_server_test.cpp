// The room client against the real room server and back end: token checks, the server's
// refusals and close codes, one waiting seat per account, bots, the entry fee, a whole match to
// its reward, and a rejoin after a cut socket.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/GameState.h"
#include "match/RoomMessages.h"
#include "platform/net/http_client.h"
#include "platform/net/io_pump.h"
#include "platform/room/client.h"
#include "platform/room/errors.h"
#include "tests/support/test_servers.h"

namespace {

using namespace std::chrono_literals;
using namespace Project::Game::Scripts;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using platform::room::JoinResult;

// Short match timings: a whole match takes seconds.
test_support::ServerOptions QuickMatches() {
  test_support::ServerOptions options;
  options.rooms = true;
  options.env = {{"TRAMZO_ROOMS_COMPETITION_TIME", "3"}, {"TRAMZO_ROOMS_BOT_WAIT", "2"},
                 {"TRAMZO_ROOMS_COUNTDOWN_MS", "100"},   {"TRAMZO_ROOMS_READY_TIMEOUT", "2"},
                 {"TRAMZO_ROOMS_CLOSE_AFTER_END", "3"},  {"TRAMZO_ROOMS_BOT_PACE", "4"},
                 {"TRAMZO_ROOMS_TEST_VALUE", "77"}};
  return options;
}

struct Account {
  int id = 0;
  std::string token;
  std::string username;
};

// One joined room and everything it heard.
struct Seat {
  std::shared_ptr<platform::room::JoinedRoom> room;
  std::vector<std::pair<std::string, std::string>> heard;  // type, payload JSON
  std::optional<int> closeCode;
  std::optional<UsersInfo> users;
  std::optional<Rewards> rewards;
  std::vector<int> countdown;

  std::shared_ptr<GameState> state() const { return room->state<GameState>(); }
  std::shared_ptr<Player> me() const { return state()->players->get(room->session_id()); }
  std::optional<std::string> first(const std::string& type) const {
    for (const auto& [t, json] : heard)
      if (t == type) return json;
    return std::nullopt;
  }
};

class GameServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servers_ = new test_support::TestServers(QuickMatches()); }
  static void TearDownTestSuite() {
    delete servers_;
    servers_ = nullptr;
  }

  HttpResponse Exchange(HttpRequest request) {
    std::optional<HttpResponse> reply;
    http_->send(std::move(request), [&](HttpResponse r) { reply = std::move(r); });
    EXPECT_TRUE(pump_.run_until([&] { return reply.has_value(); }, 20s)) << "no reply";
    return reply.value_or(HttpResponse{});
  }
  Account NewAccount(int level = 1, int coins = -1) {
    HttpRequest create;
    create.method = "POST";
    create.url = servers_->api_url() + "/user_management/create_account/";
    const HttpResponse reply = Exchange(create);
    EXPECT_EQ(reply.status, 200) << reply.error << reply.body;
    const auto body = nlohmann::json::parse(reply.body);
    Account account{body.at("id").get<int>(), body.at("token"), body.at("username")};
    if (level > 1 || coins >= 0) {
      std::vector<std::string> args{"player", "--id", std::to_string(account.id), "--level", std::to_string(level)};
      if (coins >= 0) args.insert(args.end(), {"--coins", std::to_string(coins)});
      servers_->admin(args);
    }
    return account;
  }
  // The account as the back end holds it now.
  nlohmann::json User(const Account& account) {
    HttpRequest initial;
    initial.url = servers_->api_url() + "/app/v2/initial/";
    initial.headers.push_back({"Authorization", "Token " + account.token});
    const HttpResponse reply = Exchange(initial);
    EXPECT_EQ(reply.status, 200) << reply.error << reply.body;
    return nlohmann::json::parse(reply.body).at("user");
  }

  JoinResult Join(const std::string& token, const std::string& kind, Seat* seat = nullptr) {
    std::optional<JoinResult> joined;
    JoinGameRoom(rooms_, token, kind, [&](const JoinResult& r) {
      joined = r;
      if (seat && r.ok()) Listen(*seat, r.get_room());
    });
    EXPECT_TRUE(pump_.run_until([&] { return joined.has_value(); }, 30s)) << "no answer to the join";
    return joined.value_or(JoinResult(std::make_exception_ptr(std::runtime_error("no answer"))));
  }
  // Subscribes at once, as the game does, so that no message of the first patch is missed.
  void Listen(Seat& seat, std::shared_ptr<platform::room::JoinedRoom> room) {
    seat.room = std::move(room);
    for (const char* type : {message::kJoinGameFee, message::kTest, message::kUpdateUserPen})
      seat.room->on_message(type, [&seat, type](const platform::room::MessageValue& payload) {
        seat.heard.emplace_back(type, payload.to_json());
      });
    OnSetUsersInfo(*seat.room, [&seat](const UsersInfo& users) {
      seat.users = users;
      seat.heard.emplace_back(message::kSetUsersInfo, "");
    });
    OnReward(*seat.room, [&seat](const Rewards& rewards) { seat.rewards = rewards; });
    seat.room->on_leave([&seat](int code) { seat.closeCode = code; });
    seat.state()->listen("timerStart", [&seat](const platform::room::Value& value, const platform::room::Value&) {
      seat.countdown.push_back(static_cast<int>(platform::room::value_as<std::int64_t>(value)));
    });
  }
  bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    return pump_.run_until(done, limit);
  }
  // Joins a beginners' room and plays into its start (bots fill the room of a first match at once).
  void JoinStarted(const Account& player, Seat& seat) {
    ASSERT_TRUE(Join(player.token, "beginners", &seat).ok());
    ASSERT_TRUE(Until([&] { return seat.state()->Status() == GameStatus::PendingForInitScene; }));
    SendReady(*seat.room);
    ASSERT_TRUE(Until([&] { return seat.state()->Status() == GameStatus::Started; }));
  }
  // Plays one match to its reward (bots fill the room of a first match at once).
  void PlayThrough(Seat& seat) {
    ASSERT_TRUE(Until([&] { return seat.state()->Status() == GameStatus::PendingForInitScene; }));
    SendReady(*seat.room);
    ASSERT_TRUE(Until([&] { return seat.rewards.has_value(); }, 30s));
  }
  // An account that has finished a match, so that its next room waits for people before bots.
  Account Veteran() {
    Account account = NewAccount();
    Seat seat;
    EXPECT_TRUE(Join(account.token, "beginners", &seat).ok());
    PlayThrough(seat);
    seat.room->leave();
    Until([&] { return seat.closeCode.has_value(); });
    return account;
  }

  static test_support::TestServers* servers_;
  platform::net::IoPump pump_;
  std::unique_ptr<platform::net::HttpClient> http_ = platform::net::make_http_client(pump_);
  platform::room::Client rooms_{pump_, *http_, servers_->rooms_url()};
};

test_support::TestServers* GameServer::servers_ = nullptr;

TEST_F(GameServer, ATokenNamingNoAccountIsRefusedWhetherItWouldOpenARoomOrJoinOne) {
  // No room of the kind yet: the server refuses to open one.
  const JoinResult opening = Join("no-such-token", "speed");
  ASSERT_FALSE(opening.ok());
  const auto* refused = opening.error_as<platform::room::MatchMakeError>();
  ASSERT_NE(refused, nullptr) << opening.error_message();
  EXPECT_EQ(refused->code(), 4401);
  EXPECT_STREQ(refused->what(), "the token names no account");

  // A room is waiting: its seat check (onAuth) refuses the stranger over the socket.
  const Account owner = Veteran();
  Seat waiting;
  ASSERT_TRUE(Join(owner.token, "beginners", &waiting).ok());
  const JoinResult joining = Join("no-such-token", "beginners");
  ASSERT_FALSE(joining.ok());
  const auto* authRefused = joining.error_as<platform::room::MatchMakeError>();
  ASSERT_NE(authRefused, nullptr) << joining.error_message();
  EXPECT_EQ(authRefused->code(), 4401);
  EXPECT_STREQ(authRefused->what(), "the token names no account");
  EXPECT_EQ(waiting.state()->players->size(), 1u);
  waiting.room->leave();
}

TEST_F(GameServer, AnAccountHoldsOneWaitingSeatAndARoomKindAboveItsLevelIsRefused) {
  const Account veteran = Veteran();
  Seat first;
  ASSERT_TRUE(Join(veteran.token, "beginners", &first).ok());
  const JoinResult again = Join(veteran.token, "beginners");
  ASSERT_FALSE(again.ok());
  const auto* refused = again.error_as<platform::room::MatchMakeError>();
  ASSERT_NE(refused, nullptr) << again.error_message();
  EXPECT_EQ(refused->code(), 4403);
  EXPECT_STREQ(refused->what(), "this account already has a seat in the room");
  first.room->leave();
  ASSERT_TRUE(Until([&] { return first.closeCode.has_value(); }));
  EXPECT_EQ(*first.closeCode, 1000);  // a consented leave closes normally

  const Account beginner = NewAccount(1);
  const JoinResult locked = Join(beginner.token, "speed");
  ASSERT_FALSE(locked.ok());
  ASSERT_NE(locked.error_as<platform::room::MatchMakeError>(), nullptr) << locked.error_message();
  EXPECT_EQ(locked.error_as<platform::room::MatchMakeError>()->code(), 4403);
  EXPECT_STREQ(locked.error_as<platform::room::MatchMakeError>()->what(), "cannot enter speed: level 5 is needed");
}

TEST_F(GameServer, BotsFillTheRoomTheFeeIsChargedAndTheRewardIsPaidInFinishingOrder) {
  const Account player = NewAccount(3);
  const int coinsBefore = User(player).at("coin");
  Seat seat;
  ASSERT_TRUE(Join(player.token, "classic", &seat).ok());
  // A first match: bots take the three empty seats at once.
  ASSERT_TRUE(Until([&] { return seat.state()->Status() == GameStatus::PendingForInitScene; }));
  EXPECT_EQ(seat.state()->players->size(), 4u);
  EXPECT_GE(seat.state()->words->size(), 10u);
  ASSERT_TRUE(Until([&] { return seat.users.has_value() && seat.first(message::kJoinGameFee).has_value(); }));
  EXPECT_EQ(seat.first(message::kTest), "77");
  EXPECT_EQ(seat.first(message::kJoinGameFee), "20");
  EXPECT_EQ(User(player).at("coin").get<int>(), coinsBefore - 20);
  // Every player's account record, keyed by the user id, with a pen the rival boards can draw.
  ASSERT_EQ(seat.users->size(), 4u);
  for (const auto& [key, entry] : seat.state()->players->entries()) {
    const auto record = seat.users->find(std::to_string(entry->id));
    ASSERT_NE(record, seat.users->end()) << entry->username;
    const auto pen = nlohmann::json::parse(record->second.to_json()).at("pen");
    EXPECT_TRUE(pen.contains("type") && pen.contains("color") && pen.contains("charge_type")) << pen.dump();
    EXPECT_FALSE(entry->username.empty());
    if (entry->id < 0) EXPECT_FALSE(entry->avatar.empty()) << "a bot has a face";
  }
  EXPECT_EQ(seat.me()->id, player.id);

  SendReady(*seat.room);
  ASSERT_TRUE(Until([&] { return seat.state()->Status() == GameStatus::Started; }));
  EXPECT_EQ(seat.countdown, (std::vector<int>{3, 2, 1, 0}));
  // The bots draw: their strokes arrive point by point.
  ASSERT_TRUE(Until([&] {
    for (const auto& [key, entry] : seat.state()->players->entries())
      if (key != seat.room->session_id() && entry->painting->size() > 0 && entry->painting->at(0)->points->size() > 3)
        return true;
    return false;
  }));
  ASSERT_TRUE(Until([&] { return seat.rewards.has_value(); }, 30s));
  EXPECT_EQ(seat.state()->Status(), GameStatus::Ended);  // the status came before the reward
  ASSERT_EQ(seat.rewards->size(), 4u);
  int ownCoins = -1, previousPoint = 256;
  for (const auto& [session, reward] : *seat.rewards) {
    const auto entry = seat.state()->players->get(session);
    ASSERT_NE(entry, nullptr) << session;
    EXPECT_LE(entry->point, previousPoint) << "finishing order";
    previousPoint = entry->point;
    if (session == seat.room->session_id()) ownCoins = static_cast<int>(reward.find("coin")->as_int());
  }
  ASSERT_GE(ownCoins, 0);
  EXPECT_EQ(User(player).at("coin").get<int>(), coinsBefore - 20 + ownCoins);
  // The room closes on its own a while after the end.
  ASSERT_TRUE(Until([&] { return seat.closeCode.has_value(); }, 15s));
}

TEST_F(GameServer, AFloodOfPointsIsSentAwayWithTheServersOwnCloseCode) {
  const Account player = NewAccount();
  Seat seat;
  ASSERT_NO_FATAL_FAILURE(JoinStarted(player, seat));
  for (int i = 0; i < 400; ++i) SendUpdatePoints(*seat.room, i == 0, static_cast<float>(i % 100), 5);
  ASSERT_TRUE(Until([&] { return seat.closeCode.has_value(); }));
  EXPECT_EQ(*seat.closeCode, 4400);
  // Sent away for breaking the rules: no way back in.
  std::optional<JoinResult> back;
  RejoinGameRoom(rooms_, seat.room->id(), seat.room->session_id(), [&](const JoinResult& r) { back = r; });
  ASSERT_TRUE(Until([&] { return back.has_value(); }));
  EXPECT_FALSE(back->ok());
}

TEST_F(GameServer, ACutSocketRejoinsTheSameSeatAndTheMatchGoesOn) {
  const Account player = NewAccount();
  Seat seat;
  ASSERT_NO_FATAL_FAILURE(JoinStarted(player, seat));
  SendUpdatePoints(*seat.room, true, 10, 10);
  SendUpdatePoints(*seat.room, false, 40, 20);
  ASSERT_TRUE(Until([&] { return seat.me()->painting->size() == 1 && seat.me()->painting->at(0)->points->size() == 2; }));
  const std::string roomId = seat.room->id(), session = seat.room->session_id();

  seat.room->leave(false);  // the socket goes without a goodbye: the seat is held
  ASSERT_TRUE(Until([&] { return seat.closeCode.has_value(); }));
  Seat back;
  std::optional<JoinResult> rejoined;
  // The server holds the seat once it has noticed the cut, which may be a moment after the
  // client did: until then it calls the session expired.
  for (int attempt = 0; attempt < 20 && !(rejoined && rejoined->ok()); ++attempt) {
    if (attempt > 0) Until([] { return false; }, 100ms);
    rejoined.reset();
    RejoinGameRoom(rooms_, roomId, session, [&](const JoinResult& r) {
      rejoined = r;
      if (r.ok()) Listen(back, r.get_room());
    });
    ASSERT_TRUE(Until([&] { return rejoined.has_value(); }));
  }
  ASSERT_TRUE(rejoined->ok()) << rejoined->error_message();
  EXPECT_EQ(back.room->session_id(), session);
  // The whole state comes again, the own strokes in it, and the account records once more.
  ASSERT_TRUE(Until([&] { return back.state()->Status() == GameStatus::Started; }));
  ASSERT_NE(back.me(), nullptr);
  ASSERT_EQ(back.me()->painting->size(), 1u);
  EXPECT_EQ(back.me()->painting->at(0)->points->size(), 2u);
  ASSERT_TRUE(Until([&] { return back.users.has_value(); }));
  ASSERT_TRUE(Until([&] { return back.me()->Status() == PlayerStatus::Connected; }));
  // A stroke after the rejoin reaches the state.
  SendUpdatePoints(*back.room, false, 60, 30);
  ASSERT_TRUE(Until([&] { return back.me()->painting->at(0)->points->size() == 3; }));
  ASSERT_TRUE(Until([&] { return back.rewards.has_value(); }, 30s));
}

}  // namespace
