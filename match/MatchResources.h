#pragma once
// Every coin, experience and score change of a match (the entry fee, a paid skip, the prize)
// goes through the top bar's resource change, as every other screen's does: the top bar of the
// menu's navigation shell stays loaded under the game scene, commits the change to the session
// at once and plays it. A match with no top bar loaded commits nothing (the top bar's rule);
// the failure is logged and the match goes on, the back end keeping the true balance.

#include <cstdint>
#include <string>

namespace Project::Game::Scripts {

struct MatchResources {
  static void Change(std::int32_t coins, std::int32_t xp, std::int32_t score, const std::string& itemType,
                     const std::string& itemId);
};

}  // namespace Project::Game::Scripts
