// The HTTP client on libcurl's multi interface. Curl's sockets and its timer are watched through
// the pump's Asio context (curl_multi_socket_action), so transfers advance and complete inside
// IoPump::poll on the main thread and a waiting test or benchmark sleeps in the same epoll as
// the WebSocket channels.
#include <curl/curl.h>

#include <algorithm>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cctype>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "platform/net/http_client.h"
#include "platform/net/io_pump_impl.h"

namespace platform::net {

namespace asio = boost::asio;

// Returns the first match, so of several set-cookie headers the caller sees the earliest. The
// length test must come first, because this form of std::equal reads as many characters of name as
// key has.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    const bool same =
        key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    if (same) return value;
  }
  return std::nullopt;
}

namespace {

// A function-local static runs the global start-up once even with several threads. When it throws,
// the static stays uninitialised and the next call tries again.
void init_curl_once() {
  static const bool kInitialised = [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl failed to start");
    return true;
  }();
  (void)kInitialised;
}

bool is_token(const std::string& text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '!' || c == '#' || c == '$' || c == '%' ||
           c == '&' || c == '\'' || c == '*' || c == '+' || c == '^' || c == '`' || c == '|' || c == '~';
  });
}

// A line break would end the header early and begin another, and a zero byte would cut the line
// short, because prepare() passes it on as a C string. An empty value passes.
bool is_header_value(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Why a request cannot be sent at all; empty when it can.
std::string request_fault(const HttpRequest& request) {
  if (!is_token(request.method)) return "invalid HTTP method: " + request.method;
  for (const auto& [name, value] : request.headers) {
    if (!is_token(name) || !is_header_value(value)) return "invalid HTTP header: " + name;
  }
  if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
    return "not an http or https address: " + request.url;
  }
  return {};
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class Engine;

// One request with its easy handle and the reply gathered so far. While it runs,
// Engine::transfers_ shares ownership with the caller's HttpHandle, so dropping the handle does
// not stop it. The link back to the engine is weak, so the two do not keep each other alive.
class Transfer final : public HttpCall, public std::enable_shared_from_this<Transfer> {
 public:
  Transfer(std::weak_ptr<Engine> engine, HttpRequest request, HttpClient::Callback done)
      : engine_(std::move(engine)), request_(std::move(request)), callback_(std::move(done)) {}
  ~Transfer() override;

  void abort() override;
  bool is_done() const override { return done_; }
  // The client is going away: no callback, and no cycle through a callback holding its handle.
  void abandon() {
    done_ = true;
    callback_ = nullptr;
  }

  // Sets up the easy handle; false (with the reason in `fault`) when curl refused an option.
  bool prepare(const TlsTrust& trust, std::string& fault);
  CURL* easy() const { return easy_; }

  // Delivers the outcome unless the call was aborted.
  void finish(HttpResponse response) {
    if (done_) return;
    // The flag is set and the callback moved out before the call, so is_done() is already true
    // inside it, an abort() from there does nothing, and a callback that captured its own handle
    // no longer forms a cycle with the transfer.
    done_ = true;
    auto callback = std::move(callback_);
    callback_ = nullptr;
    if (callback) callback(std::move(response));
  }
  HttpResponse outcome(CURLcode result);

 private:
  static size_t on_body(char* data, size_t size, size_t count, void* self);
  static size_t on_header(char* data, size_t size, size_t count, void* self);

  std::weak_ptr<Engine> engine_;
  // Must live as long as the transfer runs: curl reads a request body straight from here without
  // copying it.
  HttpRequest request_;
  HttpClient::Callback callback_;
  CURL* easy_ = nullptr;
  curl_slist* header_list_ = nullptr;
  char error_[CURL_ERROR_SIZE] = {};
  HttpResponse response_;
  // Set by on_body, because curl then reports a plain write error that outcome() could not tell
  // from others.
  bool too_large_ = false;
  bool done_ = false;
};

// The multi handle and the sockets it watches; shared so that pending Asio handlers can tell it
// is gone.
class Engine : public std::enable_shared_from_this<Engine> {
 public:
  // Curl keeps the raw this pointer for both callbacks, so close() has to clean up the multi
  // handle before the engine's members go.
  Engine(asio::io_context& io, TlsTrust trust) : io_(io), timer_(io), trust_(std::move(trust)) {
    init_curl_once();
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("libcurl failed to make a multi handle");
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Engine::on_socket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Engine::on_timer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  }

  ~Engine() { close(); }

  // The client is going away (perhaps from inside one of its callbacks): nothing calls back
  // from here on.
  void close() {
    if (closing_) return;
    closing_ = true;
    // Each easy handle leaves the multi handle before that is cleaned up. Curl may call on_socket
    // during both steps, so sockets_ is emptied after them.
    for (auto& [easy, transfer] : transfers_) {
      curl_multi_remove_handle(multi_, easy);
      transfer->abandon();
    }
    transfers_.clear();
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
    for (auto& [fd, socket] : sockets_) socket->forget();
    sockets_.clear();
    timer_.cancel();
  }

  HttpHandle send(HttpRequest request, HttpClient::Callback done) {
    std::string fault = closing_ ? "the HTTP client is closed" : request_fault(request);
    auto transfer = std::make_shared<Transfer>(weak_from_this(), std::move(request), std::move(done));
    if (fault.empty() && transfer->prepare(trust_, fault)) {
      if (curl_multi_add_handle(multi_, transfer->easy()) == CURLM_OK) {
        // From here the map keeps the transfer alive. Adding the handle makes curl ask for a
        // timeout through on_timer, and that wait starts the transfer from the pump.
        transfers_[transfer->easy()] = transfer;
        return HttpHandle(transfer);
      }
      fault = "libcurl refused the request";
    }
    // Even a request that cannot start answers from the pump, never inside send().
    asio::post(io_, [transfer, fault] {
      HttpResponse response;
      response.error = fault;
      transfer->finish(std::move(response));
    });
    return HttpHandle(transfer);
  }

  void remove(Transfer& transfer) {
    if (closing_) return;
    const auto found = transfers_.find(transfer.easy());
    if (found == transfers_.end()) return;
    curl_multi_remove_handle(multi_, transfer.easy());
    transfers_.erase(found);
  }

 private:
  // One socket curl asked us to watch. Asio borrows the descriptor and never closes it.
  struct Socket {
    Socket(asio::io_context& io, curl_socket_t fd) : fd(fd), descriptor(io, fd) {}
    // release() cancels the waits and gives up the descriptor without closing it, since curl owns
    // it. A handler already queued can still run; gone tells it to stop.
    void forget() {
      gone = true;
      descriptor.release();
    }
    curl_socket_t fd;
    asio::posix::stream_descriptor descriptor;
    // The latest wish of curl as a bit set: CURL_POLL_INOUT is 3, that is IN (1) plus OUT (2), so
    // arm() can test each direction with a mask.
    int wanted = 0;
    bool reading = false;
    bool writing = false;
    bool gone = false;
  };

  static int on_socket(CURL*, curl_socket_t fd, int what, void* self, void*) {
    auto& engine = *static_cast<Engine*>(self);
    // Handled before the closing_ test, so that sockets curl drops during close() are released as
    // well.
    if (what == CURL_POLL_REMOVE) {
      const auto found = engine.sockets_.find(fd);
      if (found != engine.sockets_.end()) {
        found->second->forget();
        engine.sockets_.erase(found);
      }
      return 0;
    }
    if (engine.closing_) return 0;
    // Curl may reuse a descriptor number. The old entry was erased on removal, so a fresh Socket
    // is made, while late handlers hold the old one, marked gone.
    auto& socket = engine.sockets_[fd];
    if (!socket) socket = std::make_shared<Socket>(engine.io_, fd);
    socket->wanted = what;
    engine.watch(socket);
    return 0;
  }

  static int on_timer(CURLM*, long timeout_ms, void* self) {
    auto& engine = *static_cast<Engine*>(self);
    if (timeout_ms < 0 || engine.closing_) {
      engine.timer_.cancel();
      return 0;
    }
    // Setting a new expiry cancels the earlier wait, whose handler then returns on its error code.
    // Even a timeout of 0 goes through the pump, because curl must not be re-entered from its own
    // callback.
    engine.timer_.expires_after(std::chrono::milliseconds(timeout_ms));
    engine.timer_.async_wait([weak = engine.weak_from_this()](const boost::system::error_code& ec) {
      if (ec) return;
      if (auto alive = weak.lock()) alive->act(CURL_SOCKET_TIMEOUT, 0);
    });
    return 0;
  }

  void watch(const std::shared_ptr<Socket>& socket) {
    arm(socket, CURL_POLL_IN, &Socket::reading, asio::posix::stream_descriptor::wait_read, CURL_CSELECT_IN);
    arm(socket, CURL_POLL_OUT, &Socket::writing, asio::posix::stream_descriptor::wait_write, CURL_CSELECT_OUT);
  }

  // Waits once for the socket to be ready in one direction, if curl wants that and no wait is on.
  void arm(const std::shared_ptr<Socket>& socket, int wanted, bool Socket::*waiting,
           asio::posix::stream_descriptor::wait_type direction, int event) {
    if (!(socket->wanted & wanted) || (*socket).*waiting) return;
    (*socket).*waiting = true;
    // The handler holds the socket strongly, so its flags stay valid, but the engine weakly, so a
    // pending wait does not keep a closed client's engine alive.
    socket->descriptor.async_wait(
        direction, [weak = weak_from_this(), socket, waiting, event](const boost::system::error_code& ec) {
          (*socket).*waiting = false;
          auto alive = weak.lock();
          if (ec || socket->gone || !alive) return;
          // During act() curl may drop this socket or a callback may close the client. Both set
          // gone, so it is tested again before the wait is renewed.
          alive->act(socket->fd, event);
          if (!socket->gone) alive->watch(socket);
        });
  }

  void act(curl_socket_t fd, int events) {
    if (closing_) return;
    auto keep = shared_from_this();
    int running = 0;
    curl_multi_socket_action(multi_, fd, events, &running);
    deliver_finished();
  }

  // Takes every finished transfer off the multi handle first, then calls back: a callback may
  // abort or start other requests.
  void deliver_finished() {
    std::vector<std::pair<std::shared_ptr<Transfer>, CURLcode>> finished;
    int left = 0;
    // A message is valid until its handle leaves the multi handle, so the results are copied out
    // here and the handles removed in the next loop.
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      const auto found = transfers_.find(message->easy_handle);
      if (found == transfers_.end()) continue;
      finished.emplace_back(found->second, message->data.result);
    }
    for (auto& [transfer, result] : finished) {
      curl_multi_remove_handle(multi_, transfer->easy());
      transfers_.erase(transfer->easy());
    }
    for (auto& [transfer, result] : finished) {
      // These transfers have already left transfers_, so a close() from an earlier callback in
      // this loop did not reach them. With three finished and the first callback destroying the
      // client, the second and third are abandoned here.
      if (closing_) {
        transfer->abandon();
      } else {
        transfer->finish(transfer->outcome(result));
      }
    }
  }

  asio::io_context& io_;
  asio::steady_timer timer_;
  TlsTrust trust_;
  CURLM* multi_ = nullptr;
  std::map<curl_socket_t, std::shared_ptr<Socket>> sockets_;
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> transfers_;
  bool closing_ = false;
};

Transfer::~Transfer() {
  // The easy handle goes first, since it refers to the header list without owning a copy.
  if (easy_) curl_easy_cleanup(easy_);
  if (header_list_) curl_slist_free_all(header_list_);
}

void Transfer::abort() {
  if (done_) return;
  // Removal drops the engine's reference and clearing the callback may drop a captured handle, so
  // without this the object could be destroyed halfway through.
  auto keep = shared_from_this();
  done_ = true;
  callback_ = nullptr;
  if (auto engine = engine_.lock()) engine->remove(*this);
}

bool Transfer::prepare(const TlsTrust& trust, std::string& fault) {
  easy_ = curl_easy_init();
  if (!easy_) {
    fault = "libcurl failed to make a request";
    return false;
  }
  bool ok = true;
  const auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(easy_, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, request_.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  // A secure request is never redirected into the clear.
  set(CURLOPT_REDIR_PROTOCOLS_STR, request_.url.rfind("https://", 0) == 0 ? "https" : "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, 5L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(request_.timeout.count()));
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request_.timeout.count()));
  set(CURLOPT_ERRORBUFFER, error_);
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request_.max_reply_bytes));
  // Certificates and host names are always checked; a test may only name its own authority.
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  // A given file replaces the system's authorities: clearing the folder keeps curl from accepting
  // those in it too. With neither a file nor a system folder, curl's built-in defaults stay in
  // force.
  if (!trust.ca_file.empty()) {
    set(CURLOPT_CAINFO, trust.ca_file.c_str());
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  } else if (*kSystemCaFolder) {
    set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_CAPATH, kSystemCaFolder);
  }
  set(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  set(CURLOPT_WRITEDATA, this);
  set(CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  set(CURLOPT_HEADERDATA, this);

  // HEAD needs NOBODY, or curl would wait for a body the server does not send. Neither of these
  // two branches passes on request_.body.
  if (request_.method == "GET") {
    set(CURLOPT_HTTPGET, 1L);
  } else if (request_.method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else {
    // POSTFIELDS makes curl send a body under the verb POST, and CUSTOMREQUEST changes just that
    // word, so PUT and DELETE share this path. The separate size lets zero bytes in the body
    // survive.
    if (request_.method != "POST") set(CURLOPT_CUSTOMREQUEST, request_.method.c_str());
    set(CURLOPT_POSTFIELDS, request_.body.data());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
  }
  // No "Expect: 100-continue" round trip before larger bodies.
  header_list_ = curl_slist_append(header_list_, "Expect:");
  for (const auto& [name, value] : request_.headers) {
    // Curl drops a header given as a name and colon with nothing after; the semicolon form sends
    // it empty. X-Flag without a value is written "X-Flag;" here and goes out as "X-Flag:".
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    header_list_ = curl_slist_append(header_list_, line.c_str());
  }
  set(CURLOPT_HTTPHEADER, header_list_);
  if (!ok) fault = "libcurl refused an option of the request to " + request_.url;
  return ok;
}

size_t Transfer::on_body(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  const size_t bytes = size * count;
  // Counts the bytes as delivered, so the limit holds even when the server announces no length.
  // With a limit of 1000 and 900 held, a block of 100 still fits, while one of 200 is refused
  // whole.
  if (transfer.response_.body.size() + bytes > transfer.request_.max_reply_bytes) {
    transfer.too_large_ = true;
    return 0;  // ends the transfer with a write error
  }
  transfer.response_.body.append(data, bytes);
  return bytes;
}

size_t Transfer::on_header(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  const size_t bytes = size * count;
  std::string line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    transfer.response_.headers.clear();  // a new response after a redirect or an interim reply
  } else if (const auto colon = line.find(':'); colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    const auto first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? std::string() : value.substr(first);
    transfer.response_.headers.emplace_back(lower(line.substr(0, colon)), std::move(value));
  }
  return bytes;
}

HttpResponse Transfer::outcome(CURLcode result) {
  HttpResponse response = std::move(response_);
  if (result == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    return response;
  }
  // A broken transfer may already have left headers and part of a body; clearing them keeps a
  // failure from looking like an answer.
  response.status = 0;
  response.body.clear();
  response.headers.clear();
  response.timed_out = result == CURLE_OPERATION_TIMEDOUT;
  if (too_large_ || result == CURLE_FILESIZE_EXCEEDED) {
    response.error = "the reply is larger than " + std::to_string(request_.max_reply_bytes) + " bytes";
  } else {
    response.error = error_[0] != '\0' ? std::string(error_) : std::string(curl_easy_strerror(result));
  }
  return response;
}

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient(IoPump& pump, TlsTrust trust) : engine_(std::make_shared<Engine>(pump.impl().io, std::move(trust))) {}
  // Closes explicitly, because a running act() may hold another reference and delay the engine's
  // destructor.
  ~CurlHttpClient() override { engine_->close(); }
  HttpHandle send(HttpRequest request, Callback done) override {
    return engine_->send(std::move(request), std::move(done));
  }

 private:
  std::shared_ptr<Engine> engine_;
};

std::unique_ptr<HttpClient>& process_client_slot() {
  // The pump first, so that it outlives the client at exit.
  IoPump::shared();
  static std::unique_ptr<HttpClient> client;
  return client;
}

}  // namespace

std::unique_ptr<HttpClient> make_http_client(IoPump& pump, TlsTrust trust) {
  return std::make_unique<CurlHttpClient>(pump, std::move(trust));
}

HttpClient& process_http_client() {
  auto& client = process_client_slot();
  if (!client) client = make_http_client(IoPump::shared());
  return *client;
}

// The assignment destroys the old client, so references from process_http_client() to it become
// invalid, and a curl client drops its running requests without calling back.
void set_process_http_client(std::unique_ptr<HttpClient> client) { process_client_slot() = std::move(client); }

}  // namespace platform::net
