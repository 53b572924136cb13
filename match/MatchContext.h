#pragma once
// The match context: what the match screens share across scene loads. The room handle, the
// connection flag, the chosen room kind with its settings and the status hooks are static
// members of MatchMakingController; the players' account records are GameManager's. They exist
// from program start, before either component has been made.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "backend/models/UserModel.h"
#include "engine/core/object.h"
#include "match/GameState.h"
#include "match/MatchHook.h"
#include "platform/room/room_service.h"

namespace Project::Game::Scripts {

struct MatchContextDefaults {
  static constexpr int kCompetitionTime = 60;
  static constexpr int kSkipPrice = 12;
  static constexpr bool kSkipIsEnable = true;
};

// The statics of the matchmaking page; the page's behaviour derives from this.
class MatchMakingContext {
 public:
  // The joined room; null when not in a room.
  inline static std::shared_ptr<room::JoinedRoom> _room;
  inline static bool IsConnected = false;

  // Raised when the game status arrives again unchanged (after a reconnection).
  inline static MatchHook<> OnReconnect;
  // Raised when the status becomes Started.
  inline static MatchHook<> OnCompetitionStart;
  // Raised when the status becomes Ended.
  inline static MatchHook<> OnCompetitionEnd;
  // Raised with the room's new `timerStart`.
  inline static MatchHook<std::uint8_t> OnReadyTimerChange;

  inline static std::string RoomID;
  inline static int CompetitionTime = MatchContextDefaults::kCompetitionTime;
  inline static int SkipPrice = MatchContextDefaults::kSkipPrice;
  inline static bool SkipIsEnable = MatchContextDefaults::kSkipIsEnable;

  // The joined room's state; null without a room.
  static std::shared_ptr<GameState> State() { return _room ? _room->state<GameState>() : nullptr; }
  // Clears the hooks `owner` set (the round controller on its way out).
  static void ClearHooksOf(const engine::Object& owner) {
    OnReconnect.ClearOwnedBy(owner);
    OnCompetitionStart.ClearOwnedBy(owner);
    OnCompetitionEnd.ClearOwnedBy(owner);
    OnReadyTimerChange.ClearOwnedBy(owner);
  }
};

// The players' account records of the match, keyed by user id as decimal text; replaced by the
// room's "set_users_info" and read by the rival boards for each rival's pen.
class GameContext {
 public:
  inline static std::map<std::string, Kavlo::Models::UserModel> playersData;
};

}  // namespace Project::Game::Scripts
