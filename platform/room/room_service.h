#pragma once
// What game code sees of the room client: join a room (or rejoin one after a drop) and talk to
// the joined room. The real service is Client (Client.h) with Room; a test or another platform
// puts its own behind the same calls. Everything runs on the thread that polls the service.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "base/signal.h"
#include "platform/room/cancellation.h"
#include "platform/room/message_value.h"
#include "platform/room/schema.h"

namespace platform::room {

using OptionValue = std::variant<std::string, std::int64_t, double, bool>;
using JoinOptions = std::map<std::string, OptionValue>;

// One joined room: its synchronised state, typed messages both ways, and its connection events.
class JoinedRoom {
 public:
  using MessageListener = std::function<void(const MessageValue& payload)>;

  virtual ~JoinedRoom() = default;

  virtual const std::string& id() const = 0;
  virtual const std::string& session_id() const = 0;
  virtual bool is_connected() const = 0;

  // The root record of the state; its fields hold the server's values once the first full state
  // has arrived.
  virtual const std::shared_ptr<Schema>& state_record() const = 0;
  template <class T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(state_record());
  }

  // Sends a typed message (payload nil for none). Ignored once the room has been left.
  virtual void send(std::string_view type, const MessageValue& payload = {}) = 0;
  // Messages of one type. Messages that arrived before any listener of their type was added are
  // held and handed to the first listener when it is added.
  virtual ListenerId on_message(const std::string& type, MessageListener listener) = 0;
  virtual void remove_on_message(const std::string& type, ListenerId id) = 0;
  // After each full state or patch has been applied and its notifications raised.
  virtual ListenerId on_state_change(std::function<void()> listener) = 0;
  // The connection ended: the WebSocket close code (1000 after a consented leave).
  virtual ListenerId on_leave(std::function<void(int code)> listener) = 0;
  // The server reported an error, or the client refused what it sent (then the room closes).
  virtual ListenerId on_error(std::function<void(int code, const std::string& message)> listener) = 0;

  // With consent the server removes the player at once; without, it may hold the seat for a
  // rejoin. The leave event follows when the connection has closed.
  virtual void leave(bool consented = true) = 0;
};

// The outcome of a join: a joined room, or the failure (MatchMakeError, TransportError,
// TimeoutError, CancelledError, ProtocolError, SchemaMismatchError).
class JoinResult {
 public:
  explicit JoinResult(std::shared_ptr<JoinedRoom> room) : room_(std::move(room)) {}
  explicit JoinResult(std::exception_ptr error) : error_(std::move(error)) {}

  bool ok() const { return room_ != nullptr; }
  const std::shared_ptr<JoinedRoom>& get_room() const { return room_; }
  const std::exception_ptr& error() const { return error_; }
  std::string error_message() const;
  // The failure as E, or null when it is of another type.
  template <class E>
  const E* error_as() const {
    if (!error_) return nullptr;
    try {
      std::rethrow_exception(error_);
    } catch (const E& e) {
      return &e;  // the exception object lives as long as error_
    } catch (...) {
      return nullptr;
    }
  }

 private:
  std::shared_ptr<JoinedRoom> room_;
  std::exception_ptr error_;
};

using JoinCallback = std::function<void(const JoinResult&)>;

// The end of one join, shared by the service that reaches it and the caller that waits for it.
class JoinCompletion {
 public:
  explicit JoinCompletion(JoinCallback done) : callback_(std::move(done)) {}
  virtual ~JoinCompletion() = default;

  bool done() const { return finished_; }
  // Valid once done().
  const JoinResult& result() const { return result_; }
  // Keeps the outcome and runs the callback; only the first outcome counts.
  void finish(JoinResult result);

 private:
  JoinCallback callback_;
  bool finished_ = false;
  JoinResult result_{std::exception_ptr()};
};

// A join in flight; done() turns true once the callback has run (for routines that wait).
class JoinHandle {
 public:
  JoinHandle() = default;
  explicit JoinHandle(std::shared_ptr<JoinCompletion> completion) : completion_(std::move(completion)) {}
  bool done() const { return completion_ && completion_->done(); }
  // Valid once done().
  const JoinResult& result() const { return completion_->result(); }

 private:
  std::shared_ptr<JoinCompletion> completion_;
};

class RoomService {
 public:
  virtual ~RoomService() = default;

  // Joins a room of that name with a free seat, or creates one. A join completing after
  // `cancel` was cancelled leaves the room again with consent and reports CancelledError.
  virtual JoinHandle join_or_create(const std::string& room_name, const JoinOptions& options,
                                    const SchemaDefinition& state, JoinCallback done,
                                    CancellationToken cancel = {}) = 0;
  // Takes back the seat the server holds for a dropped session.
  virtual JoinHandle reconnect(const std::string& room_id, const std::string& session_id, const SchemaDefinition& state,
                               JoinCallback done, CancellationToken cancel = {}) = 0;

  template <class State>
  JoinHandle join_or_create(const std::string& room_name, const JoinOptions& options, JoinCallback done,
                            CancellationToken cancel = {}) {
    return join_or_create(room_name, options, State::declared(), std::move(done), std::move(cancel));
  }
  template <class State>
  JoinHandle reconnect(const std::string& room_id, const std::string& session_id, JoinCallback done,
                       CancellationToken cancel = {}) {
    return reconnect(room_id, session_id, State::declared(), std::move(done), std::move(cancel));
  }
};

}  // namespace platform::room
