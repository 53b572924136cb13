/*
 * Fills one avatar view from a product: the picture, the badge, the worn mark and the tap. Each
 * widget is optional, so the same component serves full tiles and plain pictures.
 */
#include "menu/avatars/AvatarController.h"

#include <charconv>
#include <utility>

#include "app/images/RemoteImage.h"
#include "engine/core/node.h"

namespace Kavlo::Controllers {

using Kavlo::Models::ProductModel;

void AvatarController::reflect(engine::Reflection<AvatarController>& r) {
  r.field("Color", &AvatarController::Color)
      .field("avatarImg", &AvatarController::avatarImg)
      .field("currentAvatarIcon", &AvatarController::currentAvatarIcon)
      .field("priceText", &AvatarController::priceText)
      .field("button", &AvatarController::button);
}

// The shortest form of a double takes at most 24 characters, so the 32-byte buffer cannot overflow
// and the error code needs no check.
std::string AvatarController::PriceNumber(double price) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, price).ptr;
  return {digits, end};
}

// Level 7 not yet reached gives "<sprite=2>7"; a price of 120 gives "<sprite=1>120", with a second
// coin sprite behind it for a store purchase.
std::string AvatarController::BadgeText(const ProductModel& avatar, bool userLevelIsEnough) {
  if (!userLevelIsEnough) return LevelSprite + std::to_string(avatar.level);
  const std::string price = CoinSprite + PriceNumber(avatar.price);
  // A store purchase reads differently from a coin price at a glance.
  return avatar.buyType == ProductModel::BuyInStore ? price + CoinSprite : price;
}

void AvatarController::SetAvatar(const ProductModel& avatar, std::function<void()> buttonAction, bool isUserAvatar,
                                 bool userLevelIsEnough) {
  setAvatarItems(avatar.image);
  if (priceText) {
    engine::Node* badge = priceText->node().parent();
    if (!avatar.isOpen) priceText->set_text(BadgeText(avatar, userLevelIsEnough));
    if (badge) badge->set_active(!avatar.isOpen);
  }
  if (currentAvatarIcon) currentAvatarIcon->set_active(avatar.isOpen && isUserAvatar);
  if (button) {
    // Without this, a reused tile would run the actions of its earlier avatars too.
    button->on_click.disconnect_owner(this);
    if (buttonAction) button->on_click.connect(std::move(buttonAction), this);
  }
}

void AvatarController::setAvatarItems(const std::optional<std::string>& avatar) {
  if (!avatarImg || !avatar || avatar->empty()) return;
  client::RemoteImage::show(*avatarImg, *avatar, /*fade_seconds=*/0);
}

}  // namespace Kavlo::Controllers
