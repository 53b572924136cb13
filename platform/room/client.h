#pragma once
// The real room service: matchmaking with the room server asks for a seat over HTTP (the
// process's one HTTP client), then opens the room's WebSocket with that seat. Results arrive on
// the thread that polls the IoPump.

#include <chrono>
#include <string>

#include "platform/net/endpoint.h"
#include "platform/net/http_client.h"
#include "platform/net/io_pump.h"
#include "platform/net/tls_trust.h"
#include "platform/room/room.h"
#include "platform/room/room_service.h"

namespace platform::room {

class Client final : public RoomService {
 public:
  using Callback = JoinCallback;
  using RoomService::join_or_create;
  using RoomService::reconnect;

  // `address` is the room server's WebSocket address, "ws://127.0.0.1:2567" or "wss://…"; throws
  // std::invalid_argument for anything else. `trust` is for the WebSocket; the HTTP client has
  // its own.
  Client(net::IoPump& pump, net::HttpClient& http, const std::string& address, net::TlsTrust trust = {});

  // Time limit of each step: the seat request, and the WebSocket until the join is confirmed.
  void set_step_timeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

  JoinHandle join_or_create(const std::string& room_name, const JoinOptions& options, const SchemaDefinition& state,
                            Callback done, CancellationToken cancel = {}) override;
  JoinHandle reconnect(const std::string& room_id, const std::string& session_id, const SchemaDefinition& state,
                       Callback done, CancellationToken cancel = {}) override;
  // Like join_or_create, a join completing after `cancel` was cancelled leaves the room again.
  JoinHandle join(const std::string& room_name, const JoinOptions& options, const SchemaDefinition& state,
                  Callback done, CancellationToken cancel = {});
  JoinHandle create(const std::string& room_name, const JoinOptions& options, const SchemaDefinition& state,
                    Callback done, CancellationToken cancel = {});
  JoinHandle join_by_id(const std::string& room_id, const JoinOptions& options, const SchemaDefinition& state,
                        Callback done, CancellationToken cancel = {});

 private:
  JoinHandle request(const std::string& method, const std::string& name, const JoinOptions& options,
                     const SchemaDefinition& state, Callback done, CancellationToken cancel);

  net::IoPump& pump_;
  net::HttpClient& http_;
  net::Endpoint endpoint_;
  net::TlsTrust trust_;
  std::chrono::milliseconds timeout_{10000};
};

}  // namespace platform::room
