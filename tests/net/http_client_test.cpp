// The HTTP client against a real server on loopback: what goes out, what comes back, every way a
// request can fail, and that callbacks only ever run from the pump.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

#include "platform/net/http_client.h"
#include "platform/net/io_pump.h"
#include "tests/net/echo_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using platform::net::HttpClient;
using platform::net::HttpHandle;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using platform::net::IoPump;

// Holds one pump and one client per test. Replies arrive only while the pump runs, so the tests
// drive it through exchange() or directly with run_until() and run_for().
class HttpClientTest : public ::testing::Test {
 protected:
  // Sends and pumps until the reply; fails the test when none comes.
  HttpResponse exchange(HttpClient& client, HttpRequest request) {
    // Stays unset until the callback runs, which tells a missing reply apart from one that reports
    // a failure with status 0.
    std::optional<HttpResponse> reply;
    client.send(std::move(request), [&](HttpResponse r) { reply = std::move(r); });
    // Checked before the pump runs: send() may only start the request, even when it could refuse
    // it at once.
    EXPECT_FALSE(reply) << "a callback ran inside send()";
    EXPECT_TRUE(pump_.run_until([&] { return reply.has_value(); }, 20s)) << "no callback";
    // After a time-out the caller gets a default reply, so its own checks can still run on a valid
    // object.
    return reply.value_or(HttpResponse{});
  }
  HttpResponse exchange(HttpRequest request) { return exchange(*client_, std::move(request)); }

  // Leaves headers, time limit and reply size limit at their defaults; tests that need others set
  // them on the result.
  static HttpRequest request(std::string method, std::string url, std::string body = {}) {
    HttpRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    r.body = std::move(body);
    return r;
  }

  // Must stay above client_: members are built in this order and destroyed in reverse, so the
  // client is made from a live pump and goes away before it.
  IoPump pump_;
  std::unique_ptr<HttpClient> client_ = platform::net::make_http_client(pump_);
};

class HttpClientEcho : public HttpClientTest {
 protected:
  // Started anew for each test, without a certificate. Its constructor returns once the port has
  // been read, so url() can be used at once.
  net_test::EchoServer server_;
};

TEST_F(HttpClientEcho, EachMethodArrivesWithItsBodyAndHeaders) {
  struct Case {
    std::string method;
    std::string body;
    std::string arrives;  // the body the server read
  };
  // The escaped form body must arrive as sent, with "%D8%B9" neither decoded nor escaped again.
  // The last row sends 200,000 bytes to cover a body that goes out in pieces.
  const Case cases[] = {
      {"GET", "", ""},
      {"POST", "a=1&b=%D8%B9", "a=1&b=%D8%B9"},
      {"PUT", "name=x", "name=x"},
      {"PUT", "", ""},
      {"DELETE", "", ""},
      {"POST", std::string(200'000, 'z'), std::string(200'000, 'z')},  // larger than one write, no 100-continue wait
  };
  // The fixture answers with a JSON account of the request it read, so the checks below compare
  // what arrived, not what the client meant to send.
  for (const auto& c : cases) {
    HttpRequest r = request(c.method, server_.url("/echo?q=1"), c.body);
    r.headers = {{"Authorization", "Token abc"}, {"Content-Type", "application/x-www-form-urlencoded"}};
    const HttpResponse reply = exchange(r);
    ASSERT_EQ(reply.status, 200) << c.method << ": " << reply.error;
    EXPECT_EQ(reply.error, "");
    EXPECT_EQ(reply.header("X-FIXTURE"), "echo") << c.method;
    const auto seen = nlohmann::json::parse(reply.body);
    EXPECT_EQ(seen["method"], c.method);
    EXPECT_EQ(seen["target"], "/echo?q=1");
    EXPECT_EQ(seen["body"], c.arrives) << c.method;
    EXPECT_EQ(seen["headers"]["authorization"], "Token abc");
    EXPECT_FALSE(seen["headers"].contains("expect")) << c.method;
    // The announced length must equal the byte count of the body, 200000 for the last row. GET is
    // left out of this check.
    if (c.method != "GET") EXPECT_EQ(seen["headers"]["content-length"], std::to_string(c.body.size())) << c.method;
  }
}

// A 500 still counts as an answer: the status and body are passed on, and the error text is kept
// for requests that got no usable reply.
TEST_F(HttpClientEcho, AnErrorStatusIsAReplyWithItsBody) {
  const HttpResponse reply = exchange(request("GET", server_.url("/echo?status=500")));
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.error, "");
  EXPECT_NE(reply.body.find("\"method\":\"GET\""), std::string::npos);
}

TEST_F(HttpClientEcho, EveryFailureIsStatusZeroWithAReason) {
  // Only the time-out row sets timed_out, so the loop also proves that other failures are not
  // reported as time-outs.
  struct Case {
    const char* what;
    HttpRequest request;
    std::string reason;  // a part of the error text
    bool timed_out = false;
  };
  // The server is asked to wait 5000 ms and the client gives up after 300 ms, so the reply cannot
  // win the race.
  HttpRequest slow = request("GET", server_.url("/slow?ms=5000"));
  slow.timeout = 300ms;
  // Asks for 5000 bytes against a limit of 4000; the error must quote the limit.
  HttpRequest big = request("GET", server_.url("/bytes?n=5000"));
  big.max_reply_bytes = 4000;
  // Sent unchecked, the line break would end X-Note and make "X-Admin: 1" a header of its own.
  HttpRequest injected = request("GET", server_.url("/echo"));
  injected.headers = {{"X-Note", "a\r\nX-Admin: 1"}};
  HttpRequest bad_method = request("GE T", server_.url("/echo"));
  // "onnect" leaves out the first letter so that both "Connect" and "connect" match.
  const Case cases[] = {
      {"refused connection", request("GET", "http://127.0.0.1:1/echo"), "onnect"},
      {"time-out", slow, "", true},
      {"connection dropped before a reply", request("GET", server_.url("/drop")), ""},
      {"reply over its size limit", big, "larger than 4000 bytes"},
      {"header with a line break", injected, "invalid HTTP header"},
      {"method that is no token", bad_method, "invalid HTTP method"},
      {"other scheme", request("GET", "ftp://127.0.0.1/x"), "not an http or https address"},
  };
  // Requests that are refused before any traffic, such as the bad method, go through exchange()
  // too, so they must also report from the pump and not inside send().
  for (const auto& c : cases) {
    const HttpResponse reply = exchange(c.request);
    EXPECT_EQ(reply.status, 0) << c.what;
    EXPECT_FALSE(reply.error.empty()) << c.what;
    EXPECT_NE(reply.error.find(c.reason), std::string::npos) << c.what << ": " << reply.error;
    EXPECT_EQ(reply.timed_out, c.timed_out) << c.what << ": " << reply.error;
    // No partial data may come with a failure, which matters most for the reply cut off at its
    // size limit.
    EXPECT_EQ(reply.body, "") << c.what;
  }
}

TEST_F(HttpClientEcho, AnAbortedRequestNeverCallsBack) {
  int calls = 0;
  // Sent first and answered after about 300 ms, so it should still be in flight when the quick
  // echo reply arrives and aborts it.
  HttpHandle slow = client_->send(request("GET", server_.url("/slow?ms=300")), [&](HttpResponse) { ++calls; });
  // Declared outside the callback that assigns it, so its state can be checked once the pump has
  // run.
  HttpHandle quick;
  // Aborting from inside another request's callback, as a screen closing on a reply does.
  HttpHandle first = client_->send(request("GET", server_.url("/echo")), [&](HttpResponse) {
    ++calls;
    slow.abort();
    // Covers a request that is both started and aborted while the client is still delivering
    // another reply.
    quick = client_->send(request("GET", server_.url("/echo")), [&](HttpResponse) { ++calls; });
    quick.abort();
  });
  EXPECT_FALSE(slow.is_done());
  ASSERT_TRUE(pump_.run_until([&] { return first.is_done(); }, 10s));
  // Runs well past the 300 ms of the slow request, giving a callback that wrongly survived the
  // abort time to be counted.
  pump_.run_for(600ms);
  // The one call is that of the first request; both aborted ones stay silent yet count as done.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(slow.is_done());
  EXPECT_TRUE(quick.is_done());
}

TEST_F(HttpClientEcho, ManyRequestsAtOnceEachGetTheirOwnReply) {
  // Sized up front, so each callback writes to its own slot whatever order the replies come in.
  std::vector<std::string> bodies(20);
  int done = 0;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    // The index is captured by value because the loop moves on before a callback runs. The
    // returned handle is dropped, which must not abort the request.
    client_->send(request("POST", server_.url("/echo"), "n=" + std::to_string(i)), [&, i](HttpResponse reply) {
      bodies[i] = nlohmann::json::parse(reply.body)["body"];
      ++done;
    });
  }
  ASSERT_TRUE(pump_.run_until([&] { return done == 20; }, 20s));
  for (std::size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(bodies[i], "n=" + std::to_string(i));
}

TEST_F(HttpClientEcho, DestroyingTheClientDropsItsCallbacks) {
  int calls = 0;
  // A client of its own, since the test destroys it while the fixture's pump keeps running.
  auto client = platform::net::make_http_client(pump_);
  client->send(request("GET", server_.url("/slow?ms=200")), [&](HttpResponse) { ++calls; });
  // Long enough for the request to get under way, but shorter than the 200 ms the server waits, so
  // the client is destroyed with a request open.
  pump_.run_for(50ms);
  client.reset();
  pump_.run_for(400ms);
  EXPECT_EQ(calls, 0);

  // Destroyed from inside its own callback, as a screen that closes on a reply does.
  client = platform::net::make_http_client(pump_);
  // Still open when the echo reply destroys the client, so this callback must be dropped too.
  client->send(request("GET", server_.url("/slow?ms=300")), [&](HttpResponse) { ++calls; });
  client->send(request("GET", server_.url("/echo")), [&](HttpResponse) {
    ++calls;
    // The client is destroyed while it is running this callback, so its delivery code must not
    // touch its own members afterwards.
    client.reset();
  });
  ASSERT_TRUE(pump_.run_until([&] { return client == nullptr; }, 10s));
  pump_.run_for(500ms);
  EXPECT_EQ(calls, 1);
}

// HTTPS against a server whose certificate a throw-away authority signed.
class HttpsClient : public HttpClientTest {
 protected:
  // A new authority for each test; the default client_ is not told about it.
  test_support::TestCertificates certificates_{test_support::own_temp_dir("net-https-certificates")};
};

TEST_F(HttpsClient, AServerSignedByTheTrustedAuthorityAnswers) {
  net_test::EchoServer server(&certificates_.this_host());
  auto client = platform::net::make_http_client(pump_, {certificates_.authority().string()});
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    const HttpResponse reply = exchange(*client, request("POST", server.url("/echo", host), "a=1"));
    EXPECT_EQ(reply.status, 200) << host << ": " << reply.error;
    EXPECT_NE(reply.body.find("\"body\":\"a=1\""), std::string::npos) << host;
  }
}

TEST_F(HttpsClient, AnUntrustedOrMisnamedCertificateIsRefused) {
  net_test::EchoServer this_host(&certificates_.this_host());
  net_test::EchoServer other_host(&certificates_.other_host());
  auto trusting = platform::net::make_http_client(pump_, {certificates_.authority().string()});
  struct Case {
    const char* what;
    // A reference, so each row picks which client, and with it which trusted authority, makes the
    // request.
    HttpClient& client;
    std::string url;
  };
  // Each row breaks one condition only: the first has the right name but an unknown authority, the
  // other two a known authority but the wrong name.
  const Case cases[] = {
      {"authority not in the system store", *client_, this_host.url("/echo")},
      {"certificate naming another host", *trusting, other_host.url("/echo")},
      {"certificate naming another host, by name", *trusting, other_host.url("/echo", "localhost")},
  };
  for (const auto& c : cases) {
    const HttpResponse reply = exchange(c.client, request("GET", c.url));
    EXPECT_EQ(reply.status, 0) << c.what;
    EXPECT_EQ(reply.body, "") << c.what;
    // Looks for "SSL" so that a server that is merely unreachable does not pass as a refused
    // certificate.
    EXPECT_NE(reply.error.find("SSL"), std::string::npos) << c.what << ": " << reply.error;
  }
}

}  // namespace
