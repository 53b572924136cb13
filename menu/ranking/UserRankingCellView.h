#pragma once
// One player row of the ranking list: place, avatar, name and score; the current player's row
// stands out in yellow with "(شما)" before the name.
#include <cstdint>
#include <functional>
#include <memory>

#include "base/signal.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/text.h"
#include "menu/avatars/AvatarController.h"
#include "menu/ranking/RankingRows.h"

namespace Controllers::Scrollers::Ranking {

class UserRankingCellView : public engine::ui::CellView {
 public:
  static constexpr const char* kYou = " <size=25>(شما)</size> ";
  static constexpr engine::Color kOwnRowColor{1, 0.92156863f, 0.015686275f, 1};

  engine::ui::Panel* background = nullptr;
  engine::ui::Text* nameText = nullptr;
  engine::ui::Text* scoreText = nullptr;
  engine::ui::Text* rankText = nullptr;
  Kavlo::Controllers::AvatarController* avatar = nullptr;
  // Behind the avatar, in the player's colour.
  engine::ui::Panel* avatarBackground = nullptr;
  // The place's badge: gold, silver and bronze for the first three.
  engine::ui::Panel* rankBadge = nullptr;

  // Fills the row; a tap on it calls `onClick` with the row's player.
  void SetData(const UserData& row, bool isCurrentUser, std::function<void(std::int32_t)> onClick);
  std::int32_t UserID() const { return _userId; }
  bool IsCurrentUser() const { return _isCurrentUser; }

  void awake() override;
  static void reflect(engine::Reflection<UserRankingCellView>& r);

 private:
  void ShowAvatar(const std::string& address);

  UserData _row;
  std::int32_t _userId = 0;
  bool _isCurrentUser = false;
  std::function<void(std::int32_t)> _onClick;
  std::shared_ptr<const engine::ui::Sprite> _placeholder;  // the template's picture, for rows without one
  engine::Color _badgeColor, _badgeGradient;
  bool _badgeGradientOn = false;
};

// The separator row before the players around the current player.
class RankingHeaderCellView : public engine::ui::CellView {
 public:
  static void reflect(engine::Reflection<RankingHeaderCellView>& r) { r.inherit<engine::ui::CellView>(); }
};

// The colours of the places' badges: gold, silver and bronze for places 1 to 3.
struct PlaceColors {
  engine::Color from, to;
};
// Null for places past the third.
const PlaceColors* ColorsOfPlace(std::int32_t rank);

}  // namespace Controllers::Scrollers::Ranking
