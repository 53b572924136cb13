#pragma once
// The room client's failures, one type per cause so that callers can tell a refusal by the
// server from a broken connection or a time-out.

#include <exception>
#include <stdexcept>
#include <string>

namespace platform::room {

class RoomError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The server's matchmaking (or its join check, such as onAuth) refused the request.
class MatchMakeError : public RoomError {
 public:
  MatchMakeError(int code, const std::string& message) : RoomError(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The network failed: no connection, reset, unexpected HTTP status.
class TransportError : public RoomError {
 public:
  using RoomError::RoomError;
};

// A request or connection took longer than its time limit.
class TimeoutError : public RoomError {
 public:
  using RoomError::RoomError;
};

// The caller cancelled the operation.
class CancelledError : public RoomError {
 public:
  CancelledError() : RoomError("Connection cancelled.") {}
};

// The server sent something this client cannot accept: malformed bytes, an unknown reference,
// a reply without the expected fields.
class ProtocolError : public RoomError {
 public:
  using RoomError::RoomError;
};

// The server's state layout differs from the one this client declares.
class SchemaMismatchError : public ProtocolError {
 public:
  using ProtocolError::ProtocolError;
};

// A failed connection as the matching error: TimeoutError or TransportError.
inline std::exception_ptr network_error(const std::string& message, bool timed_out) {
  if (timed_out) return std::make_exception_ptr(TimeoutError(message));
  return std::make_exception_ptr(TransportError(message));
}

}  // namespace platform::room
