#pragma once
// A joined room whose server side is the test: its state is decoded from the real schema
// encoder's bytes (tests/fixtures/colyseus-room/vectors: four players "session0"…"session3",
// three word pairs, then patches), messages are delivered by hand and what the client sent is
// kept. For unit tests of what reads the room; the end-to-end tests use the real room server.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/signal.h"
#include "match/GameState.h"
#include "match/MatchContext.h"
#include "platform/room/handshake.h"
#include "platform/room/room_service.h"
#include "platform/room/state_decoder.h"
#include "tests/room_client/room_vectors.h"

namespace test_support {

class HeldRoom final : public platform::room::JoinedRoom {
 public:
  using MessageValue = platform::room::MessageValue;
  using ListenerId = platform::room::ListenerId;

  explicit HeldRoom(std::string session = "session0", std::string id = "room-1")
      : id_(std::move(id)), session_(std::move(session)) {
    const std::string handshake = tramzo::test::ReadVector("handshake");
    decoder_.set_type_ids(platform::room::check_handshake(tramzo::test::Bytes(handshake), handshake.size(),
                                                          Project::Game::Scripts::GameState::declared()));
  }

  // Applies a full state or patch of the vectors ("full-state", "patch-append-points", …).
  void Apply(const std::string& vector) {
    const std::string bytes = tramzo::test::ReadVector(vector);
    decoder_.decode(tramzo::test::Bytes(bytes), bytes.size());
    changes_.emit();
  }

  const std::string& id() const override { return id_; }
  const std::string& session_id() const override { return session_; }
  bool is_connected() const override { return !left_; }
  const std::shared_ptr<platform::room::Schema>& state_record() const override { return decoder_.root(); }
  Project::Game::Scripts::GameState& state() { return static_cast<Project::Game::Scripts::GameState&>(*decoder_.root()); }

  void send(std::string_view type, const MessageValue& payload) override {
    sent.push_back(std::string(type) + (payload.is_nil() ? "" : " " + payload.to_json()));
  }
  ListenerId on_message(const std::string& type, MessageListener listener) override {
    return messages_[type].connect(std::move(listener));
  }
  void remove_on_message(const std::string& type, ListenerId id) override { messages_[type].disconnect(id); }
  ListenerId on_state_change(std::function<void()> listener) override { return changes_.connect(std::move(listener)); }
  ListenerId on_leave(std::function<void(int)> listener) override { return leave_.connect(std::move(listener)); }
  ListenerId on_error(std::function<void(int, const std::string&)> listener) override {
    return error_.connect(std::move(listener));
  }
  void leave(bool consented) override { Close(consented ? 1000 : 4000); }
  // The server closes the socket with `code`.
  void Close(int code) {
    if (left_) return;
    left_ = true;
    leave_.emit(code);
  }

  void Deliver(const std::string& type, const MessageValue& payload) { messages_[type].emit(payload); }
  // The messages of one type sent so far.
  std::vector<std::string> Sent(const std::string& type) const {
    std::vector<std::string> out;
    for (const auto& each : sent)
      if (each == type || each.rfind(type + " ", 0) == 0) out.push_back(each);
    return out;
  }

  std::vector<std::string> sent;

 private:
  std::string id_, session_;
  bool left_ = false;
  platform::room::StateDecoder decoder_{std::make_shared<Project::Game::Scripts::GameState>()};
  std::unordered_map<std::string, base::Signal<MessageValue>> messages_;
  base::Signal<> changes_;
  base::Signal<int> leave_;
  base::Signal<int, std::string> error_;
};

// A room service that keeps each request for the test to answer.
class HeldRoomService final : public platform::room::RoomService {
 public:
  using RoomService::join_or_create;
  using RoomService::reconnect;

  struct Request {
    std::string operation;  // "join_or_create" or "reconnect"
    std::string target;     // the room name, or the room id for a rejoin
    platform::room::JoinOptions options;    // a rejoin's session id is kept as "session_id"
    const platform::room::SchemaDefinition* state;
    platform::room::CancellationToken cancel;
    std::shared_ptr<platform::room::JoinCompletion> completion;
  };

  platform::room::JoinHandle join_or_create(const std::string& roomName, const platform::room::JoinOptions& options,
                                           const platform::room::SchemaDefinition& state, platform::room::JoinCallback done,
                                           platform::room::CancellationToken cancel) override {
    return Keep({"join_or_create", roomName, options, &state, std::move(cancel), nullptr}, std::move(done));
  }
  platform::room::JoinHandle reconnect(const std::string& roomId, const std::string& sessionId,
                                      const platform::room::SchemaDefinition& state, platform::room::JoinCallback done,
                                      platform::room::CancellationToken cancel) override {
    return Keep({"reconnect", roomId, {{"sessionId", sessionId}}, &state, std::move(cancel), nullptr}, std::move(done));
  }

  std::vector<Request> requests;

 private:
  platform::room::JoinHandle Keep(Request request, platform::room::JoinCallback done) {
    request.completion = std::make_shared<platform::room::JoinCompletion>(std::move(done));
    requests.push_back(std::move(request));
    return platform::room::JoinHandle(requests.back().completion);
  }
};

// The match context as it is before any match: no room, no hooks, no account records.
inline void ResetMatchContext() {
  using Project::Game::Scripts::GameContext;
  using Project::Game::Scripts::MatchMakingContext;
  MatchMakingContext::_room.reset();
  MatchMakingContext::IsConnected = false;
  MatchMakingContext::OnReconnect.Clear();
  MatchMakingContext::OnCompetitionStart.Clear();
  MatchMakingContext::OnCompetitionEnd.Clear();
  MatchMakingContext::OnReadyTimerChange.Clear();
  MatchMakingContext::RoomID.clear();
  GameContext::playersData.clear();
}

}  // namespace test_support
