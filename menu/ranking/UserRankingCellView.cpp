/*
 * Draws one player row in a cell that the list reuses for different players. awake saves the
 * template's own avatar picture and badge colours; SetData then fills the cell and falls back to
 * those saved values when the new row has no picture or no medal place. For that reason awake has
 * to run before the first SetData. Taps go through one listener that reads the callback and user
 * id stored last.
 */
#include "menu/ranking/UserRankingCellView.h"

#include <array>

#include "app/images/RemoteImage.h"
#include "menu/avatars/AvatarController.h"
#include "backend/helpers/Helper.h"
#include "engine/core/node.h"
#include "engine/ui/widgets.h"

namespace Controllers::Scrollers::Ranking {

namespace {
constexpr std::array<PlaceColors, 3> kPlaces = {{
    {engine::Color::rgb(0xffd54f), engine::Color::rgb(0xffa000)},  // gold
    {engine::Color::rgb(0xe0e4ee), engine::Color::rgb(0x9aa3b5)},  // silver
    {engine::Color::rgb(0xffb380), engine::Color::rgb(0xc8663b)},  // bronze
}};
}  // namespace

// Ranks start at 1 and the table at 0, so rank 3 reads kPlaces[2], while 0, negative ranks and 4
// give null. The pointer is to static data, so callers neither free it nor worry about its
// lifetime.
const PlaceColors* ColorsOfPlace(std::int32_t rank) {
  return rank >= 1 && rank <= static_cast<std::int32_t>(kPlaces.size()) ? &kPlaces[static_cast<size_t>(rank - 1)]
                                                                         : nullptr;
}

void UserRankingCellView::reflect(engine::Reflection<UserRankingCellView>& r) {
  r.inherit<engine::ui::CellView>()
      .field("background", &UserRankingCellView::background)
      .field("nameText", &UserRankingCellView::nameText)
      .field("scoreText", &UserRankingCellView::scoreText)
      .field("rankText", &UserRankingCellView::rankText)
      .field("avatar", &UserRankingCellView::avatar)
      .field("avatarBackground", &UserRankingCellView::avatarBackground)
      .field("rankBadge", &UserRankingCellView::rankBadge);
}

void UserRankingCellView::awake() {
  if (avatar && avatar->avatarImg) _placeholder = avatar->avatarImg->sprite;
  if (rankBadge) {
    _badgeColor = rankBadge->color;
    _badgeGradient = rankBadge->gradient_to;
    _badgeGradientOn = rankBadge->gradient;
  }
  // One listener for the row's life; it calls whatever the latest SetData gave.
  if (auto* button = node().get_component<engine::ui::Button>())
    button->on_click.connect([this] {
      if (_onClick) _onClick(_userId);
    }, this);
}

void UserRankingCellView::SetData(const UserData& row, bool isCurrentUser, std::function<void(std::int32_t)> onClick) {
  // The cell keeps its own copy, because LoadData destroys the row objects while cells built from
  // them may still be on screen.
  _row = row;
  _userId = row.UserID;
  _isCurrentUser = isCurrentUser;
  _onClick = std::move(onClick);
  // Both cases set a colour; otherwise a cell reused after the player's own row would stay yellow.
  if (background) background->color = isCurrentUser ? kOwnRowColor : engine::Color::white();
  if (nameText) nameText->set_text(isCurrentUser ? kYou + row.Name : row.Name);
  if (scoreText) scoreText->set_text(std::to_string(row.rewards_coin));
  if (rankText) rankText->set_text(std::to_string(row.Rank));
  if (rankBadge) {
    const PlaceColors* place = ColorsOfPlace(row.Rank);
    // All three badge properties are written for every rank. A cell that showed rank 2 and is
    // reused for rank 40 gets the template's look back instead of staying silver.
    rankBadge->color = place ? place->from : _badgeColor;
    rankBadge->gradient_to = place ? place->to : _badgeGradient;
    rankBadge->gradient = place ? true : _badgeGradientOn;
  }
  if (avatarBackground && !row.AvatarColor.empty())
    avatarBackground->color = Kavlo::Helpers::Helper::ConvertStringToColor(row.AvatarColor);
  ShowAvatar(row.avatar);
}

void UserRankingCellView::ShowAvatar(const std::string& address) {
  if (!avatar || !avatar->avatarImg) return;
  // A recycled row may still hold another player's picture.
  if (address.empty()) {
    engine::ui::Image& picture = *avatar->avatarImg;
    // The address is cleared before the placeholder goes in, so the placeholder is the last
    // picture set.
    if (auto* remote = picture.node().get_component<client::RemoteImage>()) remote->set_url("");
    picture.sprite = _placeholder;
    // Makes the placeholder fully opaque even if an earlier picture left the alpha lower.
    picture.color.a = 1;
    return;
  }
  avatar->setAvatarItems(address);
}

}  // namespace Controllers::Scrollers::Ranking
