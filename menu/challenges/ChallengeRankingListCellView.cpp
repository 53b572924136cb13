/*
 * Fills one leaderboard row from a player record and turns a tap on it into a call with that
 * player's id. SetData stores the id and the click handler reads it at tap time, so a row reused
 * for another player reports the one it shows now without being wired again.
 */
#include "menu/challenges/ChallengeRankingListCellView.h"

#include <cmath>
#include <cstdio>

#include "backend/helpers/Helper.h"
#include "engine/core/node.h"
#include "engine/ui/widgets.h"

namespace Controllers::Scrollers::GameList {

std::string ChallengeRankingListCellView::ScoreText(float value) {
  // The largest float has 39 digits before the point, so 64 bytes hold either format.
  char buffer[64];
  // 12 gives "12" and 12.5 gives "12.50"; infinity and NaN take the second format.
  if (std::isfinite(value) && value == std::floor(value))
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  else
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

void ChallengeRankingListCellView::SetData(const Kavlo::Models::UserModel& user, std::int32_t place,
                                           const Kavlo::Models::RewardModel* reward, bool isOwnUser) {
  userID = user.userId;
  if (name) name->set_text(user.username.value_or("") + (isOwnUser ? kYou : ""));
  if (score) score->set_text(ScoreText(user.score));
  if (rank) rank->set_text(std::to_string(place) + ".");
  if (prize) {
    const std::string text = reward ? Kavlo::Helpers::Helper::GetPrizeText(*reward) : "";
    prize->set_text(text);
    // Set both ways, because a reused row may have been hidden or shown for its previous place.
    prize->node().set_active(!text.empty());
  }
  if (avatar) avatar->setAvatarItems(user.avatar);
}

void ChallengeRankingListCellView::Wire() {
  auto* button = get_component<engine::ui::Button>();
  if (!button) return;
  // Wire runs from both awake and start; dropping this row's earlier handler first keeps one tap
  // from firing twice.
  button->on_click.disconnect_owner(this);
  button->on_click.connect(
      [this] {
        if (onRankingGameItemClick) onRankingGameItemClick(userID);
      },
      this);
}

// Copies have their button by awake; on a scene's own row the button may come after this
// component, so start wires it again.
void ChallengeRankingListCellView::awake() { Wire(); }
void ChallengeRankingListCellView::start() { Wire(); }

void ChallengeRankingListCellView::reflect(engine::Reflection<ChallengeRankingListCellView>& r) {
  r.inherit<engine::ui::CellView>()
      .field("name", &ChallengeRankingListCellView::name)
      .field("score", &ChallengeRankingListCellView::score)
      .field("rank", &ChallengeRankingListCellView::rank)
      .field("avatar", &ChallengeRankingListCellView::avatar)
      .field("prize", &ChallengeRankingListCellView::prize);
}

}  // namespace Controllers::Scrollers::GameList
