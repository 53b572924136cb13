#pragma once
// Matchmaking with the room server: asks for a seat over HTTP, then opens the room's WebSocket
// with that seat. Results arrive on the thread that polls the IoLoop.

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/room/Cancellation.h"
#include "platform/room/Room.h"
#include "platform/room/Transport.h"

namespace platform::room {

using OptionValue = std::variant<std::string, std::int64_t, double, bool>;
using JoinOptions = std::map<std::string, OptionValue>;

// The outcome of a join: a joined room, or the failure (MatchMakeError, TransportError,
// TimeoutError, CancelledError, ProtocolError, SchemaMismatchError).
class JoinResult {
 public:
  explicit JoinResult(std::shared_ptr<Room> room) : room_(std::move(room)) {}
  explicit JoinResult(std::exception_ptr error) : error_(std::move(error)) {}

  bool Ok() const { return room_ != nullptr; }
  const std::shared_ptr<Room>& GetRoom() const { return room_; }
  const std::exception_ptr& Error() const { return error_; }
  std::string ErrorMessage() const;
  // The failure as E, or null when it is of another type.
  template <class E>
  const E* ErrorAs() const {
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
  std::shared_ptr<Room> room_;
  std::exception_ptr error_;
};

// A join in flight; Done() turns true once the callback has run (for routines that wait).
class JoinOperation;
class JoinHandle {
 public:
  JoinHandle() = default;
  explicit JoinHandle(std::shared_ptr<JoinOperation> op) : op_(std::move(op)) {}
  bool Done() const;
  // Valid once Done().
  const JoinResult& Result() const;

 private:
  std::shared_ptr<JoinOperation> op_;
};

class Client {
 public:
  using Callback = std::function<void(const JoinResult&)>;

  // `address` is the room server's WebSocket address, e.g. "ws://127.0.0.1:2567".
  Client(IoLoop& loop, const std::string& address);

  // Time limit of each step: the seat request, and the WebSocket until the join is confirmed.
  void SetStepTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

  // A join completing after `cancel` was cancelled leaves the room again with consent and
  // reports CancelledError.
  JoinHandle JoinOrCreate(const std::string& roomName, const JoinOptions& options, const SchemaDefinition& state,
                          Callback done, CancellationToken cancel = {});
  JoinHandle Join(const std::string& roomName, const JoinOptions& options, const SchemaDefinition& state,
                  Callback done, CancellationToken cancel = {});
  JoinHandle Create(const std::string& roomName, const JoinOptions& options, const SchemaDefinition& state,
                    Callback done, CancellationToken cancel = {});
  JoinHandle JoinById(const std::string& roomId, const JoinOptions& options, const SchemaDefinition& state,
                      Callback done, CancellationToken cancel = {});
  // Takes back the seat the server holds for a dropped session.
  JoinHandle Reconnect(const std::string& roomId, const std::string& sessionId, const SchemaDefinition& state,
                       Callback done, CancellationToken cancel = {});

  template <class State>
  JoinHandle JoinOrCreate(const std::string& roomName, const JoinOptions& options, Callback done,
                          CancellationToken cancel = {}) {
    return JoinOrCreate(roomName, options, State::Declared(), std::move(done), std::move(cancel));
  }
  template <class State>
  JoinHandle Reconnect(const std::string& roomId, const std::string& sessionId, Callback done,
                       CancellationToken cancel = {}) {
    return Reconnect(roomId, sessionId, State::Declared(), std::move(done), std::move(cancel));
  }

 private:
  JoinHandle Request(const std::string& method, const std::string& name, const JoinOptions& options,
                     const SchemaDefinition& state, Callback done, CancellationToken cancel);

  IoLoop& loop_;
  Endpoint endpoint_;
  std::chrono::milliseconds timeout_{10000};
};

}  // namespace platform::room
