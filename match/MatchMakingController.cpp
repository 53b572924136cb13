/*
 * Carries a player from the menu into a match room and out again. Enabling the page picks the room
 * kind and starts FirstConnection, which awaits one Connect; the join's callback ends in OnJoined,
 * where InitRoom attaches the handlers that drive the rest. Status changes from the room raise the
 * context's hooks or open the gate that update() waits on before it lets the preloaded game scene
 * in. An unexpected drop goes through OnRoomLeave to ReconnectRoutine, which uses Connect again
 * with the saved room and session ids. Disabling the page leaves the room, or cancels the join if
 * there is no room yet.
 */
#include "match/MatchMakingController.h"

#include <algorithm>

#include "app/images/RemoteImage.h"
#include "backend/controllers/WebServiceController.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/helpers/InitializingStatus.h"
#include "backend/models/ParseReply.h"
#include "backend/session/DataManager.h"
#include "backend/settings/ClientSettings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "match/FinishDialogController.h"
#include "match/GameManager.h"
#include "match/MatchResources.h"
#include "match/RoomMessages.h"
#include "platform/net/http_client.h"
#include "platform/net/io_pump.h"
#include "platform/room/client.h"
#include "platform/room/errors.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/PageAnimation.h"
#include "ui/navigation/PageController.h"
#include "ui/navigation/RoutineExecutor.h"

namespace Project::Game::Scripts {

using Kavlo::Controllers::MessageController;
using Kavlo::Helpers::AnalyticsHelper;
using Project::Common::Controllers::DataManager;
using UiNavigationManager::NavigationManager;

namespace {

// Keeps at most the first kMessageLimit characters; a shorter text comes back whole, since substr
// stops at the end.
std::string Cut(const std::string& text) { return text.substr(0, MatchMakingController::kMessageLimit); }

std::string RoomText() { return "room id: " + MatchMakingController::RoomID; }

std::unique_ptr<platform::room::RoomService> RealRoomService(const std::string& address) {
  return std::make_unique<platform::room::Client>(platform::net::IoPump::shared(), platform::net::process_http_client(),
                                                  address);
}

}  // namespace

// Searches the scenes on each call and keeps no pointer, so the result can be null and should not
// be stored across frames. Without a running engine it is null as well.
MatchMakingController* MatchMakingController::Instance() {
  engine::Engine* running = engine::Engine::current();
  return running ? running->scene_manager().find_component<MatchMakingController>(true) : nullptr;
}

void MatchMakingController::awake() {
  // Filled only when empty, so a factory set before awake() stays in place.
  if (!roomServiceFactory) roomServiceFactory = RealRoomService;
  _nodeJsAddress = Kavlo::Settings::ClientSettings::Current().roomServerUrl;
}

void MatchMakingController::on_enable() { StartConnection(); }

void MatchMakingController::StartConnection() {
  // A phone keeps the match running in the background; the desktop always does.
  InitConnection();
}

void MatchMakingController::InitConnection() {
  MorvaneEssentials::LoadingController::Hide();
  auto& data = DataManager::gameData();
  // An address stored in the local data takes the place of the one awake() read from the settings;
  // an empty one is ignored.
  if (data.localData.NodeJsServerAddress && !data.localData.NodeJsServerAddress->empty())
    _nodeJsAddress = *data.localData.NodeJsServerAddress;
  // The room kind: the first of the list, unless the list holds the one asked for (the last
  // such entry wins).
  const Kavlo::Models::RoomModel* chosen = data.Rooms.empty() ? nullptr : &data.Rooms.front();
  // With RoomID "b" and kinds a, b, b the second b is chosen; with an unknown id the first kind,
  // a, stays. A kind without an id counts as "", so it matches while RoomID is still empty.
  for (const auto& kind : data.Rooms)
    if (kind.RoomID.value_or("") == RoomID) chosen = &kind;
  // Must come before RoomID is overwritten below: an empty RoomID here means that no kind was
  // asked for.
  if (RoomID.empty()) AnalyticsHelper::DesignEvent("Welcome:Tutorial:StartFirstCompetition:ConnectingToRoom");
  if (chosen) {
    RoomID = chosen->RoomID.value_or("");
    // A kind without rules leaves the three settings at their present values. They are statics, so
    // those may come from an earlier match.
    if (chosen->Rules) {
      CompetitionTime = chosen->Rules->CompetitionTime;
      SkipPrice = chosen->Rules->SkipPrice;
      SkipIsEnable = chosen->Rules->SkipIsEnable;
    }
  }
  _canGoToGame = false;
  // Back to Unknown, so that the first status of the new room is not taken for a repeat by
  // OnGameStatusChange.
  _preGameStatus = GameStatus::Unknown;
  start_routine(FirstConnection());
}

engine::Routine MatchMakingController::FirstConnection() {
  // Connect reports through _connected and not by a return value. On failure it has already told
  // the player and left the page where needed, so there is nothing more to do here.
  co_await Connect(false);
  if (!_connected) co_return;
  AnalyticsHelper::SendUserBehavior("Game:Created", RoomText());
  AnalyticsHelper::DesignEvent("Game:Created:" + RoomID);
  if (_room) {
    // The rejoin after a drop asks for exactly this room and session, so both are copied out of
    // the room handle now.
    _roomId = _room->id();
    _sessionId = _room->session_id();
  }
  if (!loadSceneData) {
    // The load starts while players are still gathering, but activation is held back. The scene
    // can then be nearly ready by the time update() releases it.
    loadSceneData = GameManager::LoadGameScene(false, GameManager::QuestionMode::Competition,
                                               static_cast<float>(CompetitionTime));
    if (loadSceneData->AsyncOperation) loadSceneData->AsyncOperation->set_allow_activation(false);
  }
}

// Starts a join and waits, frame by frame, until the callback sets _joined or _joinFailure or the
// deadline passes. The outcome is then sorted in that order: success, reported failure,
// cancellation, and last the timeout.
engine::Routine MatchMakingController::Connect(bool reconnect) {
  // The outcome of the previous attempt is wiped before the join starts; otherwise the wait below
  // would end at once on an old result. The new cancellation source likewise keeps an earlier
  // cancel from reaching this attempt.
  _connected = false;
  _joined = false;
  _joinFailure.reset();
  _cancellationTokenSource = platform::room::CancellationSource();
  _client = roomServiceFactory(_nodeJsAddress);
  JoinOrCancel(_cancellationTokenSource.token(), reconnect);
  const auto& config = DataManager::gameData().config;
  // The settings are in seconds: a timeout of 10 gives 10000 milliseconds for the message and a
  // deadline 10 seconds from now on the engine's clock.
  const int milliseconds = (reconnect ? config.RoomReconnectTimeout : config.RoomConnectionTimeout) * 1000;
  const double deadline = engine().time().time() + milliseconds / 1000.0;
  auto settled = engine::wait_until([this, deadline] {
    return _joined || _joinFailure.has_value() || engine().time().time() >= deadline;
  });
  co_await settled;
  if (_joined) {
    auto& status = Kavlo::Helpers::initializingStatus();
    // Only Disconnected is turned into Connected; any other status is left as it stands.
    if (status.Value() == Kavlo::Helpers::InitializingStatus::Disconnected)
      status.Value(std::string(Kavlo::Helpers::InitializingStatus::Connected));
    _connected = true;
    co_return;
  }
  if (_joinFailure) {
    Fail(*_joinFailure, reconnect);
    co_return;
  }
  // Neither a result nor a failure arrived, so the deadline has passed. This check must stay ahead
  // of the cancel() below, or a plain timeout would be reported as a cancellation.
  if (_cancellationTokenSource.is_cancelled()) {
    Fail(std::make_exception_ptr(platform::room::CancelledError()), reconnect);
    co_return;
  }
  if (reconnect) {
    AnalyticsHelper::SendUserBehavior("Game:ReconnectTimeout", RoomText());
  } else {
    // A join that completes after this leaves the room again.
    _cancellationTokenSource.cancel();
    AnalyticsHelper::SendUserBehavior("Game:ConnectionTimeout", RoomText());
  }
  Fail(std::make_exception_ptr(platform::room::TimeoutError(std::string(kTimedOut) + std::to_string(milliseconds) +
                                                            " milliseconds.")),
       reconnect);
}

void MatchMakingController::JoinOrCancel(platform::room::CancellationToken token, bool reconnect) {
  // The join may finish after the page is destroyed, so the callback holds a weak reference and
  // looks the page up when it runs.
  engine::Weak<MatchMakingController> self(this);
  auto done = [self, token, reconnect](const platform::room::JoinResult& result) {
    if (MatchMakingController* page = self.get()) {
      page->OnJoined(result, token, reconnect);
    } else if (result.ok()) {
      result.get_room()->leave(true);  // the page has gone meanwhile
    }
  };
  if (reconnect) {
    // A rejoin names the old seat by room and session id; a first join sends the user's token and
    // the chosen room kind instead.
    _join = RejoinGameRoom(*_client, _roomId, _sessionId, std::move(done), token);
  } else {
    const std::string userToken = DataManager::gameData().user.token.value_or("");
    _join = JoinGameRoom(*_client, userToken, RoomID, std::move(done), token);
  }
}

void MatchMakingController::OnJoined(const platform::room::JoinResult& result, platform::room::CancellationToken token,
                                     bool reconnect) {
  if (!result.ok()) {
    _joinFailure = result.error();
    return;
  }
  // The connection dialog of an earlier failed round is closed here, because this success makes
  // its retry and menu choices pointless.
  if (reconnect)
    if (MessageController* dialog = _disconnectedDialog.get()) dialog->Unload();
  // The server granted a seat, but this attempt was given up meanwhile. The seat is handed back
  // and _room stays untouched.
  if (token.is_cancelled()) {
    result.get_room()->leave(true);
    engine::Log::info("Room cancelled");
    _joinFailure = std::make_exception_ptr(platform::room::CancelledError());
    return;
  }
  _room = result.get_room();
  InitRoom();
  // Set after InitRoom, so that once Connect sees the flag the handlers are attached and
  // IsConnected is true.
  _joined = true;
}

// Turns an error into what the player sees. A cancellation is only logged; a matchmaking refusal
// also shows its message as a toast, while other errors lead to an update of the server addresses.
// During a reconnect the page stays open in each case, because ReconnectRoutine decides whether to
// try again.
void MatchMakingController::Fail(const std::exception_ptr& error, bool reconnect) {
  // Wrapped in a JoinResult just to use its error_message() and error_as() on the bare exception
  // pointer.
  const platform::room::JoinResult failed(error);
  const std::string message = failed.error_message();
  if (failed.error_as<platform::room::CancelledError>()) {
    AnalyticsHelper::SendUserBehavior("Game:ConnectionCancelled", RoomText());
    engine::Log::info("Connection cancelled.");
    return;
  }
  if (failed.error_as<platform::room::MatchMakeError>()) {
    AnalyticsHelper::SendUserBehavior("Game:ConnectionError", "message: " + Cut(message));
    MessageController::ShowCheckInternetConnection();
    engine::Log::error("matchmaking failed: " + message);
    if (!reconnect) {
      GoToMenu();
      MessageController::ShowToast(message, static_cast<std::int32_t>(kToastSeconds));
    }
    return;
  }
  AnalyticsHelper::SendUserBehavior("Game:ConnectionUnknownError", "message: " + Cut(message));
  MessageController::ShowCheckInternetConnection();
  engine::Log::error("room connection failed: " + message);
  if (!reconnect) {
    GoToMenu();
    Kavlo::Controllers::WebServiceController<Kavlo::Models::KavloModel>::UpdateServerAddresses(this, {});
  }
}

// --- the joined room --------------------------------------------------------------------------

void MatchMakingController::InitRoom() {
  // Must be true before changes arrive, since OnGameChange drops them otherwise. The player list
  // is emptied for the same reason: the add handler fills it afresh for this room, after a rejoin
  // too.
  IsConnected = true;
  _joinedPlayers.clear();
  const auto room = _room;
  const auto state = room->state<GameState>();
  // The handlers belong to the room and its state, which can outlive the page, so they reach it
  // through a weak reference.
  engine::Weak<MatchMakingController> self(this);
  state->on_change([self](const std::vector<room::DataChange>& changes) {
    if (MatchMakingController* page = self.get()) page->OnGameChange(changes);
  });
  room->on_leave([self](int code) {
    if (MatchMakingController* page = self.get()) page->OnRoomLeave(code);
  });
  room->on_error([](int code, const std::string& message) {
    engine::Log::error("Error: " + std::to_string(code) + " | " + message);
  });
  state->players->on_add([self](const std::shared_ptr<Player>& player, const std::string& key) {
    if (MatchMakingController* page = self.get()) page->OnPlayerAdd(key, player);
  });
  state->players->on_remove([self](const std::shared_ptr<Player>& player, const std::string& key) {
    if (MatchMakingController* page = self.get()) page->OnPlayerRemove(key, player);
  });
  auto malformed = [](const std::string& type, const std::string& json) {
    engine::Log::error("malformed " + type + ": " + json);
  };
  OnJoinGameFee(
      *room,
      [](std::int32_t fee) {
        // The fee is taken off as a negative first amount: a fee of 50 is passed as -50, with the
        // other two amounts at 0.
        MatchResources::Change(-fee, 0, 0, "EntryFee", RoomID + ".Start");
        AnalyticsHelper::SendUserBehavior("Game:JoinGameFee", "fee: " + std::to_string(fee));
      },
      malformed);
  OnSetUsersInfo(*room, [](const UsersInfo& users) {
    std::string text;
    std::map<std::string, Kavlo::Models::UserModel> records;
    for (const auto& [id, record] : users) {
      const std::string json = record.to_json();
      text += (text.empty() ? "" : ", ") + id + ": " + json;
      // A record that does not parse is logged and skipped, so one bad entry does not cost the
      // others.
      try {
        records[id] = Kavlo::Models::ParseReply<Kavlo::Models::UserModel>(json);
      } catch (const std::exception& e) {
        engine::Log::error("set_users_info: the record of " + id + " does not read: " + e.what());
      }
    }
    engine::Log::info("set_users_info: {" + text + "}");
    // The map is replaced as a whole, so users from an earlier message do not linger in it.
    GameManager::playersData = std::move(records);
  }, malformed);
  OnTest(*room, [](std::int32_t value) { engine::Log::info("test from server" + std::to_string(value)); }, malformed);
}

void MatchMakingController::OnGameChange(const std::vector<room::DataChange>& changes) {
  if (!IsConnected) return;
  for (const room::DataChange& change : changes) {
    // Entries whose value did not change are passed over, so they raise no hook.
    if (change.value == change.previous_value) continue;
    if (change.field == "timerStart") {
      OnReadyTimerChange.Raise(room::value_as<std::uint8_t>(change.value));
    } else if (change.field == "gameStatus") {
      OnGameStatusChange(static_cast<GameStatus>(room::value_as<std::uint8_t>(change.previous_value)),
                         static_cast<GameStatus>(room::value_as<std::uint8_t>(change.value)));
    }
  }
}

void MatchMakingController::OnGameStatusChange(GameStatus, GameStatus status) {
  // The comparison is with the last status this page handled, not with the change's own previous
  // value. After a rejoin Started can arrive as a change although the page has already handled
  // Started; that raises OnReconnect and not a second OnCompetitionStart.
  if (status == _preGameStatus) {
    // The state came again after a rejoin.
    OnReconnect.Raise();
    return;
  }
  auto& data = DataManager::gameData();
  switch (status) {
    case GameStatus::Started:
      OnCompetitionStart.Raise();
      break;
    case GameStatus::Ended:
      // While the finish dialog is enabled the end is neither counted nor raised again, though the
      // status is still recorded below.
      if (!FinishDialogController::IsEnable) {
        data.localData.NumberOfFinishedGames += 1;
        data.Save();
        AnalyticsHelper::DesignEvent("Game:Finished:" + RoomID + ":GameNumber_" +
                                     std::to_string(data.localData.NumberOfFinishedGames));
        OnCompetitionEnd.Raise();
      }
      break;
    case GameStatus::PendingForInitScene: {
      AnalyticsHelper::SendUserBehavior("Game:LoadingScene", RoomText());
      AnalyticsHelper::DesignEvent("Game:LoadingScene:" + RoomID + ":GameNumber_" +
                                   std::to_string(data.localData.NumberOfStartedGames));
      // Opens the gate for update() only after kFullRoomWait, and shows the loading screen at the
      // same moment.
      invoke(kFullRoomWait, [this] {
        _canGoToGame = true;
        engine::Log::info("LoadBug: Room is Full.");
        MorvaneEssentials::LoadingController::Show();
      });
      break;
    }
    default:
      break;
  }
  // Recorded for all statuses that get this far, including those the switch does nothing for, so a
  // later repeat is recognised.
  _preGameStatus = status;
}

void MatchMakingController::update() {
  // Two things must meet here, in either order: the room is full and the load was started. Until
  // both hold, each frame ends at this line.
  if (!_canGoToGame || !loadSceneData || !loadSceneData->AsyncOperation) return;
  if (loadSceneData->AsyncOperation->progress() < UiNavigationManager::kHeldLoadReadyProgress) return;
  loadSceneData->AsyncOperation->set_allow_activation(true);
  // The scene controller is read before the reset, which makes this block run once per load. It
  // also means that on_disable no longer finds the scene to unload once the player has been let
  // in.
  NavigationManager::AddToStack(loadSceneData->SceneController.get());
  loadSceneData.reset();
  engine::Log::info("LoadBug: activate game scene.");
  // Sent only after the scene was allowed to activate, so the room is not told the player is ready
  // while the load is still held.
  if (_room) SendReady(*_room);
}

// --- waiting screen ---------------------------------------------------------------------------

void MatchMakingController::ShowSlot(std::size_t index, const std::shared_ptr<Player>& player) {
  // A player beyond the last slot is simply not drawn; OnPlayerAdd still keeps the key, so the
  // player can move into a slot when another one leaves.
  if (!_usersObject || index >= _usersObject->child_count()) return;
  engine::Node& slot = _usersObject->child(index);
  slot.set_active(true);
  if (slot.child_count() > 1)
    if (auto* name = slot.child(1).get_component<engine::ui::Text>()) name->set_text(player->username);
  if (slot.child_count() > 0)
    if (auto* avatar = slot.child(0).get_component<client::RemoteImage>()) avatar->set_url(player->avatar);
}

void MatchMakingController::OnPlayerAdd(const std::string& key, const std::shared_ptr<Player>& player) {
  // A key already listed is ignored, so a repeated add does not take a second slot. The size
  // before the push is the next free index: the first player gets slot 0.
  if (std::find(_joinedPlayers.begin(), _joinedPlayers.end(), key) != _joinedPlayers.end()) return;
  ShowSlot(_joinedPlayers.size(), player);
  _joinedPlayers.push_back(key);
}

void MatchMakingController::OnPlayerRemove(const std::string& key, const std::shared_ptr<Player>& player) {
  engine::Log::info("user leaved: " + (player ? player->username : key));
  // The player's own seat is gone, so the page closes and there is no list left to redraw.
  if (_room && key == _room->session_id()) {
    GoBackOnePage();
    return;
  }
  // The others keep their order and close the gap: when B leaves A, B, C, the redraw moves C from
  // slot 2 to slot 1.
  _joinedPlayers.erase(std::remove(_joinedPlayers.begin(), _joinedPlayers.end(), key), _joinedPlayers.end());
  RedrawSlots();
}

void MatchMakingController::RedrawSlots() {
  HideSlots();
  const auto state = State();
  if (!state) return;
  // The names and pictures come from the current state. A key the state does not hold leaves its
  // slot hidden.
  for (std::size_t i = 0; i < _joinedPlayers.size(); ++i)
    if (const auto player = state->players->get(_joinedPlayers[i])) ShowSlot(i, player);
}

void MatchMakingController::HideSlots() {
  if (!_usersObject) return;
  for (engine::Node* slot : _usersObject->children()) slot->set_active(false);
}

// --- losing the room --------------------------------------------------------------------------

void MatchMakingController::OnRoomLeave(int code) {
  engine::Log::info("OnRoomLeave " + std::to_string(code));
  // Cleared before the code is looked at, so every kind of leave stops OnGameChange from acting on
  // further changes.
  IsConnected = false;
  AnalyticsHelper::SendUserBehavior("Game:OnRoomLeave", "code: " + std::to_string(code));
  // 1000 is the normal WebSocket closure, an orderly end that calls for no rejoin.
  if (code == 1000) return;
  if (code == kFeeRefusedClose) {
    // The room sent this player away when the match began: the coins for its fee were gone.
    // That seat cannot be taken back, so no rejoin; the player hears why.
    engine::Log::info("The entry fee could not be paid: the room gave the seat away.");
    GoToMenu();
    MessageController::ShowNotEnoughCoin("Game:NotEnoughCoin:" + RoomID, true);
    return;
  }
  MessageController::ShowCheckInternetConnection();
  Reconnect();
}

void MatchMakingController::Reconnect() {
  // One rejoin loop at a time: a drop reported while it runs is left for that loop to notice
  // through IsConnected.
  if (_reconnecting) return;
  start_routine(ReconnectRoutine());
}

// Tries to get the seat back up to the configured number of times, then hands the choice to the
// player. With a limit of 3, the first two failures wait and try again; the third resets the count
// and shows a dialog that offers a new round or the menu.
engine::Routine MatchMakingController::ReconnectRoutine() {
  _reconnecting = true;
  const int most = std::max(1, DataManager::gameData().config.RoomReconnectMaxTry);
  for (;;) {
    // A drop does not clear _room, so this still reads the last state known from before it.
    const auto state = State();
    if (state && state->Status() == GameStatus::PendingForUser) {
      // Still waiting for players: nothing to rejoin, the page goes.
      engine::Log::info("The room was still waiting for players: no rejoin.");
      GoBackOnePage();
      break;
    }
    engine::Log::info("Reconnecting... ");
    ++_reconnectCount;
    const double attemptStarted = engine().time().time();
    co_await Connect(true);
    // IsConnected is tested and not _connected: if the new room drops again before this routine
    // resumes, OnRoomLeave has already cleared it and the attempt counts as failed.
    if (IsConnected) {
      AnalyticsHelper::SendUserBehavior("Game:Reconnected", RoomText());
      const auto now = State();
      engine::Log::info("Reconnected. game status: " + std::to_string(now ? static_cast<int>(now->Status()) : 0) +
                        " players:" + std::to_string(now ? now->players->size() : 0));
      _reconnectCount = 0;
      break;
    }
    if (_reconnectCount < most) {
      // A rejoin refused at once (the server has not yet noticed the drop and holds no seat)
      // waits out its time before the next, so the attempts span the time the seat needs.
      const double window = DataManager::gameData().config.RoomReconnectTimeout;
      // Measured from the start of the attempt: with a timeout of 10 seconds, a refusal after 2
      // waits 8 more, while an attempt that ran into its timeout hardly waits at all.
      const double until = attemptStarted + window;
      auto attemptOver = engine::wait_until([this, until] { return engine().time().time() >= until; });
      co_await attemptOver;
      continue;
    }
    _reconnectCount = 0;
    engine::Weak<MatchMakingController> self(this);
    _disconnectedDialog = MessageController::ShowCheckInternetConnection(
        [self] {
          if (MatchMakingController* page = self.get()) page->Reconnect();
        },
        [self] {
          if (MatchMakingController* page = self.get()) page->GoToMenu();
        });
    break;
  }
  _reconnecting = false;
}

// --- leaving ----------------------------------------------------------------------------------

void MatchMakingController::GoBackOnePage() {
  // A back step is ignored while a page animates: this one waits for it, or the page would stay.
  if (MorvaneEssentials::UiNavigationManager::PageAnimation::IsPlayingAnimation) {
    // Handed to RoutineExecutor and not started on this component; the routine is static and
    // touches no member, so it does not need the page.
    Project::Common::Scripts::RoutineExecutor::Start(GoBackAfterAnimation());
    return;
  }
  NavigationManager::GoBack();
}

engine::Routine MatchMakingController::GoBackAfterAnimation() {
  auto still = engine::wait_while([] { return MorvaneEssentials::UiNavigationManager::PageAnimation::IsPlayingAnimation; });
  co_await still;
  NavigationManager::GoBack();
}

void MatchMakingController::GoToMenu() {
  // Called both from the waiting page and from within a match: with the game scene in front that
  // scene is unloaded, otherwise one page back is enough.
  if (NavigationManager::GetCurrentSceneName() == std::optional<std::string>(GameManager::kGameScene)) {
    NavigationManager::UnloadCurrentScene();
  } else {
    GoBackOnePage();
  }
}

void MatchMakingController::on_disable() {
  HideSlots();
  if (_room) {
    _room->leave(true);
    _room.reset();
    AnalyticsHelper::SendUserBehavior("Game:ManualLeaveRoom", RoomText());
  } else {
    // A join may still be in flight. With its token cancelled, a late success gives the seat back
    // in OnJoined and does not install a room on a closed page.
    _cancellationTokenSource.cancel();
  }
  // A game scene still waiting in the background goes with the page.
  if (loadSceneData && loadSceneData->SceneController) loadSceneData->SceneController->Unload();
  loadSceneData.reset();
  // The component can be enabled again, so the state of this visit is cleared. A _reconnecting
  // left true would make Reconnect() return at once from then on.
  _canGoToGame = false;
  _reconnecting = false;
  _reconnectCount = 0;
  IsConnected = false;
  MorvaneEssentials::LoadingController::Hide();
}

void MatchMakingController::reflect(engine::Reflection<MatchMakingController>& r) {
  // The strings are the names under which the slot container and the menu action are exposed; they
  // do not follow a rename of the C++ members.
  r.field("_usersObject", &MatchMakingController::_usersObject).method("GoToMenu", &MatchMakingController::GoToMenu);
}

}  // namespace Project::Game::Scripts
