#pragma once
// A WebSocket carrying binary messages, plain (ws://) or over TLS (wss://) with the server's
// certificate and host name verified. Handlers run from the pump's poll.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/endpoint.h"
#include "platform/net/tls_trust.h"

namespace platform::net {

class IoPump;

// Why a connection never opened.
struct NetworkFailure {
  std::string message;
  bool timed_out = false;
};

class WebSocketChannel {
 public:
  struct Handlers {
    std::function<void()> opened;
    std::function<void(const std::uint8_t* data, std::size_t size)> message;
    // Once, when the channel ends: the peer's close code (1005 when it gave none, 1006 when the
    // connection broke), and the failure when it never opened.
    std::function<void(int code, std::optional<NetworkFailure> failure)> closed;
  };
  // `target` is the path and query on the server; `timeout` limits connecting and the handshakes.
  static std::unique_ptr<WebSocketChannel> connect(IoPump& pump, const Endpoint& endpoint, std::string target,
                                                   const TlsTrust& trust, std::chrono::milliseconds timeout,
                                                   Handlers handlers);
  virtual ~WebSocketChannel() = default;
  virtual void send(std::vector<std::uint8_t> message) = 0;
  // Starts the closing handshake; `code` 0 sends a close frame without a code.
  virtual void close(int code) = 0;
  // Drops the connection at once; no handler runs afterwards.
  virtual void abort() = 0;
  virtual bool is_open() const = 0;
};

}  // namespace platform::net
