#include "match/MatchResources.h"

#include <stdexcept>

#include "menu/topbar/TopBarController.h"

namespace Project::Game::Scripts {

void MatchResources::Change(std::int32_t coins, std::int32_t xp, std::int32_t score, const std::string& itemType,
                            const std::string& itemId) {
  try {
    Kavlo::Controllers::TopBarController::ChangeUserResources(coins, xp, score, itemType, itemId);
  } catch (const std::runtime_error&) {
    // Logged by the top bar; a match never stops over a resource display.
  }
}

}  // namespace Project::Game::Scripts
