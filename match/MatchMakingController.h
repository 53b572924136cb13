#pragma once
// The matchmaking page of the menu: connects to the room server, joins (or creates) a match
// room of the chosen room kind, shows the players gathering, loads the game scene in the
// background and lets it in when the room is full, turns the room's status into the start and
// end of the competition, and rejoins after a dropped connection. It owns the room handle and
// the per-match settings (the match context's statics).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "match/MatchContext.h"
#include "platform/room/room_service.h"
#include "ui/navigation/SceneController.h"

namespace Kavlo::Controllers {
class MessageController;
}

namespace Project::Game::Scripts {

class MatchMakingController : public engine::Component, public MatchMakingContext {
 public:
  using RoomServiceFactory = std::function<std::unique_ptr<room::RoomService>(const std::string& address)>;

  static constexpr const char* kRoomName = "game_room";
  static constexpr const char* kTimedOut = "Connection timed out after ";
  static constexpr std::size_t kMessageLimit = 250;
  static constexpr float kFullRoomWait = 1;
  static constexpr float kToastSeconds = 2;
  // The room server's close code for a player whose entry fee could not be taken.
  static constexpr int kFeeRefusedClose = 4402;

  // The waiting screen's player slots: child 0 of each shows the avatar, child 1 the name.
  engine::Node* _usersObject = nullptr;
  // Makes the room client for each connection attempt; the real one by default.
  RoomServiceFactory roomServiceFactory;

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void update() override;

  void StartConnection();
  void InitConnection();
  void Reconnect();
  void GoToMenu();

  const std::vector<std::string>& JoinedPlayers() const { return _joinedPlayers; }
  const std::string& NodeJsAddress() const { return _nodeJsAddress; }
  bool CanGoToGame() const { return _canGoToGame; }
  static MatchMakingController* Instance();

  static void reflect(engine::Reflection<MatchMakingController>& r);

 private:
  engine::Routine FirstConnection();
  engine::Routine ReconnectRoutine();
  // One attempt; its result in _connected.
  engine::Routine Connect(bool reconnect);
  void JoinOrCancel(platform::room::CancellationToken token, bool reconnect);
  void OnJoined(const platform::room::JoinResult& result, platform::room::CancellationToken token, bool reconnect);
  void InitRoom();
  void OnGameChange(const std::vector<room::DataChange>& changes);
  void OnGameStatusChange(GameStatus previous, GameStatus status);
  void OnPlayerAdd(const std::string& key, const std::shared_ptr<Player>& player);
  void OnPlayerRemove(const std::string& key, const std::shared_ptr<Player>& player);
  void OnRoomLeave(int code);
  void ShowSlot(std::size_t index, const std::shared_ptr<Player>& player);
  void RedrawSlots();
  void HideSlots();
  void Fail(const std::exception_ptr& error, bool reconnect);
  void GoBackOnePage();
  static engine::Routine GoBackAfterAnimation();

  std::unique_ptr<room::RoomService> _client;
  std::string _roomId, _sessionId;
  std::string _nodeJsAddress;
  std::optional<UiNavigationManager::LoadSceneData> loadSceneData;
  bool _canGoToGame = false;
  GameStatus _preGameStatus = GameStatus::Unknown;
  std::vector<std::string> _joinedPlayers;
  platform::room::CancellationSource _cancellationTokenSource;
  int _reconnectCount = 0;
  engine::Weak<Kavlo::Controllers::MessageController> _disconnectedDialog;

  // The join in flight and the outcome of the last attempt.
  platform::room::JoinHandle _join;
  std::optional<std::exception_ptr> _joinFailure;
  bool _joined = false;
  bool _connected = false;
  bool _reconnecting = false;
};

}  // namespace Project::Game::Scripts
