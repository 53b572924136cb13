// The WebSocket channel on Boost.Beast, plain or over OpenSSL through Asio's ssl stream. The only
// translation unit that includes Beast (it is slow to compile).
#include "platform/net/websocket_channel.h"

#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>

#include "platform/net/io_pump_impl.h"

namespace platform::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using Tcp = asio::ip::tcp;

namespace {

// Only a Beast timer expiry sets the timed-out flag; other errors carry the system's message. A
// connect that runs out of time reads "room connection timed out".
NetworkFailure failure_of(const beast::error_code& ec, const std::string& what) {
  if (ec == beast::error::timeout) return {what + " timed out", true};
  return {what + " failed: " + ec.message(), false};
}

// Counts as an address only when Asio can parse the whole text, so a DNS name yields false.
// on_connect() uses this to leave the TLS server name out for a bare address.
bool is_ip_address(const std::string& host) {
  beast::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

// Verifies against the system store, or only against the test's own authority. A store that
// cannot be read leaves `fault` set, and the connection fails with it.
std::unique_ptr<ssl::context> tls_context(const TlsTrust& trust, std::string& fault) {
  auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
  // The tls_client method negotiates a version with the server; this floor makes it refuse
  // anything older than TLS 1.2.
  SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
  context->set_verify_mode(ssl::verify_peer);
  beast::error_code ec;
  // `*kSystemCaFolder` tests the first character, so the empty string used off Android falls
  // through to the library's default paths. A given ca_file skips both system branches.
  if (trust.ca_file.empty() && *kSystemCaFolder) {
    context->add_verify_path(kSystemCaFolder, ec);
  } else if (trust.ca_file.empty()) {
    context->set_default_verify_paths(ec);
  } else {
    context->load_verify_file(trust.ca_file, ec);
  }
  // The context is returned even after a failure; start() looks at the fault before it touches the
  // network. For the system store the parentheses in the message are empty.
  if (ec) fault = "the trusted certificates could not be read (" + trust.ca_file + "): " + ec.message();
  return context;
}

using PlainSocket = websocket::stream<beast::tcp_stream>;
using SecureSocket = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Hides the socket type, so that WebSocketHandle can drive a plain or a secure operation without
// being a template.
class ChannelOperation {
 public:
  virtual ~ChannelOperation() = default;
  virtual void send(std::vector<std::uint8_t> message) = 0;
  virtual void close(int code) = 0;
  virtual void abort() = 0;
  virtual bool is_open() const = 0;
};

// One connection's state machine: resolve, connect, TLS handshake when secure, WebSocket
// handshake, then a loop of reads. Each pending callback holds a shared_ptr to the object, so it
// outlives its handle until the last one has run. After ended_ is set the completions return
// without touching a handler. There is no locking: calls must come from the thread that polls the
// pump.
template <class Socket>
class WebSocketOperation final : public ChannelOperation,
                                 public std::enable_shared_from_this<WebSocketOperation<Socket>> {
  static constexpr bool kSecure = std::is_same_v<Socket, SecureSocket>;

 public:
  WebSocketOperation(asio::io_context& io, Endpoint endpoint, std::string target, std::unique_ptr<ssl::context> tls,
                     std::string tls_fault, std::chrono::milliseconds timeout, WebSocketChannel::Handlers handlers)
      : io_(io),
        tls_fault_(std::move(tls_fault)),
        resolver_(io),
        tls_(std::move(tls)),
        ws_(make_socket(io, tls_.get())),
        endpoint_(std::move(endpoint)),
        target_(std::move(target)),
        timeout_(timeout),
        handlers_(std::move(handlers)) {}

  // Needs a shared_ptr owner already in place, because shared_from_this() throws without one; that
  // is why the constructor does not start the work itself.
  void start() {
    if (!tls_fault_.empty()) {
      // Posted rather than called, so `closed` runs from a later poll and not inside connect(),
      // before the caller holds its channel.
      asio::post(io_, [self = this->shared_from_this()] { self->fail({self->tls_fault_, false}); });
      return;
    }
    // One deadline is set here for the stream, so time spent on the lookup is taken from what the
    // connect and the TLS handshake have left. The WebSocket handshake gets a fresh `timeout_` in
    // on_secured().
    beast::get_lowest_layer(ws_).expires_after(timeout_);
    resolver_.async_resolve(endpoint_.host, endpoint_.port,
                            [self = this->shared_from_this()](beast::error_code ec, Tcp::resolver::results_type found) {
                              self->on_resolve(ec, std::move(found));
                            });
  }

  // Messages sent before the channel opens or after close() are dropped silently. Beast allows one
  // write at a time, and the message being written stays at the front of outbox_: a first send
  // makes the size 1 and starts writing, a second makes it 2 and waits for on_write().
  void send(std::vector<std::uint8_t> message) override {
    if (!open_ || closing_ || ended_) return;
    outbox_.push_back(std::move(message));
    if (outbox_.size() == 1) write_next();
  }

  // Ignored before the channel is open. Messages already queued still go out first: with a
  // non-empty outbox the close frame is left to on_write(), after the last of them.
  void close(int code) override {
    if (!open_ || closing_ || ended_) return;
    closing_ = true;
    close_code_ = code;
    if (outbox_.empty()) start_close();
  }

  // Handlers are dropped and ended_ is set before the socket closes, so the cancelled operations,
  // which complete in a later poll, find nothing to report.
  void abort() override {
    handlers_ = {};
    ended_ = true;
    resolver_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  // abort() leaves open_ as it was, hence the second test. The answer stays true while a closing
  // handshake is under way, although send() already drops messages.
  bool is_open() const override { return open_ && !ended_; }

 private:
  static Socket make_socket(asio::io_context& io, ssl::context* tls) {
    if constexpr (kSecure) {
      return Socket(io, *tls);
    } else {
      return Socket(io);
    }
  }

  void on_resolve(beast::error_code ec, Tcp::resolver::results_type found) {
    if (ended_) return;
    if (ec) return fail(failure_of(ec, "room server address lookup"));
    // Tries the resolved addresses in turn until one accepts, all within the deadline set in
    // start().
    beast::get_lowest_layer(ws_).async_connect(
        found, [self = this->shared_from_this()](beast::error_code e, const Tcp::endpoint&) { self->on_connect(e); });
  }

  void on_connect(beast::error_code ec) {
    if (ended_) return;
    if (ec) return fail(failure_of(ec, "room connection"));
    // Turns off Nagle's algorithm, so small messages are not held back to be merged. An error here
    // does not end the connection.
    beast::get_lowest_layer(ws_).socket().set_option(Tcp::no_delay(true), ec);
    if constexpr (kSecure) {
      auto& tls = ws_.next_layer();
      // The name the certificate must carry; servers hosting several names pick by it.
      if (!is_ip_address(endpoint_.host)) SSL_set_tlsext_host_name(tls.native_handle(), endpoint_.host.c_str());
      // verify_peer alone checks only the certificate chain; this callback adds the match with the
      // host, and has to be in place before the handshake starts.
      tls.set_verify_callback(ssl::host_name_verification(endpoint_.host));
      tls.async_handshake(ssl::stream_base::client,
                          [self = this->shared_from_this()](beast::error_code e) { self->on_secured(e); });
    } else {
      on_secured({});
    }
  }

  void on_secured(beast::error_code ec) {
    if (ended_) return;
    if (ec) return fail(failure_of(ec, "secure room connection"));
    // The handshake runs under the websocket's own timer from here on.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout limits{};
    limits.handshake_timeout = timeout_;
    // With keep-alive pings on, a quiet but living peer still answers in time. If nothing arrives
    // for the whole period, the pending read fails and the channel ends with 1006.
    limits.idle_timeout = std::chrono::seconds(20);  // the server pings every few seconds
    limits.keep_alive_pings = true;
    ws_.set_option(limits);
    // 4u << 20 is 4,194,304 bytes (4 MiB); a larger incoming message fails the read and so ends
    // the channel.
    ws_.read_message_max(4u << 20);
    // Applies to outgoing messages only; on_read() hands over incoming ones without checking their
    // kind.
    ws_.binary(true);
    ws_.async_handshake(endpoint_.authority(), target_,
                        [self = this->shared_from_this()](beast::error_code e) { self->on_handshake(e); });
  }

  void on_handshake(beast::error_code ec) {
    if (ended_) return;
    if (ec) return fail(failure_of(ec, "room connection handshake"));
    // Set before the handler runs, so that `opened` can send at once. The handler may also abort
    // the channel, which is why ended_ is tested again before the first read.
    open_ = true;
    if (handlers_.opened) handlers_.opened();
    if (ended_) return;
    read_next();
  }

  void read_next() {
    ws_.async_read(inbox_, [self = this->shared_from_this()](beast::error_code e, std::size_t) { self->on_read(e); });
  }

  void on_read(beast::error_code ec) {
    if (ended_) return;
    if (ec) {
      // 1006 stands for any broken connection. Only a completed close carries the peer's code, for
      // example 1000, and a close frame without one becomes 1005.
      int code = 1006;
      if (ec == websocket::error::closed) {
        code = ws_.reason().code == websocket::close_code::none ? 1005 : static_cast<int>(ws_.reason().code);
      }
      return end(code);
    }
    const auto data = inbox_.cdata();
    // The flat buffer keeps the message in one contiguous block, so one pointer and a size
    // suffice. The pointer is good only during the call, as the bytes are consumed right after; a
    // handler that needs them later must copy.
    if (handlers_.message) handlers_.message(static_cast<const std::uint8_t*>(data.data()), data.size());
    inbox_.consume(inbox_.size());
    if (ended_) return;
    read_next();
  }

  // The buffer refers to the queued bytes without copying them. Adding to the back of a deque
  // leaves references to its elements valid, so send() may queue more while this write runs.
  void write_next() {
    ws_.async_write(asio::buffer(outbox_.front()),
                    [self = this->shared_from_this()](beast::error_code e, std::size_t) { self->on_write(e); });
  }

  void on_write(beast::error_code ec) {
    if (ended_) return;
    outbox_.pop_front();
    if (ec) {
      outbox_.clear();
      return;  // the pending read reports the broken connection
    }
    if (!outbox_.empty()) return write_next();
    if (closing_) start_close();
  }

  // Code 0 leaves the reason at its default, which sends a close frame with no code.
  void start_close() {
    websocket::close_reason reason;
    if (close_code_ != 0) reason.code = static_cast<websocket::close_code>(close_code_);
    ws_.async_close(reason, [self = this->shared_from_this()](beast::error_code) {
      // The read in flight reports the end with the peer's code.
    });
  }

  // Ends a channel that never opened, while end() serves one that did. `closed` is moved out
  // first, so it runs at most once and survives the clearing of handlers_; ended_ is already set
  // should it call back into the channel.
  void fail(NetworkFailure failure) {
    if (ended_) return;
    ended_ = true;
    auto closed = std::move(handlers_.closed);
    handlers_ = {};
    if (closed) closed(1006, std::move(failure));
  }

  void end(int code) {
    if (ended_) return;
    ended_ = true;
    open_ = false;
    auto closed = std::move(handlers_.closed);
    handlers_ = {};
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    if (closed) closed(code, std::nullopt);
  }

  asio::io_context& io_;
  std::string tls_fault_;
  Tcp::resolver resolver_;
  std::unique_ptr<ssl::context> tls_;  // before the socket, which uses it
  Socket ws_;
  Endpoint endpoint_;
  std::string target_;
  std::chrono::milliseconds timeout_;
  WebSocketChannel::Handlers handlers_;
  beast::flat_buffer inbox_;
  std::deque<std::vector<std::uint8_t>> outbox_;
  bool open_ = false;
  bool closing_ = false;
  bool ended_ = false;
  int close_code_ = 0;
};

// The caller's end of the connection. Destroying it aborts, so no handler runs afterwards, while
// the operation itself lives on until its pending callbacks have drained.
class WebSocketHandle final : public WebSocketChannel {
 public:
  explicit WebSocketHandle(std::shared_ptr<ChannelOperation> op) : op_(std::move(op)) {}
  ~WebSocketHandle() override { op_->abort(); }
  void send(std::vector<std::uint8_t> message) override { op_->send(std::move(message)); }
  void close(int code) override { op_->close(code); }
  void abort() override { op_->abort(); }
  bool is_open() const override { return op_->is_open(); }

 private:
  std::shared_ptr<ChannelOperation> op_;
};

template <class Socket>
std::unique_ptr<WebSocketChannel> start_channel(asio::io_context& io, const Endpoint& endpoint, std::string target,
                                                std::unique_ptr<ssl::context> tls, std::string tls_fault,
                                                std::chrono::milliseconds timeout,
                                                WebSocketChannel::Handlers handlers) {
  auto op = std::make_shared<WebSocketOperation<Socket>>(io, endpoint, std::move(target), std::move(tls),
                                                         std::move(tls_fault), timeout, std::move(handlers));
  op->start();
  return std::make_unique<WebSocketHandle>(std::move(op));
}

}  // namespace

// A certificate store that cannot be read is not reported here: the channel is still returned, and
// `closed` receives the failure from a later poll.
std::unique_ptr<WebSocketChannel> WebSocketChannel::connect(IoPump& pump, const Endpoint& endpoint, std::string target,
                                                            const TlsTrust& trust, std::chrono::milliseconds timeout,
                                                            Handlers handlers) {
  auto& io = pump.impl().io;
  if (!endpoint.secure) {
    return start_channel<PlainSocket>(io, endpoint, std::move(target), nullptr, {}, timeout, std::move(handlers));
  }
  std::string fault;
  auto tls = tls_context(trust, fault);
  return start_channel<SecureSocket>(io, endpoint, std::move(target), std::move(tls), std::move(fault), timeout,
                                     std::move(handlers));
}

}  // namespace platform::net
