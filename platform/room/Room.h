#pragma once
// One joined room: its synchronised state, typed messages in both directions, and the events
// of its connection. Everything runs on the thread that polls the IoLoop.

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

namespace platform::room {

class WebSocketChannel;
class Timer;
class IoLoop;
struct Endpoint;

class Room : public std::enable_shared_from_this<Room> {
 public:
  using MessageListener = std::function<void(const MessageValue& payload)>;

  ~Room();

  const std::string& Id() const { return roomId_; }
  const std::string& SessionId() const { return sessionId_; }
  const std::string& Name() const { return name_; }
  bool IsConnected() const;

  // The root record of the state; its fields hold the server's values once the first full state
  // has arrived.
  const std::shared_ptr<Schema>& StateRecord() const { return decoder_.Root(); }
  template <class T>
  std::shared_ptr<T> State() const { return std::static_pointer_cast<T>(decoder_.Root()); }

  // Sends a typed message (payload nil for none). Ignored once the room has been left.
  void Send(std::string_view type, const MessageValue& payload = {});

  // Messages of one type. Messages that arrived before any listener of their type was added are
  // held (up to kHeldMessages) and handed to the first listener when it is added.
  ListenerId OnMessage(const std::string& type, MessageListener listener);
  void RemoveOnMessage(const std::string& type, ListenerId id);
  // After each full state or patch has been applied and its notifications raised.
  ListenerId OnStateChange(std::function<void()> listener) { return onStateChange_.connect(std::move(listener)); }
  // The connection ended: the WebSocket close code (1000 after a consented leave).
  ListenerId OnLeave(std::function<void(int code)> listener) { return onLeave_.connect(std::move(listener)); }
  // The server reported an error, or the client refused what it sent (then the room closes).
  ListenerId OnError(std::function<void(int code, const std::string& message)> listener) {
    return onError_.connect(std::move(listener));
  }

  // With consent the server removes the player at once; without, it may hold the seat for a
  // rejoin. The leave event follows when the connection has closed (a server that does not
  // close after a consented leave within kLeaveGrace is closed on).
  void Leave(bool consented = true);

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
