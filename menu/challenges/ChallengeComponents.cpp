/*
 * Registers the challenge controller, the leaderboard list and its row with the engine by name, so
 * that prefabs can hold them.
 */
#include "menu/challenges/ChallengeComponents.h"

#include "engine/core/component_type.h"
#include "menu/challenges/ChallengeController.h"
#include "menu/challenges/ChallengeRankingListCellView.h"
#include "menu/challenges/ChallengeRankingListScroller.h"

namespace Kavlo::Controllers::Menu {

void RegisterChallengeComponents() {
  using namespace ::Controllers::Scrollers::GameList;
  // A prefab finds a component by this text, so renaming it breaks prefabs that use it.
  engine::register_component<ChallengeController>("ChallengeController");
  engine::register_component<ChallengeRankingListScroller>("ChallengeRankingListScroller");
  engine::register_component<ChallengeRankingListCellView>("ChallengeRankingListCellView");
}

}  // namespace Kavlo::Controllers::Menu
