/*
 * Runs one session in a room over a WebSocket, from connecting to the close. Open connects and
 * starts the join timer; OnFrame then checks the server's join message, acknowledges it, and from
 * there on passes messages and state changes to listeners. The flags hasJoined_, leaving_, left_
 * and localCloseCode_ decide what a call or frame may still do. A Room must be owned by a
 * std::shared_ptr, since its callbacks reach it through weak pointers and on_message calls
 * shared_from_this.
 */
#include "platform/room/Room.h"

#include "platform/room/Errors.h"
#include "platform/room/Handshake.h"
#include "platform/room/Protocol.h"
#include "platform/room/Transport.h"

namespace platform::room {

Room::Room(std::string name, std::string roomId, std::string sessionId, const SchemaDefinition& state)
    : name_(std::move(name)), roomId_(std::move(roomId)), sessionId_(std::move(sessionId)),
      stateDefinition_(state), decoder_(state.Create()) {}

Room::~Room() {
  if (channel_) channel_->Abort();
}

bool Room::is_connected() const { return hasJoined_ && !left_ && channel_ && channel_->IsOpen(); }

void Room::Open(IoLoop& loop, const Endpoint& endpoint, std::string target, std::chrono::milliseconds timeout,
                std::function<void(std::exception_ptr)> joined) {
  joined_ = std::move(joined);
  loop_ = &loop;
  // The handlers hold weak pointers so that they do not keep the room alive through its own
  // channel. Once the room is gone, they do nothing.
  std::weak_ptr<Room> weak = weak_from_this();
  WebSocketChannel::Handlers handlers;
  handlers.message = [weak](const std::uint8_t* data, std::size_t size) {
    if (auto self = weak.lock()) self->OnFrame(data, size);
  };
  handlers.closed = [weak](int code, std::exception_ptr error) {
    if (auto self = weak.lock()) self->OnClosed(code, std::move(error));
  };
  channel_ = WebSocketChannel::Connect(loop, endpoint, std::move(target), timeout, std::move(handlers));
  // The server confirms the join after its own checks; give up if that does not come in time.
  joinTimer_ = Timer::Start(loop, timeout, [weak, timeout] {
    auto self = weak.lock();
    if (!self || self->hasJoined_) return;
    self->left_ = true;
    self->channel_->Abort();
    self->CompleteJoin(std::make_exception_ptr(
        TimeoutError("the room did not confirm the join within " + std::to_string(timeout.count()) + " ms")));
  });
}

// Reports the outcome of a join at most once: the callback is moved out and the member cleared
// before the call, so a later call, such as from OnClosed after an Error frame, finds nothing to
// run.
void Room::CompleteJoin(std::exception_ptr error) {
  joinTimer_.reset();
  auto joined = std::move(joined_);
  joined_ = nullptr;
  if (joined) joined(std::move(error));
}

void Room::OnFrame(const std::uint8_t* data, std::size_t size) {
  if (left_ || localCloseCode_ != 0) return;
  try {
    ServerMessage message = ParseServerMessage(data, size);
    switch (message.code) {
      case MessageCode::JoinRoom: {
        if (hasJoined_) throw ProtocolError("the server confirmed the join twice");
        if (message.serializer != "schema") {
          throw SchemaMismatchError("the room uses the \"" + message.serializer + "\" state serializer, not \"schema\"");
        }
        decoder_.SetTypeIds(CheckHandshake(message.bytes, message.size, stateDefinition_));
        // The acknowledgement goes out before the callback runs, and hasJoined_ is set before it
        // too, because send drops messages until then. The callback can therefore send at once.
        channel_->Send(EncodeJoinAcknowledgement());
        hasJoined_ = true;
        CompleteJoin(nullptr);
        break;
      }
      case MessageCode::Error:
        if (!hasJoined_) {
          CompleteJoin(std::make_exception_ptr(MatchMakeError(message.errorCode, message.errorMessage)));
        }
        onError_.emit(message.errorCode, message.errorMessage);
        break;
      case MessageCode::LeaveRoom:
        leave(true);
        break;
      case MessageCode::RoomData:
        if (!hasJoined_) throw ProtocolError("room message before the join was confirmed");
        Deliver(message.type, message.payload);
        break;
      case MessageCode::RoomState:
      case MessageCode::RoomStatePatch:
        if (!hasJoined_) throw ProtocolError("room state before the join was confirmed");
        decoder_.Decode(message.bytes, message.size);
        onStateChange_.emit();
        break;
      case MessageCode::RoomDataSchema:
        break;
    }
  } catch (const SchemaMismatchError& e) {
    if (!hasJoined_) {
      // Give the seat back at once rather than leaving it held for a rejoin.
      channel_->Send(EncodeLeaveRequest());
      localCloseCode_ = close_code::kWithError;
      CompleteJoin(std::current_exception());
    } else {
      Fail(e.what());
    }
  } catch (const ProtocolError& e) {
    Fail(e.what());
  }
}

// Setting localCloseCode_ first makes OnFrame ignore further frames and gives OnClosed the code to
// report. A pending join gets its error before the onError_ listeners do.
void Room::Fail(const std::string& message) {
  localCloseCode_ = close_code::kWithError;
  if (!hasJoined_) CompleteJoin(std::make_exception_ptr(ProtocolError(message)));
  onError_.emit(close_code::kWithError, message);
  if (channel_) channel_->Close(close_code::kWithError);
}

void Room::OnClosed(int code, std::exception_ptr error) {
  // left_ is set before the callbacks run, so send and leave do nothing when called from one.
  // After a local failure onLeave_ reports localCloseCode_ rather than the socket's code.
  const bool wasLeft = left_;
  left_ = true;
  if (!hasJoined_) {
    if (!error) {
      error = std::make_exception_ptr(TransportError("the room server closed the connection before the join (code " +
                                                     std::to_string(code) + ")"));
    }
    CompleteJoin(std::move(error));
    return;
  }
  if (!wasLeft) onLeave_.emit(localCloseCode_ != 0 ? localCloseCode_ : code);
}

void Room::send(std::string_view type, const MessageValue& payload) {
  if (!hasJoined_ || left_ || leaving_ || !channel_) return;
  channel_->Send(EncodeRoomData(type, payload));
}

// Takes effect once; later calls return at the first test. left_ is set by OnClosed and not here,
// so frames are still handled until the channel closes. Without consent, or before the join, no
// leave request is sent.
void Room::leave(bool consented) {
  if (left_ || leaving_ || !channel_) return;
  leaving_ = true;
  if (consented && hasJoined_) {
    channel_->Send(EncodeLeaveRequest());  // the server answers by closing with 1000
    std::weak_ptr<Room> weak = weak_from_this();
    leaveTimer_ = Timer::Start(*loop_, kLeaveGrace, [weak] {
      if (auto self = weak.lock(); self && !self->left_) self->channel_->Close(close_code::kConsented);
    });
  } else {
    channel_->Close(0);
  }
}

// A message without a listener is held for on_message; at kHeldMessages the oldest one is dropped
// to make room.
void Room::Deliver(const std::string& type, const MessageValue& payload) {
  const auto it = messageListeners_.find(type);
  if (it != messageListeners_.end() && !it->second.empty()) {
    it->second.emit(payload);
    return;
  }
  if (held_.size() >= kHeldMessages) held_.pop_front();
  held_.emplace_back(type, payload);
}

ListenerId Room::on_message(const std::string& type, MessageListener listener) {
  const ListenerId id = messageListeners_[type].connect(std::move(listener));
  // The waiting messages are taken out of held_ before the first is emitted, because a listener
  // may itself call on_message and change held_ during the loop.
  std::vector<MessageValue> waiting;
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->first == type) {
      waiting.push_back(std::move(it->second));
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  // Keeps the room alive through the loop if a listener drops the last other reference to it.
  auto self = shared_from_this();
  for (const auto& payload : waiting) messageListeners_[type].emit(payload);
  return id;
}

void Room::remove_on_message(const std::string& type, ListenerId id) {
  const auto it = messageListeners_.find(type);
  if (it != messageListeners_.end()) it->second.disconnect(id);
}

}  // namespace platform::room
