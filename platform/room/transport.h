#pragma once
// The network under the room client: an I/O loop polled on the main thread, one-shot HTTP
// requests and WebSocket channels. Boost.Asio and Boost.Beast stay inside Transport.cpp.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::room {

// Owns the sockets and timers; poll() runs every completed operation's handler on the calling
// thread and returns at once. The frame loop calls it once per frame.
class IoLoop {
 public:
  IoLoop();
  ~IoLoop();
  IoLoop(const IoLoop&) = delete;
  IoLoop& operator=(const IoLoop&) = delete;

  std::size_t poll();
  // Waits up to `limit` for work and runs what completes (tools and tests; never in a frame).
  std::size_t run_for(std::chrono::milliseconds limit);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// "ws://host:port/prefix" or "http://host:port/prefix"; secure schemes are refused.
struct Endpoint {
  std::string host;
  std::string port;
  std::string path_prefix;  // without a trailing slash; may be empty
  static Endpoint parse(const std::string& address);
};

struct HttpResponse {
  int status = 0;
  std::string body;
};

// One HTTP POST. The callback runs once, from poll(), with either a response or an error
// (TransportError, TimeoutError). Dropping the handle or calling cancel() stops it silently.
class HttpRequest {
 public:
  using Callback = std::function<void(std::exception_ptr error, HttpResponse response)>;
  static std::shared_ptr<HttpRequest> post(IoLoop& loop, const Endpoint& endpoint, std::string target, std::string body,
                                           std::chrono::milliseconds timeout, Callback callback);
  virtual ~HttpRequest() = default;
  virtual void cancel() = 0;
};

// Runs a function once after a delay, from poll(), unless the handle is dropped first.
class Timer {
 public:
  static std::unique_ptr<Timer> start(IoLoop& loop, std::chrono::milliseconds delay, std::function<void()> fire);
  virtual ~Timer() = default;
};

// A WebSocket carrying binary messages.
class WebSocketChannel {
 public:
  struct Handlers {
    std::function<void()> opened;
    std::function<void(const std::uint8_t* data, std::size_t size)> message;
    // Once, when the channel ends: the peer's close code (1005 when it gave none, 1006 when the
    // connection broke), and an error when it never opened (TransportError, TimeoutError).
    std::function<void(int code, std::exception_ptr error)> closed;
  };
  static std::unique_ptr<WebSocketChannel> connect(IoLoop& loop, const Endpoint& endpoint, std::string target,
                                                   std::chrono::milliseconds timeout, Handlers handlers);
  virtual ~WebSocketChannel() = default;
  virtual void send(std::vector<std::uint8_t> message) = 0;
  // Starts the closing handshake; `code` 0 sends a close frame without a code.
  virtual void close(int code) = 0;
  // Drops the connection at once; no handler runs afterwards.
  virtual void abort() = 0;
  virtual bool is_open() const = 0;
};

}  // namespace platform::room
