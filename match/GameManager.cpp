#include "match/GameManager.h"

namespace Project::Game::Scripts {

void GameManager::on_destroy() {
  // The hooks would otherwise keep pointing at this controller until the next game scene.
  MatchMakingContext::ClearHooksOf(*this);
}

}  // namespace Project::Game::Scripts
