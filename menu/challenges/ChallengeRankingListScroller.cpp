/*
 * Feeds the leaderboard to a recycling list: RenderList takes over the players and prizes and
 * reloads, and the list asks back for the row count, height and cells. Players and prizes are
 * matched by index, so both must arrive in ranking order.
 */
#include "menu/challenges/ChallengeRankingListScroller.h"

#include <string>
#include <utility>

#include "backend/session/DataManager.h"
#include "engine/core/node.h"

namespace Controllers::Scrollers::GameList {

using Project::Common::Controllers::DataManager;

void ChallengeRankingListScroller::reflect(engine::Reflection<ChallengeRankingListScroller>& r) {
  r.field("scroller", &ChallengeRankingListScroller::scroller)
      .field("cellTemplate", &ChallengeRankingListScroller::cellTemplate);
}

void ChallengeRankingListScroller::awake() {
  if (scroller) scroller->data_source = this;
}

void ChallengeRankingListScroller::RenderList(std::vector<Kavlo::Models::UserModel> data,
                                              std::vector<Kavlo::Models::RewardModel> rewards) {
  // Both vectors are replaced before the reload, since the cells are filled from them.
  _data = std::move(data);
  _rewards = std::move(rewards);
  if (scroller) scroller->reload_data();
}

int ChallengeRankingListScroller::number_of_cells(engine::ui::RecyclingList&) { return static_cast<int>(_data.size()); }

float ChallengeRankingListScroller::cell_size(engine::ui::RecyclingList&, int) { return RowHeight; }

engine::ui::CellView& ChallengeRankingListScroller::cell_view(engine::ui::RecyclingList& list, int data_index, int) {
  auto& cell = static_cast<ChallengeRankingListCellView&>(list.get_cell_view(*cellTemplate));
  const auto i = static_cast<std::size_t>(data_index);
  const auto& user = _data[i];
  const bool own = user.IsSameUser(DataManager::gameData().user.username.value_or(""));
  // Index 0 is place 1. With three prizes, index 3 is place 4 and gets a null reward, which hides
  // its prize text.
  cell.SetData(user, data_index + 1, i < _rewards.size() ? &_rewards[i] : nullptr, own);
  // Looks up the outer callback at tap time, so it can be set after the rows are built.
  cell.onRankingGameItemClick = [this](std::int32_t userId) {
    if (onRankingGameItemClick) onRankingGameItemClick(userId);
  };
  cell.node().set_name("Row " + std::to_string(data_index + 1));
  return cell;
}

}  // namespace Controllers::Scrollers::GameList
