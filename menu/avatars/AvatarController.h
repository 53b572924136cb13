#pragma once
// One avatar picture: a tile of the avatar page (price or level badge, the worn mark, its tap)
// or a plain view of a player's picture in any row, profile or preview.
#include <functional>
#include <optional>
#include <string>

#include "backend/models/ProductModel.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace Kavlo::Controllers {

class AvatarController : public engine::Component {
 public:
  static constexpr const char* CoinSprite = "<sprite=1>";
  static constexpr const char* LevelSprite = "<sprite=2>";
  // The template other screens place in their rows.
  static constexpr const char* TemplatePath = "Common/AvatarView";

  engine::Color Color;  // held for the player's colour
  engine::ui::Image* avatarImg = nullptr;
  engine::Node* currentAvatarIcon = nullptr;
  engine::ui::Text* priceText = nullptr;  // its parent is the price badge
  engine::ui::Button* button = nullptr;

  // Fills a tile: the avatar's picture; for one not owned, its price (or, below its level, the
  // level it needs) on the badge; the worn mark when it is owned and the player's own. A tap
  // runs `buttonAction` (a refilled tile forgets the earlier one).
  void SetAvatar(const Kavlo::Models::ProductModel& avatar, std::function<void()> buttonAction, bool isUserAvatar,
                 bool userLevelIsEnough);
  // Shows the picture at `avatar` (a player's `avatar`) through the picture cache; an empty or
  // absent address keeps what is shown.
  void setAvatarItems(const std::optional<std::string>& avatar);

  // The badge of an avatar not owned.
  static std::string BadgeText(const Kavlo::Models::ProductModel& avatar, bool userLevelIsEnough);
  // A price as the shortest decimal that reads back the same ("120", "12.5").
  static std::string PriceNumber(double price);

  static void reflect(engine::Reflection<AvatarController>& r);
};

}  // namespace Kavlo::Controllers
