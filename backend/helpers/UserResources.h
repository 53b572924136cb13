#pragma once
// The session side of a change of the player's coins, experience and score: the amounts are
// committed to the session record (and saved) and reported to game analytics; experience that
// completes the level asks the back end for the level-up and takes the level it answers. The
// top bar shows such a change with its animations on top of this.

#include <cstdint>
#include <functional>
#include <string>

namespace Kavlo::Helpers {

struct UserResources {
  // Experience applied per change at most, as the collecting animation shows it.
  static constexpr std::int32_t kMostXpPerChange = 30;

  // `coins` and `score` are signed; only positive `xp` is applied. `itemType`/`itemId` name the
  // flow for analytics ("EntryFee", room id + ".Start"). `onLevelChecked` runs once a level-up
  // request has been answered (or failed); never when no level was completed.
  static void Change(std::int32_t coins, std::int32_t xp, std::int32_t score, const std::string& itemType,
                     const std::string& itemId, std::function<void()> onLevelChecked = {});
};

}  // namespace Kavlo::Helpers
