// The only translation unit that includes Boost.Asio and Boost.Beast (they are slow to compile).
#include "platform/room/transport.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include "platform/room/errors.h"

namespace platform::room {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using Tcp = asio::ip::tcp;

// Keeps the Boost.Asio type out of the header, which only declares the struct. The hint of 1 tells
// Asio that a single thread is expected to run the context.
struct IoLoop::Impl {
  asio::io_context io{1};
};

IoLoop::IoLoop() : impl_(std::make_unique<Impl>()) {}
IoLoop::~IoLoop() = default;

// An io_context that runs out of work enters the stopped state, and poll() on a stopped context
// returns without running anything. Restarting it first lets operations started since the last
// call make progress.
std::size_t IoLoop::poll() {
  if (impl_->io.stopped()) impl_->io.restart();
  return impl_->io.poll();
}

std::size_t IoLoop::run_for(std::chrono::milliseconds limit) {
  if (impl_->io.stopped()) impl_->io.restart();
  return impl_->io.run_for(limit);
}

Endpoint Endpoint::parse(const std::string& address) {
  std::string rest = address;
  const auto scheme = rest.find("://");
  std::string name = scheme == std::string::npos ? "ws" : rest.substr(0, scheme);
  if (scheme != std::string::npos) rest = rest.substr(scheme + 3);
  if (name == "wss" || name == "https")
    throw TransportError("secure room server addresses are not supported: " + address);
  if (name != "ws" && name != "http") throw TransportError("not a room server address: " + address);
  Endpoint endpoint;
  const auto slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  if (slash != std::string::npos) endpoint.path_prefix = rest.substr(slash);
  while (!endpoint.path_prefix.empty() && endpoint.path_prefix.back() == '/') endpoint.path_prefix.pop_back();
  // An IPv6 literal contains colons itself, so its brackets mark where the host ends: "[::1]:2567"
  // gives host "::1" and port "2567".
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) throw TransportError("not a room server address: " + address);
    endpoint.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size() && authority[close + 1] == ':') endpoint.port = authority.substr(close + 2);
  } else {
    // Without a colon, npos makes substr take the whole authority as the host and the port stays
    // empty.
    const auto colon = authority.rfind(':');
    endpoint.host = authority.substr(0, colon);
    if (colon != std::string::npos) endpoint.port = authority.substr(colon + 1);
  }
  // Covers both a missing port and a bare trailing colon, so "host" and "host:" both end up with
  // port 80.
  if (endpoint.port.empty()) endpoint.port = "80";
  if (endpoint.host.empty() || endpoint.port.empty()) throw TransportError("not a room server address: " + address);
  return endpoint;
}

namespace {

// Errors here surface in completion handlers, so they are wrapped for the callback instead of
// being thrown out of poll(). Beast's own timeout code becomes TimeoutError and everything else
// TransportError, with `what` opening the message, as in "matchmaking request timed out".
std::exception_ptr network_error(const beast::error_code& ec, const char* what) {
  if (ec == beast::error::timeout) return std::make_exception_ptr(TimeoutError(std::string(what) + " timed out"));
  return std::make_exception_ptr(TransportError(std::string(what) + " failed: " + ec.message()));
}

// ---- HTTP ----------------------------------------------------------------------------------

class HttpOperation : public std::enable_shared_from_this<HttpOperation> {
 public:
  HttpOperation(asio::io_context& io, Endpoint endpoint, std::string target, std::string body,
                std::chrono::milliseconds timeout, HttpRequest::Callback callback)
      : resolver_(io), stream_(io), endpoint_(std::move(endpoint)), timeout_(timeout), callback_(std::move(callback)) {
    request_.method(http::verb::post);
    request_.target(target);
    request_.version(11);
    request_.set(http::field::host, endpoint_.host + ":" + endpoint_.port);
    request_.set(http::field::content_type, "application/json");
    request_.set(http::field::accept, "application/json");
    request_.set(http::field::connection, "close");
    request_.body() = std::move(body);
    // Derives Content-Length from the body, so it has to come after the body is set.
    request_.prepare_payload();
    // Replies may hold up to 1 MiB (1 << 20 bytes) of body; a longer one fails the read and
    // reaches the callback as an error.
    parser_.body_limit(1u << 20);
  }

  // Begins the chain resolve, connect, write, read, in which each handler starts the next step or
  // calls finish(). Every lambda holds a shared pointer to the operation, keeping its buffers
  // alive while work is pending. The deadline is set once and not renewed, so connecting, writing
  // and reading share it.
  void start() {
    stream_.expires_after(timeout_);
    resolver_.async_resolve(endpoint_.host, endpoint_.port,
                            [self = shared_from_this()](beast::error_code ec, Tcp::resolver::results_type results) {
                              self->on_resolve(ec, std::move(results));
                            });
  }

  // Clearing the callback comes first: the aborted operations still complete with an error later,
  // and finish() then finds nothing to call.
  void cancel() {
    callback_ = nullptr;
    resolver_.cancel();
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

 private:
  void on_resolve(beast::error_code ec, Tcp::resolver::results_type results) {
    if (ec) return finish(network_error(ec, "room server address lookup"));
    stream_.async_connect(
        results, [self = shared_from_this()](beast::error_code e, const Tcp::endpoint&) { self->on_connect(e); });
  }
  void on_connect(beast::error_code ec) {
    if (ec) return finish(network_error(ec, "matchmaking connection"));
    // The overload taking an error code keeps a failure from throwing. The result is not examined,
    // since this option affects only latency.
    stream_.socket().set_option(Tcp::no_delay(true), ec);
    http::async_write(stream_, request_,
                      [self = shared_from_this()](beast::error_code e, std::size_t) { self->on_write(e); });
  }
  void on_write(beast::error_code ec) {
    if (ec) return finish(network_error(ec, "matchmaking request"));
    http::async_read(stream_, buffer_, parser_,
                     [self = shared_from_this()](beast::error_code e, std::size_t) { self->on_read(e); });
  }
  // An HTTP error status is not a failure at this level: a 404 arrives as a response with a null
  // error, and the caller has to check the status.
  void on_read(beast::error_code ec) {
    if (ec) return finish(network_error(ec, "matchmaking reply"));
    HttpResponse response;
    response.status = static_cast<int>(parser_.get().result_int());
    response.body = std::move(parser_.get().body());
    beast::error_code ignored;
    stream_.socket().shutdown(Tcp::socket::shutdown_both, ignored);
    finish(nullptr, std::move(response));
  }
  // The callback is moved out and the member cleared before the call, so it can run only once, and
  // calling cancel() from inside it does not destroy the function being executed.
  void finish(std::exception_ptr error, HttpResponse response = {}) {
    auto callback = std::move(callback_);
    callback_ = nullptr;
    if (callback) callback(std::move(error), std::move(response));
  }

  Tcp::resolver resolver_;
  beast::tcp_stream stream_;
  Endpoint endpoint_;
  std::chrono::milliseconds timeout_;
  HttpRequest::Callback callback_;
  http::request<http::string_body> request_;
  beast::flat_buffer buffer_;
  http::response_parser<http::string_body> parser_;
};

// Ties the operation to its owner's interest in it: destroying the handle cancels the request,
// while the operation object itself lives on until its pending handlers have run.
class HttpRequestHandle final : public HttpRequest {
 public:
  explicit HttpRequestHandle(std::shared_ptr<HttpOperation> op) : op_(std::move(op)) {}
  ~HttpRequestHandle() override { op_->cancel(); }
  void cancel() override { op_->cancel(); }

 private:
  std::shared_ptr<HttpOperation> op_;
};

// ---- Timer ---------------------------------------------------------------------------------

class TimerHandle final : public Timer {
 public:
  // The wait handler shares ownership of the state, so it can still run after the handle is gone.
  TimerHandle(asio::io_context& io, std::chrono::milliseconds delay, std::function<void()> fire)
      : state_(std::make_shared<State>(io)) {
    state_->fire = std::move(fire);
    state_->timer.expires_after(delay);
    state_->timer.async_wait([state = state_](const beast::error_code& ec) {
      // Cancelling cannot recall an expiry that is already queued, which arrives without an error.
      // The emptied function is what stops it in that case.
      if (ec || !state->fire) return;
      // Moved to a local because the function may drop its own Timer handle, whose destructor
      // clears state->fire.
      auto fire = std::move(state->fire);
      state->fire = nullptr;
      fire();
    });
  }
  ~TimerHandle() override {
    state_->fire = nullptr;
    state_->timer.cancel();
  }

 private:
  struct State {
    explicit State(asio::io_context& io) : timer(io) {}
    asio::steady_timer timer;
    std::function<void()> fire;
  };
  std::shared_ptr<State> state_;
};

// ---- WebSocket -----------------------------------------------------------------------------

class WebSocketOperation : public std::enable_shared_from_this<WebSocketOperation> {
 public:
  WebSocketOperation(asio::io_context& io, Endpoint endpoint, std::string target, std::chrono::milliseconds timeout,
                     WebSocketChannel::Handlers handlers)
      : resolver_(io),
        ws_(io),
        endpoint_(std::move(endpoint)),
        target_(std::move(target)),
        timeout_(timeout),
        handlers_(std::move(handlers)) {}

  // Begins the chain resolve, connect, handshake, then a loop of reads that runs until the channel
  // ends. The timeout set here covers the TCP connect; on_connect() hands over to the websocket's
  // timers.
  void start() {
    beast::get_lowest_layer(ws_).expires_after(timeout_);
    resolver_.async_resolve(endpoint_.host, endpoint_.port,
                            [self = shared_from_this()](beast::error_code ec, Tcp::resolver::results_type results) {
                              self->on_resolve(ec, std::move(results));
                            });
  }

  // Messages sent before the handshake completes or after close() are dropped without notice.
  void send(std::vector<std::uint8_t> message) {
    if (!open_ || closing_) return;
    outbox_.push_back(std::move(message));
    // A size of 1 means the queue was empty and no write is running. Otherwise on_write() picks
    // the message up in turn, because Beast allows only one outstanding write per stream.
    if (outbox_.size() == 1) write_next();
  }

  // Refuses new messages from here on but lets queued ones go out first: with a non-empty outbox,
  // the last on_write() starts the closing handshake.
  void close(int code) {
    if (!open_ || closing_ || ended_) return;
    closing_ = true;
    close_code_ = code;
    if (outbox_.empty()) start_close();
  }

  // Setting ended_ makes completions that arrive later return at once, and emptying the handlers
  // means that not even `closed` is reported.
  void abort() {
    handlers_ = {};
    ended_ = true;
    resolver_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  // Both flags are needed because abort() sets ended_ but leaves open_ as it was.
  bool is_open() const { return open_ && !ended_; }

 private:
  void on_resolve(beast::error_code ec, Tcp::resolver::results_type results) {
    if (ended_) return;
    if (ec) return fail(network_error(ec, "room server address lookup"));
    beast::get_lowest_layer(ws_).async_connect(
        results, [self = shared_from_this()](beast::error_code e, const Tcp::endpoint&) { self->on_connect(e); });
  }
  void on_connect(beast::error_code ec) {
    if (ended_) return;
    if (ec) return fail(network_error(ec, "room connection"));
    beast::get_lowest_layer(ws_).socket().set_option(Tcp::no_delay(true), ec);
    // The handshake runs under the websocket's own timer from here on.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout limits{};
    limits.handshake_timeout = timeout_;
    limits.idle_timeout = std::chrono::seconds(20);  // the server pings every few seconds
    limits.keep_alive_pings = true;
    ws_.set_option(limits);
    // Incoming messages may be up to 4 MiB (4 << 20 bytes). A larger one fails the read, which
    // ends the channel with code 1006.
    ws_.read_message_max(4u << 20);
    ws_.binary(true);
    ws_.async_handshake(endpoint_.host + ":" + endpoint_.port, target_,
                        [self = shared_from_this()](beast::error_code e) { self->on_handshake(e); });
  }
  void on_handshake(beast::error_code ec) {
    if (ended_) return;
    if (ec) return fail(network_error(ec, "room connection handshake"));
    open_ = true;
    if (handlers_.opened) handlers_.opened();
    // The handler may have called abort(), in which case no read may be started.
    if (ended_) return;
    read_next();
  }
  void read_next() {
    ws_.async_read(inbox_, [self = shared_from_this()](beast::error_code e, std::size_t) { self->on_read(e); });
  }
  void on_read(beast::error_code ec) {
    if (ended_) return;
    if (ec) {
      // 1006 stands for any failure other than a proper close. After a closing handshake the
      // peer's own code is used, or 1005 if its frame carried none.
      int code = 1006;
      if (ec == websocket::error::closed) {
        code = ws_.reason().code == websocket::close_code::none ? 1005 : static_cast<int>(ws_.reason().code);
      }
      return end(code);
    }
    const auto data = inbox_.cdata();
    if (handlers_.message) handlers_.message(static_cast<const std::uint8_t*>(data.data()), data.size());
    // async_read appends to the buffer, so the message must be removed before the next read. The
    // pointer given to the handler is therefore valid only during the call.
    inbox_.consume(inbox_.size());
    if (ended_) return;
    read_next();
  }
  void write_next() {
    // The buffer refers to the bytes of the front element without copying them, so that element
    // stays in the queue until on_write() pops it. Appending to a deque leaves references to its
    // elements valid.
    ws_.async_write(asio::buffer(outbox_.front()),
                    [self = shared_from_this()](beast::error_code e, std::size_t) { self->on_write(e); });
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
  // Runs only once the outbox is empty. A close_code_ of 0 leaves the reason at its default, which
  // sends a frame without a code.
  void start_close() {
    websocket::close_reason reason;
    if (close_code_ != 0) reason.code = static_cast<websocket::close_code>(close_code_);
    ws_.async_close(reason, [self = shared_from_this()](beast::error_code) {
      // The read in flight reports the end with the peer's code.
    });
  }
  // Ends a channel that never opened, so `closed` receives an error along with 1006. It is moved
  // out before the handlers are cleared, so it survives to be called last.
  void fail(std::exception_ptr error) {
    if (ended_) return;
    ended_ = true;
    auto closed = std::move(handlers_.closed);
    handlers_ = {};
    if (closed) closed(1006, std::move(error));
  }
  // Ends a channel that had opened, with a null error. State is updated and the socket closed
  // before `closed` runs, so that handler already sees is_open() as false.
  void end(int code) {
    if (ended_) return;
    ended_ = true;
    open_ = false;
    auto closed = std::move(handlers_.closed);
    handlers_ = {};
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    if (closed) closed(code, nullptr);
  }

  Tcp::resolver resolver_;
  websocket::stream<beast::tcp_stream> ws_;
  Endpoint endpoint_;
  std::string target_;
  std::chrono::milliseconds timeout_;
  WebSocketChannel::Handlers handlers_;
  beast::flat_buffer inbox_;
  std::deque<std::vector<std::uint8_t>> outbox_;
  bool open_ = false;
  bool closing_ = false;
  // Set once by fail(), end() or abort() and never reset; it keeps `closed` from being reported
  // twice.
  bool ended_ = false;
  int close_code_ = 0;
};

class WebSocketHandle final : public WebSocketChannel {
 public:
  explicit WebSocketHandle(std::shared_ptr<WebSocketOperation> op) : op_(std::move(op)) {}
  ~WebSocketHandle() override { op_->abort(); }
  void send(std::vector<std::uint8_t> message) override { op_->send(std::move(message)); }
  void close(int code) override { op_->close(code); }
  void abort() override { op_->abort(); }
  bool is_open() const override { return op_->is_open(); }

 private:
  std::shared_ptr<WebSocketOperation> op_;
};

}  // namespace

std::shared_ptr<HttpRequest> HttpRequest::post(IoLoop& loop, const Endpoint& endpoint, std::string target,
                                               std::string body, std::chrono::milliseconds timeout, Callback callback) {
  auto op = std::make_shared<HttpOperation>(loop.impl().io, endpoint, std::move(target), std::move(body), timeout,
                                            std::move(callback));
  // Must follow make_shared, since start() calls shared_from_this(). Asio does not run handlers
  // inside the initiating call, so the callback cannot fire before the handle is returned.
  op->start();
  return std::make_shared<HttpRequestHandle>(std::move(op));
}

std::unique_ptr<Timer> Timer::start(IoLoop& loop, std::chrono::milliseconds delay, std::function<void()> fire) {
  return std::make_unique<TimerHandle>(loop.impl().io, delay, std::move(fire));
}

std::unique_ptr<WebSocketChannel> WebSocketChannel::connect(IoLoop& loop, const Endpoint& endpoint, std::string target,
                                                            std::chrono::milliseconds timeout, Handlers handlers) {
  auto op =
      std::make_shared<WebSocketOperation>(loop.impl().io, endpoint, std::move(target), timeout, std::move(handlers));
  op->start();
  return std::make_unique<WebSocketHandle>(std::move(op));
}

}  // namespace platform::room
