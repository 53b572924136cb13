/*
 * Registers the ranking page, its scroller and its cell views under the names prefabs use for
 * them. The last three classes come from another namespace, but their registered names carry no
 * namespace prefix.
 */
#include "menu/ranking/RankingComponents.h"

#include "engine/core/component_type.h"
#include "menu/ranking/RankingController.h"
#include "menu/ranking/RankingScroller.h"
#include "menu/ranking/UserRankingCellView.h"

namespace Kavlo::Controllers {

void RegisterRankingComponents() {
  engine::register_component<RankingController>("RankingController");
  engine::register_component<::Controllers::Scrollers::Ranking::RankingScroller>("RankingScroller");
  engine::register_component<::Controllers::Scrollers::Ranking::UserRankingCellView>("UserRankingCellView");
  engine::register_component<::Controllers::Scrollers::Ranking::RankingHeaderCellView>("RankingHeaderCellView");
}

}  // namespace Kavlo::Controllers
