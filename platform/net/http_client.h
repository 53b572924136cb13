#pragma once
// HTTP for every caller of the process (web service calls, matchmaking, image downloads): one
// request in, one response out through a callback that runs on the thread polling the IoPump.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/tls_trust.h"

namespace platform::net {

class IoPump;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";  // any verb; GET and HEAD send no body
  std::string url;             // http:// or https://
  HttpHeaders headers;
  std::string body;
  std::chrono::milliseconds timeout{15000};  // for the whole exchange, connection included
  // Replies larger than this fail instead of filling memory.
  std::size_t max_reply_bytes = 16u << 20;
};

struct HttpResponse {
  int status = 0;       // 0 when no reply came (no connection, time-out, TLS refused, reply too large)
  HttpHeaders headers;  // names in lower case, in the order received
  std::string body;
  std::string error;       // why no reply came; empty when status is set
  bool timed_out = false;  // no reply came within the request's time limit

  // The first header of that name (case-insensitive), if any.
  std::optional<std::string> header(std::string_view name) const;
};

// One request in flight, shared by the client and its handle.
class HttpCall {
 public:
  virtual ~HttpCall() = default;
  // Stops the request; its callback never runs afterwards.
  virtual void abort() = 0;
  // Whether the callback has run or the request was aborted.
  virtual bool is_done() const = 0;
};

// What send() returns. Dropping it leaves the request running; abort() stops the callback.
class HttpHandle {
 public:
  HttpHandle() = default;
  explicit HttpHandle(std::shared_ptr<HttpCall> call) : call_(std::move(call)) {}
  void abort() {
    if (call_) call_->abort();
  }
  bool is_done() const { return !call_ || call_->is_done(); }

 private:
  std::shared_ptr<HttpCall> call_;
};

class HttpClient {
 public:
  using Callback = std::function<void(HttpResponse response)>;
  virtual ~HttpClient() = default;
  // Starts the request; `done` runs once, later, from the pump's poll (never inside send).
  virtual HttpHandle send(HttpRequest request, Callback done) = 0;
};

// The real client (libcurl's multi interface) completing on `pump`.
std::unique_ptr<HttpClient> make_http_client(IoPump& pump, TlsTrust trust = {});

// The process's client on IoPump::shared(), made on first use with the system store.
HttpClient& process_http_client();
// Replaces the process's client (a test with its own CA, the Android build); null restores the
// real one.
void set_process_http_client(std::unique_ptr<HttpClient> client);

}  // namespace platform::net
