/*
 * Declares the room object that JoinOperation creates and opens and that callers then use through
 * JoinedRoom. Frames and closes enter through the private methods, which update the flags and the
 * decoder and raise the signals that the public on_ methods connect to. send() and leave() consult
 * the same flags before they act, without locks because everything shares one thread.
 */
#pragma once
// One room joined through the real room service (Client): its synchronised state, typed messages
// in both directions, and the events of its connection. Everything runs on the thread that polls
// the IoPump.

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/endpoint.h"
#include "platform/net/timer.h"
#include "platform/net/tls_trust.h"
#include "platform/net/websocket_channel.h"
#include "platform/room/message_value.h"
#include "platform/room/room_service.h"
#include "platform/room/schema.h"
#include "platform/room/state_decoder.h"

namespace platform::room {

// Must be owned by a shared_ptr: open() takes a weak pointer to the room, which would otherwise be
// empty and make the handlers ignore each frame.
class Room final : public JoinedRoom, public std::enable_shared_from_this<Room> {
 public:
  ~Room() override;

  const std::string& id() const override { return room_id_; }
  const std::string& session_id() const override { return session_id_; }
  const std::string& name() const { return name_; }
  bool is_connected() const override;

  const std::shared_ptr<Schema>& state_record() const override { return decoder_.root(); }

  // Dropped without an error before the join and from the moment leave() is called; otherwise an
  // empty type throws std::invalid_argument.
  void send(std::string_view type, const MessageValue& payload = {}) override;
  // Holds up to kHeldMessages messages of types nobody listens to yet.
  ListenerId on_message(const std::string& type, MessageListener listener) override;
  void remove_on_message(const std::string& type, ListenerId id) override;
  ListenerId on_state_change(std::function<void()> listener) override {
    return on_state_change_.connect(std::move(listener));
  }
  ListenerId on_leave(std::function<void(int code)> listener) override {
    return on_leave_.connect(std::move(listener));
  }
  ListenerId on_error(std::function<void(int code, const std::string& message)> listener) override {
    return on_error_.connect(std::move(listener));
  }
  // A server that does not close after a consented leave within kLeaveGrace is closed on.
  void leave(bool consented = true) override;

  static constexpr std::size_t kHeldMessages = 256;
  static constexpr std::chrono::milliseconds kLeaveGrace{3000};

 private:
  friend class JoinOperation;
  Room(std::string name, std::string room_id, std::string session_id, const SchemaDefinition& state);

  void open(net::IoPump& pump, const net::Endpoint& endpoint, std::string target, const net::TlsTrust& trust,
            std::chrono::milliseconds timeout, std::function<void(std::exception_ptr)> joined);
  void complete_join(std::exception_ptr error);
  void on_frame(const std::uint8_t* data, std::size_t size);
  void on_closed(int code, std::optional<net::NetworkFailure> failure);
  void fail(const std::string& message);
  void deliver(const std::string& type, const MessageValue& payload);

  std::string name_, room_id_, session_id_;
  // Held by reference, so the definition must outlive the room.
  const SchemaDefinition& state_definition_;
  StateDecoder decoder_;
  std::unique_ptr<net::WebSocketChannel> channel_;
  std::unique_ptr<net::Timer> join_timer_;
  std::unique_ptr<net::Timer> leave_timer_;
  // Set by open() and kept for the timer that leave() starts, so the pump must still exist then.
  net::IoPump* pump_ = nullptr;
  // Receives null on success; emptied when the first outcome is reported.
  std::function<void(std::exception_ptr)> joined_;
  bool has_joined_ = false;
  // leave() was called and the close is awaited; this stops sends and a second leave, not incoming
  // frames.
  bool leaving_ = false;
  // The connection has ended, or the join timed out.
  bool left_ = false;
  // Nonzero once the client has refused the server's data; it then replaces the channel's code in
  // the leave event.
  int local_close_code_ = 0;
  std::unordered_map<std::string, base::Signal<MessageValue>> message_listeners_;
  std::deque<std::pair<std::string, MessageValue>> held_;
  base::Signal<> on_state_change_;
  base::Signal<int> on_leave_;
  base::Signal<int, std::string> on_error_;
};

}  // namespace platform::room
