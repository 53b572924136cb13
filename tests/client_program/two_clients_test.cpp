// Two headless clients, each the real client program playing with the synthetic finger, in one
// room against the real servers: each sees the other's strokes arrive on its rival board.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

#include "tools/finger/SyntheticFinger.h"
#include "backend/session/GameData.h"
#include "match/GameState.h"
#include "match/RoomMessages.h"
#include "platform/net/http_client.h"
#include "platform/net/io_pump.h"
#include "platform/room/client.h"
#include "tests/match_play/match_play_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_servers.h"

namespace match_play {
namespace {

// One set of servers is shared by the suite. An account is made over HTTP and saved as a session
// file in its own folder, plays its first match inside this process, and is then handed to a real
// client process that reads the same folder.
class TwoClients : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto options = QuickMatches("16");
    // This only rewrites an entry that QuickMatches already put into the environment list; if the
    // key were absent the loop would change nothing.
    for (auto& [key, value] : options.env)
      if (key == "TRAMZO_ROOMS_BOT_WAIT") value = "12";  // the second client comes within it
    servers_ = new test_support::TestServers(options);
  }
  static void TearDownTestSuite() {
    delete servers_;
    servers_ = nullptr;
  }

  struct Account {
    int id = 0;
    std::string token, username;
    std::filesystem::path folder;
  };

  // Turns the asynchronous send into a blocking call: the callback fills a local that the shared
  // pump waits on for up to 20 seconds. On a timeout the failure is recorded and a default
  // response is returned, so the caller carries on with that.
  platform::net::HttpResponse Exchange(platform::net::HttpRequest request) {
    std::optional<platform::net::HttpResponse> reply;
    platform::net::process_http_client().send(std::move(request), [&](platform::net::HttpResponse r) { reply = r; });
    EXPECT_TRUE(platform::net::IoPump::shared().run_until([&] { return reply.has_value(); }, 20s));
    return reply.value_or(platform::net::HttpResponse{});
  }
  Account NewAccount(const std::string& name) {
    platform::net::HttpRequest create;
    create.method = "POST";
    create.url = servers_->api_url() + "/user_management/create_account/";
    // Parsing throws on a body that is not JSON, and at() throws on a missing key, so a refused
    // sign-up ends the test here instead of yielding a half-filled account.
    const auto body = nlohmann::json::parse(Exchange(create).body);
    Account account{body.at("id"), body.at("token"), body.at("username"),
                    test_support::own_temp_dir("two_clients") / name};
    std::filesystem::remove_all(account.folder);
    std::filesystem::create_directories(account.folder);
    // The phone's session: signed in, the servers' addresses known.
    Kavlo::Helpers::GameData session;
    session.user.token = account.token;
    session.localData.DjangoServerAddress = servers_->api_url();
    session.localData.NodeJsServerAddress = servers_->rooms_url();
    // The path is static state shared by the process. It is pointed at this account's folder just
    // for the save and then put back, so that a second account does not write over the first one's
    // session.
    const auto previous = Kavlo::Helpers::GameData::path;
    Kavlo::Helpers::GameData::path = account.folder / "data.xml";
    session.Save();
    Kavlo::Helpers::GameData::path = previous;
    return account;
  }
  // Finishes one match of the account without the game (a first match does not wait for people).
  void PlayOnce(const std::vector<Account>& accounts) {
    platform::room::Client rooms(platform::net::IoPump::shared(), platform::net::process_http_client(),
                                 servers_->rooms_url());
    std::vector<std::shared_ptr<platform::room::JoinedRoom>> joined;
    int rewarded = 0;
    // The reward listener is attached as soon as a room is joined, before ready is sent, so no
    // reward can slip past the count. The ASSERT inside the callback only leaves the callback; a
    // failed join then shows up as a timeout of the wait on joined.
    for (const auto& account : accounts)
      JoinGameRoom(rooms, account.token, "beginners", [&](const platform::room::JoinResult& r) {
        ASSERT_TRUE(r.ok()) << r.error_message();
        joined.push_back(r.get_room());
        OnReward(*r.get_room(), [&](const Rewards&) { ++rewarded; });
      });
    auto& pump = platform::net::IoPump::shared();
    ASSERT_TRUE(pump.run_until([&] { return joined.size() == accounts.size(); }, 20s));
    // Ready is held back until each joined room has reached PendingForInitScene or Started; any
    // other status keeps the pump running.
    ASSERT_TRUE(pump.run_until([&] {
      for (auto& room : joined)
        if (room->state<GameState>()->Status() != GameStatus::PendingForInitScene &&
            room->state<GameState>()->Status() != GameStatus::Started)
          return false;
      return true;
    }, 20s));
    for (auto& room : joined) SendReady(*room);
    ASSERT_TRUE(pump.run_until([&] { return rewarded == static_cast<int>(accounts.size()); }, 40s));
    // Leaving needs the pump to keep turning for a moment, because this function ends right after
    // and takes the room client with it.
    for (auto& room : joined) room->leave();
    pump.run_for(200ms);
  }
  // The account's folder is both the client's data folder and the folder given to the process, so
  // the session saved by NewAccount is the one the client finds. The addresses are passed again as
  // settings.
  std::unique_ptr<test_support::ServerProcess> StartClient(const Account& account) {
    const std::string url = servers_->api_url();
    return std::make_unique<test_support::ServerProcess>(
        "client " + account.username,
        std::vector<std::string>{TRAMZO_CLIENT_BINARY, "--headless", "--scene", "menu", "--play-match", "--data",
                                 account.folder.string(), "--setting", "backend_url=" + url, "--setting",
                                 "maker_site_url=" + url, "--setting", "room_server_url=" + servers_->rooms_url()},
        account.folder, std::vector<std::pair<std::string, std::string>>{});
  }
  // The points the client reports its rival `username` drew on its board; -1 when it names none.
  static int PointsSeen(const test_support::ServerProcess& client, const std::string& username) {
    // For a line such as "demo: rival ann drew 120 points on its board", the first group is "ann"
    // and the second "120". The name must match in full, and the first matching line decides.
    const std::regex line("demo: rival (.+) drew (\\d+) points on its board");
    for (const auto& each : client.lines()) {
      std::smatch m;
      if (std::regex_search(each, m, line) && m[1] == username) return std::stoi(m[2]);
    }
    return -1;
  }

  static inline test_support::TestServers* servers_ = nullptr;
};

TEST_F(TwoClients, InOneRoomEachSeesTheOthersStrokesOnItsBoard) {
  if (!finger::SyntheticFinger::HasDrawings()) GTEST_SKIP() << "no doodle folder to draw from";

  const Account first = NewAccount("first"), second = NewAccount("second");
  // Both accounts finish their first match here, since a first match does not wait for people and
  // the two clients could otherwise end up in different rooms.
  PlayOnce({first, second});
  auto a = StartClient(first);
  auto b = StartClient(second);
  auto done = [](const std::string& line) { return line.find("demo: done") != std::string::npos ? line : ""; };
  // The waits run one after the other, so the second client has the first one's waiting time plus
  // its own 60 seconds.
  ASSERT_NO_THROW(a->wait_for(done, 120s)) << a->output();
  ASSERT_NO_THROW(b->wait_for(done, 60s)) << b->output();
  EXPECT_EQ(a->finish(10s), 0) << a->output();
  EXPECT_EQ(b->finish(10s), 0) << b->output();
  // Greater than zero also rejects the -1 that stands for a rival never named, which is what
  // happens when the clients met somebody else.
  EXPECT_GT(PointsSeen(*a, second.username), 0) << a->output();
  EXPECT_GT(PointsSeen(*b, first.username), 0) << b->output();
}

}  // namespace
}  // namespace match_play
