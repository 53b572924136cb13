/*
 * Runs one room connection from the handshake to its close. open() connects the channel, whose
 * frames reach on_frame() and whose end reaches on_closed(). The JoinRoom frame checks the
 * server's schema and completes the join; after that, state goes to the decoder and typed messages
 * to deliver(). has_joined_, leaving_, left_ and local_close_code_ decide which calls and frames
 * still count, and complete_join() reports one outcome, whichever path gets there first.
 */
#include "platform/room/room.h"

#include "platform/net/timer.h"
#include "platform/room/errors.h"
#include "platform/room/handshake.h"
#include "platform/room/protocol.h"

namespace platform::room {

Room::Room(std::string name, std::string room_id, std::string session_id, const SchemaDefinition& state)
    : name_(std::move(name)),
      room_id_(std::move(room_id)),
      session_id_(std::move(session_id)),
      state_definition_(state),
      decoder_(state.create()) {}

Room::~Room() {
  if (channel_) channel_->abort();
}

bool Room::is_connected() const { return has_joined_ && !left_ && channel_ && channel_->is_open(); }

void Room::open(net::IoPump& pump, const net::Endpoint& endpoint, std::string target, const net::TlsTrust& trust,
                std::chrono::milliseconds timeout, std::function<void(std::exception_ptr)> joined) {
  joined_ = std::move(joined);
  pump_ = &pump;
  // The room owns the channel and timers, so their callbacks hold weak pointers to avoid a cycle
  // that would keep it alive. Locking keeps it alive for the length of a call.
  std::weak_ptr<Room> weak = weak_from_this();
  net::WebSocketChannel::Handlers handlers;
  handlers.message = [weak](const std::uint8_t* data, std::size_t size) {
    if (auto self = weak.lock()) self->on_frame(data, size);
  };
  handlers.closed = [weak](int code, std::optional<net::NetworkFailure> failure) {
    if (auto self = weak.lock()) self->on_closed(code, std::move(failure));
  };
  channel_ = net::WebSocketChannel::connect(pump, endpoint, std::move(target), trust, timeout, std::move(handlers));
  // The server confirms the join after its own checks; give up if that does not come in time.
  join_timer_ = net::Timer::start(pump, timeout, [weak, timeout] {
    auto self = weak.lock();
    if (!self || self->has_joined_) return;
    // Set first, so on_frame() drops whatever still arrives.
    self->left_ = true;
    self->channel_->abort();
    self->complete_join(std::make_exception_ptr(
        TimeoutError("the room did not confirm the join within " + std::to_string(timeout.count()) + " ms")));
  });
}

void Room::complete_join(std::exception_ptr error) {
  join_timer_.reset();
  // The callback is taken out before it runs, so a later outcome, such as the close that follows
  // an Error frame, finds none and reports nothing.
  auto joined = std::move(joined_);
  joined_ = nullptr;
  if (joined) joined(std::move(error));
}

void Room::on_frame(const std::uint8_t* data, std::size_t size) {
  // leaving_ is not tested here: messages and state still count until the connection closes.
  if (left_ || local_close_code_ != 0) return;
  try {
    ServerMessage message = parse_server_message(data, size);
    switch (message.code) {
      case MessageCode::JoinRoom: {
        if (has_joined_) throw ProtocolError("the server confirmed the join twice");
        if (message.serializer != "schema") {
          throw SchemaMismatchError("the room uses the \"" + message.serializer +
                                    "\" state serializer, not \"schema\"");
        }
        // The handshake is checked before the acknowledgement goes out, so a mismatch throws
        // before the server is told that the join succeeded.
        decoder_.set_type_ids(check_handshake(message.bytes, message.size, state_definition_));
        channel_->send(encode_join_acknowledgement());
        // Set before the callback runs, because send() drops messages until it is true. The
        // acknowledgement has already gone ahead of anything the callback sends.
        has_joined_ = true;
        complete_join(nullptr);
        break;
      }
      case MessageCode::Error:
        // Before the join, the error also ends the join; afterwards only the listeners hear of it
        // and nothing here closes the room.
        if (!has_joined_) {
          complete_join(std::make_exception_ptr(MatchMakeError(message.error_code, message.error_message)));
        }
        on_error_.emit(message.error_code, message.error_message);
        break;
      case MessageCode::LeaveRoom:
        leave(true);
        break;
      case MessageCode::RoomData:
        if (!has_joined_) throw ProtocolError("room message before the join was confirmed");
        deliver(message.type, message.payload);
        break;
      case MessageCode::RoomState:
      case MessageCode::RoomStatePatch:
        if (!has_joined_) throw ProtocolError("room state before the join was confirmed");
        // The bytes still lie in the received frame, so they are decoded before this handler
        // returns.
        decoder_.decode(message.bytes, message.size);
        on_state_change_.emit();
        break;
      // The parser throws for this code, so the case only completes the switch.
      case MessageCode::RoomDataSchema:
        break;
    }
  } catch (const SchemaMismatchError& e) {
    if (!has_joined_) {
      // Give the seat back at once rather than leaving it held for a rejoin.
      channel_->send(encode_leave_request());
      // Makes on_frame() ignore further frames while the leave request is under way.
      local_close_code_ = close_code::kWithError;
      complete_join(std::current_exception());
    } else {
      fail(e.what());
    }
  } catch (const ProtocolError& e) {
    fail(e.what());
  }
}

void Room::fail(const std::string& message) {
  // Recorded before anything is reported, so further frames are ignored and on_closed() gives 4002
  // to the leave listeners whatever code the channel passes.
  local_close_code_ = close_code::kWithError;
  if (!has_joined_) complete_join(std::make_exception_ptr(ProtocolError(message)));
  on_error_.emit(close_code::kWithError, message);
  if (channel_) channel_->close(close_code::kWithError);
}

void Room::on_closed(int code, std::optional<net::NetworkFailure> failure) {
  const bool was_left = left_;
  left_ = true;
  // A close before the join reaches the caller as a failed join, without a leave event.
  if (!has_joined_) {
    if (failure) {
      complete_join(network_error(failure->message, failure->timed_out));
    } else {
      complete_join(std::make_exception_ptr(
          TransportError("the room server closed the connection before the join (code " + std::to_string(code) + ")")));
    }
    return;
  }
  if (!was_left) on_leave_.emit(local_close_code_ != 0 ? local_close_code_ : code);
}

void Room::send(std::string_view type, const MessageValue& payload) {
  if (!has_joined_ || left_ || leaving_ || !channel_) return;
  channel_->send(encode_room_data(type, payload));
}

void Room::leave(bool consented) {
  if (left_ || leaving_ || !channel_) return;
  leaving_ = true;
  // Before the join there is no seat to give up by request, so the connection is closed directly.
  if (consented && has_joined_) {
    channel_->send(encode_leave_request());  // the server answers by closing with 1000
    std::weak_ptr<Room> weak = weak_from_this();
    leave_timer_ = net::Timer::start(*pump_, kLeaveGrace, [weak] {
      if (auto self = weak.lock(); self && !self->left_) self->channel_->close(close_code::kConsented);
    });
  } else {
    channel_->close(0);
  }
}

void Room::deliver(const std::string& type, const MessageValue& payload) {
  const auto it = message_listeners_.find(type);
  // A type whose listeners have all been removed counts as unheard, so its messages are held
  // again.
  if (it != message_listeners_.end() && !it->second.empty()) {
    it->second.emit(payload);
    return;
  }
  // The limit covers all types together: with 256 held, the next message pushes out the oldest.
  if (held_.size() >= kHeldMessages) held_.pop_front();
  held_.emplace_back(type, payload);
}

ListenerId Room::on_message(const std::string& type, MessageListener listener) {
  const ListenerId id = message_listeners_[type].connect(std::move(listener));
  // Collected in arrival order before any is emitted, since a listener may call back into the room
  // and change held_.
  std::vector<MessageValue> waiting;
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->first == type) {
      waiting.push_back(std::move(it->second));
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  // A listener may release the last outside reference; this one keeps the room alive until the
  // loop ends.
  auto self = shared_from_this();
  for (const auto& payload : waiting) message_listeners_[type].emit(payload);
  return id;
}

void Room::remove_on_message(const std::string& type, ListenerId id) {
  const auto it = message_listeners_.find(type);
  if (it != message_listeners_.end()) it->second.disconnect(id);
}

}  // namespace platform::room
