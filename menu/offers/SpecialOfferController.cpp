/*
 * Fills one offer card from a product and turns a tap on it into a choice of that product in the
 * shop. Each SetSpecialOfferData call sets the texts, banner and ribbon and replaces the tap
 * handler, so a card can be filled again with other data.
 */
#include "menu/offers/SpecialOfferController.h"

#include <string>
#include <utility>

#include "app/images/RemoteImage.h"
#include "backend/helpers/Helper.h"
#include "engine/core/node.h"
#include "menu/shop/ShopController.h"

namespace Kavlo::Controllers {

void SpecialOfferController::reflect(engine::Reflection<SpecialOfferController>& r) {
  r.field("offerName", &SpecialOfferController::offerName)
      .field("price", &SpecialOfferController::price)
      .field("flag", &SpecialOfferController::flag)
      .field("bannerImage", &SpecialOfferController::bannerImage)
      .field("button", &SpecialOfferController::button);
}

void SpecialOfferController::SetSpecialOfferData(const Kavlo::Models::ProductModel& data,
                                                 std::function<void(std::int32_t)> onClick) {
  engine::ui::Button* tap = button ? button : node().get_component<engine::ui::Button>();
  if (tap) {
    // Drops the handler of an earlier fill first; otherwise one tap would select the old offer as
    // well as the new one.
    tap->on_click.disconnect_owner(this);
    tap->on_click.connect(
        [data, onClick = std::move(onClick)] {
          ShopController::SelectedProduct(data, "item_pack");
          if (onClick) onClick(data.id);
        },
        this);
  }
  if (offerName) offerName->set_text(data.title.value_or(""));
  if (price)
    price->set_text(Kavlo::Helpers::Helper::SeparatNumber(data.price) + std::string(ShopController::TomanSuffix));
  if (bannerImage && data.image && !data.image->empty())
    client::RemoteImage::show(*bannerImage, *data.image, ImageFadeSeconds);
  const bool tagged = data.tag && !data.tag->empty();
  if (flag) {
    // Switching the flag's parent hides the ribbon together with its text, so an untagged offer
    // shows neither.
    if (engine::Node* ribbon = flag->node().parent()) ribbon->set_active(tagged);
    if (tagged) flag->set_text(*data.tag);
  }
}

}  // namespace Kavlo::Controllers
