#pragma once
// The challenge leaderboard: a recycling list of the best players, one 90-unit row each, the
// places with a reward showing their prize.
#include <cstdint>
#include <functional>
#include <vector>

#include "backend/models/RewardModel.h"
#include "backend/models/UserModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/recycling_list.h"
#include "menu/challenges/ChallengeRankingListCellView.h"

namespace Controllers::Scrollers::GameList {

class ChallengeRankingListScroller : public engine::Component, public engine::ui::ListDataSource {
 public:
  static constexpr float RowHeight = 90;

  engine::ui::RecyclingList* scroller = nullptr;
  ChallengeRankingListCellView* cellTemplate = nullptr;
  // A tap on a row, with the row's user id.
  std::function<void(std::int32_t userId)> onRankingGameItemClick;

  // Shows `data` from the top; row i gets `rewards[i]` as its prize when there is one.
  void RenderList(std::vector<Kavlo::Models::UserModel> data, std::vector<Kavlo::Models::RewardModel> rewards = {});
  const std::vector<Kavlo::Models::UserModel>& Data() const { return _data; }

  int number_of_cells(engine::ui::RecyclingList& list) override;
  float cell_size(engine::ui::RecyclingList& list, int data_index) override;
  engine::ui::CellView& cell_view(engine::ui::RecyclingList& list, int data_index, int cell_index) override;

  void awake() override;
  static void reflect(engine::Reflection<ChallengeRankingListScroller>& r);

 private:
  std::vector<Kavlo::Models::UserModel> _data;
  std::vector<Kavlo::Models::RewardModel> _rewards;
};

}  // namespace Controllers::Scrollers::GameList
