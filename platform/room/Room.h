#pragma once
// One room joined through the real room service (Client): its synchronised state, typed messages
// in both directions, and the events of its connection. Everything runs on the thread that polls
// the IoLoop.

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/room/MessageValue.h"
#include "platform/room/Schema.h"
#include "platform/room/StateDecoder.h"
#include "platform/room/room_service.h"

namespace platform::room {

class WebSocketChannel;
class Timer;
class IoLoop;
struct Endpoint;

class Room final : public JoinedRoom, public std::enable_shared_from_this<Room> {
 public:
  ~Room() override;

  const std::string& id() const override { return roomId_; }
  const std::string& session_id() const override { return sessionId_; }
  const std::string& Name() const { return name_; }
  bool is_connected() const override;

  const std::shared_ptr<Schema>& state_record() const override { return decoder_.Root(); }

  void send(std::string_view type, const MessageValue& payload = {}) override;
  // Holds up to kHeldMessages messages of types nobody listens to yet.
  ListenerId on_message(const std::string& type, MessageListener listener) override;
  void remove_on_message(const std::string& type, ListenerId id) override;
  ListenerId on_state_change(std::function<void()> listener) override {
    return onStateChange_.connect(std::move(listener));
  }
  ListenerId on_leave(std::function<void(int code)> listener) override { return onLeave_.connect(std::move(listener)); }
  ListenerId on_error(std::function<void(int code, const std::string& message)> listener) override {
    return onError_.connect(std::move(listener));
  }
  // A server that does not close after a consented leave within kLeaveGrace is closed on.
  void leave(bool consented = true) override;

  static constexpr std::size_t kHeldMessages = 256;
  static constexpr std::chrono::milliseconds kLeaveGrace{3000};

 private:
  friend class JoinOperation;
  Room(std::string name, std::string roomId, std::string sessionId, const SchemaDefinition& state);

  void Open(IoLoop& loop, const Endpoint& endpoint, std::string target, std::chrono::milliseconds timeout,
            std::function<void(std::exception_ptr)> joined);
  void CompleteJoin(std::exception_ptr error);
  void OnFrame(const std::uint8_t* data, std::size_t size);
  void OnClosed(int code, std::exception_ptr error);
  void Fail(const std::string& message);
  void Deliver(const std::string& type, const MessageValue& payload);

  std::string name_, roomId_, sessionId_;
  const SchemaDefinition& stateDefinition_;
  StateDecoder decoder_;
  std::unique_ptr<WebSocketChannel> channel_;
  std::unique_ptr<Timer> joinTimer_;
  std::unique_ptr<Timer> leaveTimer_;
  IoLoop* loop_ = nullptr;
  std::function<void(std::exception_ptr)> joined_;
  bool hasJoined_ = false;
  bool leaving_ = false;
  bool left_ = false;
  int localCloseCode_ = 0;
  std::unordered_map<std::string, base::Signal<MessageValue>> messageListeners_;
  std::deque<std::pair<std::string, MessageValue>> held_;
  base::Signal<> onStateChange_;
  base::Signal<int> onLeave_;
  base::Signal<int, std::string> onError_;
};

}  // namespace platform::room
