/*
 * Turns a request for a seat into a joined Room in two steps: an HTTP POST to the matchmaking
 * server, then a WebSocket opened with the ids from its reply. Client's public methods differ only
 * in the method text and options they hand to request, which starts one shared JoinOperation. The
 * callbacks of both steps hold that operation, so it outlives the call that began it. Failures on
 * the way end in finish with an exception in the JoinResult, and success ends there with the Room.
 */
#include "platform/room/client.h"

#include <nlohmann/json.hpp>

#include "platform/room/errors.h"

namespace platform::room {
namespace {

// Room and session ids go into the WebSocket address; the server makes them from these.
bool is_plain_id(const std::string& id) {
  // An id of 128 characters passes and one of 129 fails.
  if (id.empty() || id.size() > 128) return false;
  for (const char c : id) {
    // Slash, dot, percent and question mark are left out, so an id can neither add a path segment
    // nor start a query.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string options_json(const JoinOptions& options) {
  // Starting from an explicit object makes empty options serialize as {} and not as null.
  nlohmann::json json = nlohmann::json::object();
  for (const auto& option : options) {
    const std::string& key = option.first;
    // The visit assigns the alternative the option holds, so numbers, booleans and text keep their
    // own JSON types.
    std::visit([&json, &key](const auto& v) { json[key] = v; }, option.second);
  }
  return json.dump();
}

}  // namespace

// One join from the seat request to its result. It has to be owned by a shared_ptr before start is
// called, because the callbacks are made with shared_from_this.
class JoinOperation : public JoinCompletion, public std::enable_shared_from_this<JoinOperation> {
 public:
  JoinOperation(net::IoPump& pump, net::HttpClient& http, net::Endpoint endpoint, net::TlsTrust trust,
                std::chrono::milliseconds timeout, const SchemaDefinition& state, Client::Callback done,
                CancellationToken cancel)
      : JoinCompletion(std::move(done)),
        pump_(pump),
        http_(http),
        endpoint_(std::move(endpoint)),
        trust_(std::move(trust)),
        timeout_(timeout),
        state_(state),
        cancel_(std::move(cancel)) {}

  void start(const std::string& method, const std::string& name, const JoinOptions& options) {
    // The method and name become URL segments, so a bad one ends the operation here, before
    // anything is sent.
    if (!is_plain_id(method) || !is_plain_id(name)) {
      return finish(JoinResult(std::make_exception_ptr(std::invalid_argument("invalid room name or id: " + name))));
    }
    net::HttpRequest request;
    request.method = "POST";
    request.url = endpoint_.http_base() + "/matchmake/" + method + "/" + name;
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    request.body = options_json(options);
    request.timeout = timeout_;
    request_ = http_.send(std::move(request), [self = shared_from_this()](net::HttpResponse reply) {
      self->on_reservation(std::move(reply));
    });
  }

 private:
  void on_reservation(net::HttpResponse reply) {
    // Status 0 means there was no HTTP answer at all; timed_out then decides between TimeoutError
    // and TransportError.
    if (reply.status == 0) {
      return finish(JoinResult(network_error("matchmaking failed: " + reply.error, reply.timed_out)));
    }
    if (reply.status != 200) {
      return finish(JoinResult(std::make_exception_ptr(
          TransportError("matchmaking answered with HTTP status " + std::to_string(reply.status)))));
    }
    std::string room_id, process_id, session_id, name;
    try {
      const auto json = nlohmann::json::parse(reply.body);
      if (!json.is_object()) throw ProtocolError("matchmaking reply is not an object");
      // A refusal can arrive with status 200, marked by either key. {"code":5,"error":"full"}
      // gives MatchMakeError(5, "full"), while {"error":null} gives code 0 and the default
      // message.
      if (json.contains("error") || json.contains("code")) {
        const int code = json.contains("code") && json["code"].is_number_integer() ? json["code"].get<int>() : 0;
        const std::string message = json.contains("error") && json["error"].is_string()
                                        ? json["error"].get<std::string>()
                                        : std::string("matchmaking failed");
        return finish(JoinResult(std::make_exception_ptr(MatchMakeError(code, message))));
      }
      // at() throws on a missing key and get() on a wrong type; the handlers below turn both into
      // a ProtocolError.
      const auto& room = json.at("room");
      room_id = room.at("roomId").get<std::string>();
      process_id = room.at("processId").get<std::string>();
      // The name is optional and stays empty without one. The contains test must come first, since
      // operator[] on a const object may not be used with a missing key.
      if (room.contains("name") && room["name"].is_string()) name = room["name"].get<std::string>();
      session_id = json.at("sessionId").get<std::string>();
    } catch (const ProtocolError&) {
      // Passed on unchanged; the general handler below would wrap its message a second time.
      return finish(JoinResult(std::current_exception()));
    } catch (const std::exception& e) {
      return finish(
          JoinResult(std::make_exception_ptr(ProtocolError(std::string("malformed matchmaking reply: ") + e.what()))));
    }
    // These ids come from the server and go into the WebSocket path, so they meet the same rule as
    // the caller's. The name is not put in the path and is not checked.
    if (!is_plain_id(room_id) || !is_plain_id(process_id) || !is_plain_id(session_id)) {
      return finish(JoinResult(std::make_exception_ptr(ProtocolError("matchmaking reply holds an invalid id"))));
    }
    // The member keeps the Room alive while the connection is being opened; on_joined takes it out
    // again.
    room_ = std::shared_ptr<Room>(new Room(name, room_id, session_id, state_));
    auto self = shared_from_this();
    // With an empty prefix, process p1, room r1 and session s1 the path is /p1/r1?sessionId=s1.
    room_->open(pump_, endpoint_, endpoint_.path_prefix + "/" + process_id + "/" + room_id + "?sessionId=" + session_id,
                trust_, timeout_, [self](std::exception_ptr join_error) { self->on_joined(std::move(join_error)); });
  }

  void on_joined(std::exception_ptr error) {
    auto room = std::move(room_);
    if (error) return finish(JoinResult(std::move(error)));
    // The token is consulted here, after the join succeeded, so a cancelled caller gets
    // CancelledError and the seat is given up again.
    if (cancel_.is_cancelled()) {
      room->leave(true);
      // The room stays alive until the server has closed it.
      lingering_ = room;
      // The handler holds the operation and the operation holds the room, so both last until the
      // leave is reported; the reset then ends that cycle.
      room->on_leave([self = shared_from_this()](int) { self->lingering_.reset(); });
      return finish(JoinResult(std::make_exception_ptr(CancelledError())));
    }
    finish(JoinResult(std::move(room)));
  }

  // The pump, the HTTP client and the state definition are held by reference and must outlive the
  // operation.
  net::IoPump& pump_;
  net::HttpClient& http_;
  net::Endpoint endpoint_;
  net::TlsTrust trust_;
  std::chrono::milliseconds timeout_;
  const SchemaDefinition& state_;
  CancellationToken cancel_;
  net::HttpHandle request_;
  std::shared_ptr<Room> room_;
  std::shared_ptr<Room> lingering_;
};

Client::Client(net::IoPump& pump, net::HttpClient& http, const std::string& address, net::TlsTrust trust)
    : pump_(pump), http_(http), endpoint_(net::Endpoint::parse(address)), trust_(std::move(trust)) {}

JoinHandle Client::request(const std::string& method, const std::string& name, const JoinOptions& options,
                           const SchemaDefinition& state, Callback done, CancellationToken cancel) {
  // The operation gets its own timeout value, so a later set_step_timeout affects only later
  // requests.
  auto op = std::make_shared<JoinOperation>(pump_, http_, endpoint_, trust_, timeout_, state, std::move(done),
                                            std::move(cancel));
  op->start(method, name, options);
  return JoinHandle(op);
}

JoinHandle Client::join_or_create(const std::string& room_name, const JoinOptions& options,
                                  const SchemaDefinition& state, Callback done, CancellationToken cancel) {
  return request("joinOrCreate", room_name, options, state, std::move(done), std::move(cancel));
}
JoinHandle Client::join(const std::string& room_name, const JoinOptions& options, const SchemaDefinition& state,
                        Callback done, CancellationToken cancel) {
  return request("join", room_name, options, state, std::move(done), std::move(cancel));
}
JoinHandle Client::create(const std::string& room_name, const JoinOptions& options, const SchemaDefinition& state,
                          Callback done, CancellationToken cancel) {
  return request("create", room_name, options, state, std::move(done), std::move(cancel));
}
JoinHandle Client::join_by_id(const std::string& room_id, const JoinOptions& options, const SchemaDefinition& state,
                              Callback done, CancellationToken cancel) {
  return request("joinById", room_id, options, state, std::move(done), std::move(cancel));
}
JoinHandle Client::reconnect(const std::string& room_id, const std::string& session_id, const SchemaDefinition& state,
                             Callback done, CancellationToken cancel) {
  // Reconnecting is a joinById whose options carry the old session id. That id travels in the JSON
  // body, so start does not check it as a URL segment.
  return request("joinById", room_id, JoinOptions{{"sessionId", session_id}}, state, std::move(done),
                 std::move(cancel));
}

}  // namespace platform::room
