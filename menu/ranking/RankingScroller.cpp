/*
 * Turns a ranking board into the rows of a recycling list: the best players, then, if the board
 * has players around the current one, a header and those players. LoadData rebuilds the rows,
 * leaves the current player's row index and rank in RankingController's statics and reloads the
 * list, which reads count, heights and cells back through the data source methods. A row's dynamic
 * type picks its height and template. Taps on a cell return through OnUserClick with the player's
 * id.
 */
#include "menu/ranking/RankingScroller.h"

#include <cmath>

#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "menu/ranking/ProfileOpener.h"
#include "menu/ranking/RankingController.h"

namespace Controllers::Scrollers::Ranking {

using Kavlo::Controllers::RankingController;
using Project::Common::Controllers::DataManager;

void RankingScroller::reflect(engine::Reflection<RankingScroller>& r) {
  r.field("scroller", &RankingScroller::scroller)
      .field("userCellTemplate", &RankingScroller::userCellTemplate)
      .field("headerTemplate", &RankingScroller::headerTemplate);
}

void RankingScroller::awake() {
  if (scroller) scroller->data_source = this;
}

std::unique_ptr<UserData> RankingScroller::Row(const Kavlo::Models::UserModel& user, bool aroundMe) const {
  auto row = std::make_unique<UserData>();
  row->AvatarColor = user.color.value_or("");
  // The score is cut toward zero, not rounded: 12.9 becomes 12.
  row->rewards_coin = static_cast<std::int32_t>(std::trunc(user.score));
  row->Name = user.username.value_or("");
  // Rows around the player keep the composed avatar too; every row draws the avatar picture,
  // so the player looks the same here as on the podium and in the best list.
  row->avatar = user.avatar.value_or("");
  if (aroundMe) row->Avatar = user.AvatarItems;
  row->Rank = user.rank;
  row->UserID = user.userId;
  return row;
}

void RankingScroller::LoadData(const Kavlo::Models::RankingModel& rankingModel) {
  _data.clear();
  // Stays −1 when no row matches. userRank is not reset here, so it goes with this board only
  // while the index is not −1.
  RankingController::userRankIndex = -1;
  const auto& me = DataManager::gameData().user;
  auto add = [&](const Kavlo::Models::UserModel& user, bool aroundMe) {
    // A row without a username never matches. A player in both lists matches twice and the later
    // row wins: after 10 best players the header takes index 10, so the third player around me
    // ends up as index 13.
    if (user.username && me.IsSameUser(*user.username)) {
      RankingController::userRankIndex = static_cast<std::int32_t>(_data.size());
      RankingController::userRank = user.rank;
    }
    _data.push_back(Row(user, aroundMe));
  };
  for (const auto& user : rankingModel.best) add(user, false);
  if (!rankingModel.around_me.empty()) {
    _data.push_back(std::make_unique<HeaderData>());
    for (const auto& user : rankingModel.around_me) add(user, true);
  }
  if (scroller) scroller->reload_data();
}

void RankingScroller::OnUserClick(std::int32_t userID) {
  Kavlo::Controllers::OpenRankingProfile(userID, kFromRankingList);
}

int RankingScroller::number_of_cells(engine::ui::RecyclingList&) { return static_cast<int>(_data.size()); }

float RankingScroller::cell_size(engine::ui::RecyclingList&, int data_index) {
  return dynamic_cast<const HeaderData*>(_data.at(static_cast<size_t>(data_index)).get()) ? kHeaderHeight
                                                                                           : kUserHeight;
}

engine::ui::CellView& RankingScroller::cell_view(engine::ui::RecyclingList& list, int data_index, int) {
  const UsersData& row = *_data.at(static_cast<size_t>(data_index));
  if (const auto* user = dynamic_cast<const UserData*>(&row)) {
    // The cast holds because the list is asked for a cell of userCellTemplate, which is a
    // UserRankingCellView.
    auto& cell = static_cast<UserRankingCellView&>(list.get_cell_view(*userCellTemplate));
    const bool own = DataManager::gameData().user.IsSameUser(user->Name);
    // The callback captures this scroller, so it must outlive any cell that can still be tapped.
    cell.SetData(*user, own, [this](std::int32_t id) { OnUserClick(id); });
    return cell;
  }
  return list.get_cell_view(*headerTemplate);
}

}  // namespace Controllers::Scrollers::Ranking
