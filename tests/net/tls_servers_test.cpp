// The real back end and room server serving TLS with a throw-away authority's certificate: an
// HTTP call, a room join and the state patches after it go through; a certificate naming another
// host is refused by both transports.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

#include "match/GameState.h"
#include "match/RoomMessages.h"
#include "platform/net/http_client.h"
#include "platform/net/io_pump.h"
#include "platform/net/websocket_channel.h"
#include "platform/room/client.h"
#include "platform/room/errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_servers.h"

namespace {

using namespace std::chrono_literals;
using platform::net::HttpRequest;
using platform::net::HttpResponse;

// Gives the API and the room server the same certificate and key, so one pair decides whether both
// are correctly or wrongly named.
test_support::ServerOptions secure_servers(const test_support::CertificatePair& pair) {
  test_support::ServerOptions options;
  options.rooms = true;
  options.env = {{"TRAMZO_API_TLS_CERT", pair.certificate.string()},
                 {"TRAMZO_API_TLS_KEY", pair.key.string()},
                 {"TRAMZO_ROOMS_TLS_CERT", pair.certificate.string()},
                 {"TRAMZO_ROOMS_TLS_KEY", pair.key.string()}};
  return options;
}

// The client side shared by both groups of tests. The derived fixtures differ only in the
// certificate their servers present, so a different outcome comes from the host name and not from
// the trust settings.
class SecureServers : public ::testing::Test {
 protected:
  // Pumps until the callback has stored a reply; on a time-out it records a failure and returns a
  // default reply.
  HttpResponse exchange(HttpRequest request) {
    std::optional<HttpResponse> reply;
    http_->send(std::move(request), [&](HttpResponse r) { reply = std::move(r); });
    EXPECT_TRUE(pump_.run_until([&] { return reply.has_value(); }, 20s)) << "no reply";
    return reply.value_or(HttpResponse{});
  }

  // Made on first use and then shared by every test in the process. The trusted authority and the
  // servers' certificates must come from this same object, or even the correctly named servers
  // would be refused.
  static test_support::TestCertificates& certificates() {
    static test_support::TestCertificates made(test_support::own_temp_dir("net-tls-servers"));
    return made;
  }

  // The order matters: http_ is built from pump_ and trust_, so both must be declared before it.
  platform::net::IoPump pump_;
  platform::net::TlsTrust trust_{certificates().authority().string()};
  std::unique_ptr<platform::net::HttpClient> http_ = platform::net::make_http_client(pump_, trust_);
};

class CorrectlyNamedServers : public SecureServers {
 protected:
  // Built after the base class members and destroyed before them, so the servers stop while the
  // pump and client still exist.
  test_support::TestServers servers_{secure_servers(certificates().this_host())};
};

TEST_F(CorrectlyNamedServers, AnHttpsCallIsAnswered) {
  // rfind() with position 0 can match only at the start, which makes this a test for the prefix.
  ASSERT_EQ(servers_.api_url().rfind("https://", 0), 0u) << servers_.api_url();
  HttpRequest request;
  request.url = servers_.api_url() + "/tramzo/address.json";
  const HttpResponse reply = exchange(request);
  ASSERT_EQ(reply.status, 200) << reply.error;
  const auto addresses = nlohmann::json::parse(reply.body);
  // The address file must name the TLS addresses the servers really use, since a client that reads
  // it connects to what it finds there.
  EXPECT_EQ(addresses["django"], servers_.api_url());
  EXPECT_EQ(addresses["nodejs"], servers_.rooms_url());
  EXPECT_EQ(servers_.rooms_url().rfind("wss://", 0), 0u) << servers_.rooms_url();
}

TEST_F(CorrectlyNamedServers, ARoomIsJoinedOverWssAndItsStatePatchesArrive) {
  HttpRequest create;
  create.method = "POST";
  create.url = servers_.api_url() + "/user_management/create_account/";
  const HttpResponse account = exchange(create);
  ASSERT_EQ(account.status, 200) << account.error << account.body;
  // at() throws when the token is missing, so the test stops here instead of joining with a bad
  // one.
  const std::string token = nlohmann::json::parse(account.body).at("token");

  // Takes both the HTTP client and the trust settings: the seat is requested over HTTP, and the
  // room then runs over a WebSocket that verifies the certificate itself.
  platform::room::Client rooms(pump_, *http_, servers_.rooms_url(), trust_);
  std::optional<platform::room::JoinResult> joined;
  Project::Game::Scripts::JoinGameRoom(rooms, token, "tutorial",
                                       [&](const platform::room::JoinResult& r) { joined = r; });
  ASSERT_TRUE(pump_.run_until([&] { return joined.has_value(); }, 30s));
  ASSERT_TRUE(joined->ok()) << joined->error_message();
  const auto room = joined->get_room();
  const auto state = room->state<Project::Game::Scripts::GameState>();
  int changes = 0;
  // Registered before the pump runs again, so changes handled during the wait below are counted.
  room->on_state_change([&] { ++changes; });
  // A first match fills with bots at once: each one arrives as a patch.
  EXPECT_TRUE(pump_.run_until([&] { return state->players->size() == 4; }, 30s)) << state->players->size();
  // The player count alone would not show that the listener ran. The next check finds this client
  // among the players by its session id.
  EXPECT_GT(changes, 0);
  EXPECT_NE(state->players->get(room->session_id()), nullptr);
  room->leave();
}

class MisnamedServers : public SecureServers {
 protected:
  // Signed by the same trusted authority, so only the name in the certificate can cause the
  // refusal.
  test_support::TestServers servers_{secure_servers(certificates().other_host())};
};

TEST_F(MisnamedServers, BothTransportsRefuseACertificateForAnotherHost) {
  HttpRequest request;
  request.url = servers_.api_url() + "/tramzo/address.json";
  const HttpResponse reply = exchange(request);
  EXPECT_EQ(reply.status, 0);
  EXPECT_NE(reply.error.find("SSL"), std::string::npos) << reply.error;

  // The WebSocket by itself, so that its own verification is what refuses.
  std::optional<platform::net::NetworkFailure> failure;
  // Set only if the handshake completes; it must still be false when the channel has closed.
  bool opened = false;
  platform::net::WebSocketChannel::Handlers handlers;
  handlers.opened = [&] { opened = true; };
  handlers.closed = [&](int, std::optional<platform::net::NetworkFailure> f) {
    failure = f.value_or(platform::net::NetworkFailure{"closed without a failure"});
  };
  // Parses the wss address into host, port and security flag, and connects without the HTTP
  // client, whose refusal was checked above.
  auto channel = platform::net::WebSocketChannel::connect(pump_, platform::net::Endpoint::parse(servers_.rooms_url()),
                                                          "/", trust_, 10s, std::move(handlers));
  ASSERT_TRUE(pump_.run_until([&] { return failure.has_value(); }, 20s));
  EXPECT_FALSE(opened);
  EXPECT_NE(failure->message.find("certificate verify failed"), std::string::npos) << failure->message;

  // And the room client as the game uses it: the seat request already fails.
  platform::room::Client rooms(pump_, *http_, servers_.rooms_url(), trust_);
  std::optional<platform::room::JoinResult> joined;
  // The token need not be valid, because the connection is refused before a server could look at
  // it.
  Project::Game::Scripts::JoinGameRoom(rooms, "any-token", "classic",
                                       [&](const platform::room::JoinResult& r) { joined = r; });
  ASSERT_TRUE(pump_.run_until([&] { return joined.has_value(); }, 20s));
  // The pointer is set only when the error is of this type, which separates a failed connection
  // from a server that turned the join down.
  EXPECT_NE(joined->error_as<platform::room::TransportError>(), nullptr) << joined->error_message();
}

}  // namespace
