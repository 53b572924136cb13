#pragma once
// The ranking list's data source: the best players, then a header and the players around the
// current player, in a recycling list.
#include <cstdint>
#include <memory>
#include <vector>

#include "backend/models/RankingModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/recycling_list.h"
#include "menu/ranking/RankingRows.h"
#include "menu/ranking/UserRankingCellView.h"

namespace Controllers::Scrollers::Ranking {

class RankingScroller : public engine::Component, public engine::ui::ListDataSource {
 public:
  static constexpr float kHeaderHeight = 106;
  static constexpr float kUserHeight = 180;
  static constexpr const char* kFromRankingList = "FromRankingList";

  engine::ui::RecyclingList* scroller = nullptr;
  UserRankingCellView* userCellTemplate = nullptr;
  engine::ui::CellView* headerTemplate = nullptr;

  // Rebuilds the rows from a board and reloads the list; sets the current player's row index
  // and rank on the ranking page (−1 when the player is in neither list).
  void LoadData(const Kavlo::Models::RankingModel& rankingModel);
  // A row was tapped: that player's profile.
  void OnUserClick(std::int32_t userID);

  const std::vector<std::unique_ptr<UsersData>>& Rows() const { return _data; }

  int number_of_cells(engine::ui::RecyclingList& list) override;
  float cell_size(engine::ui::RecyclingList& list, int data_index) override;
  engine::ui::CellView& cell_view(engine::ui::RecyclingList& list, int data_index, int cell_index) override;

  void awake() override;
  static void reflect(engine::Reflection<RankingScroller>& r);

 private:
  std::unique_ptr<UserData> Row(const Kavlo::Models::UserModel& user, bool aroundMe) const;

  std::vector<std::unique_ptr<UsersData>> _data;
};

}  // namespace Controllers::Scrollers::Ranking
