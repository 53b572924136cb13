/*
 * Draws a pen and works out which action it offers from the product's open state, its charge, the
 * pen in use and the user's level. SetData first undoes what an earlier pen left in the view, then
 * takes one of three paths: open, locked by level, or for sale. SetupBuyButton serves both sale
 * and recharge, and taps go out through the two callbacks. A view marked as the selected pen fills
 * its own pictures in start instead.
 */
#include "menu/pens/PencileScrollerCellView.h"

#include "backend/session/DataManager.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "match/PensCatalog.h"

namespace Controllers::Scrollers {

using Kavlo::Models::ProductModel;
using Project::Common::Controllers::DataManager;
using Project::Game::Scripts::PensCatalog;

void PencileScrollerCellView::reflect(engine::Reflection<PencileScrollerCellView>& r) {
  r.inherit<engine::ui::CellView>()
      .field("isSelectedPen", &PencileScrollerCellView::isSelectedPen)
      .field("buyText", &PencileScrollerCellView::buyText)
      .field("colorText", &PencileScrollerCellView::colorText)
      .field("buyButton", &PencileScrollerCellView::buyButton)
      .field("selectButton", &PencileScrollerCellView::selectButton)
      .field("pen", &PencileScrollerCellView::pen)
      .field("penImages", &PencileScrollerCellView::penImages)
      .field("pensSO", &PencileScrollerCellView::pensSO)
      .field("checkPen", &PencileScrollerCellView::checkPen)
      .field("lockPen", &PencileScrollerCellView::lockPen)
      .field("tagFlag", &PencileScrollerCellView::tagFlag);
}

// Only the pen-in-use view does anything here; list rows get their catalogue from the list. The
// catalogue is a component of a hidden child copy, so the pointer is good only while that child
// exists.
void PencileScrollerCellView::start() {
  if (!isSelectedPen) return;
  if (!catalog && pensSO) {
    engine::Node& copy = pensSO->instantiate(&node());
    copy.set_active(false);
    catalog = copy.get_component<PensCatalog>();
  }
  const auto& user = DataManager::gameData().user;
  if (user.pen) SetPictures(user.pen->type, user.pen->color);
}

void PencileScrollerCellView::SetPictures(std::int32_t penType, std::int32_t color) {
  if (!catalog) return;
  auto picture = catalog->Picture(penType, color);
  for (auto* image : penImages)
    if (image) image->sprite = picture;
}

// The maxCharge test also keeps the division from a zero divisor. With a maximum of 120, a charge
// of 30 fills 0.25, while 6 gives 0.05 and is drawn as 0.2.
float PencileScrollerCellView::ChargeFill(const ProductModel& data) {
  if (data.chargeType == ProductModel::ChargeUnlimited || data.maxCharge <= 0) return 1;
  const float ratio = data.remainingCharge / data.maxCharge;
  return ratio > LowChargeThreshold ? ratio : LowChargeBar;
}

// The number of videos watched comes from this device's preferences, under the key the list's
// reward handler writes. Any other buy type gets an empty label.
std::string PencileScrollerCellView::PriceLabel(std::int32_t penId, std::int32_t buyType, std::int32_t value) {
  if (buyType == ProductModel::BuyWithVideos)
    return std::to_string(engine::Preferences::device().get_int(VideoKey(penId), 0)) + "/" + std::to_string(value) +
           "<sprite=0>";
  if (buyType == ProductModel::BuyWithCoins) return std::to_string(value) + "<sprite=1>";
  return {};
}

// Connects without disconnecting, so it counts on SetData having dropped the former handler.
void PencileScrollerCellView::SetupBuyButton(const ProductModel& data, std::int32_t index, std::int32_t buyType,
                                             std::int32_t value, bool isBuy) {
  if (selectButton) selectButton->node().set_active(false);
  if (!buyButton) return;
  buyButton->node().set_active(true);
  const std::int32_t id = data.id;
  buyButton->on_click.connect(
      [this, id, index, value, buyType, isBuy] {
        // The callback takes the value before the buy type, the reverse of this method's own
        // parameters. Both are std::int32_t, so the compiler would not catch a swap.
        if (onBuyItemClick) onBuyItemClick(id, index, value, buyType, isBuy);
      },
      this);
  engine::Node& button = buyButton->node();
  if (button.child_count() > 0)
    if (auto* label = button.child(0).get_component<engine::ui::Text>())
      label->set_text(PriceLabel(id, buyType, value));
}

void PencileScrollerCellView::SetData(const ProductModel& data, std::int32_t index) {
  SetPictures(data.penType, data.color);
  // Views are reused for other pens: handlers left connected would act on the former pen as well,
  // and its check mark or lock would stay visible.
  if (buyButton) buyButton->on_click.disconnect_owner(this);
  if (selectButton) selectButton->on_click.disconnect_owner(this);
  if (checkPen) checkPen->set_active(false);
  if (lockPen) lockPen->set_active(false);
  if (colorText) colorText->set_text(data.title.value_or(""));
  const auto& user = DataManager::gameData().user;

  if (data.isOpen) {
    if (tagFlag) tagFlag->set_active(false);
    if (buyButton) buyButton->node().set_active(false);
    if (buyText) buyText->set_text(data.title.value_or(""));
    const bool unlimited = data.chargeType == ProductModel::ChargeUnlimited;
    // The pen in use is tested before the charge, so it shows the check mark and no button even
    // when its charge is used up.
    if (user.pen && user.pen->item == data.id) {
      if (selectButton) selectButton->node().set_active(false);
      if (checkPen) checkPen->set_active(true);
    } else if (data.remainingCharge > 0 || unlimited) {
      if (selectButton) {
        selectButton->node().set_active(true);
        selectButton->on_click.connect(
            [this, data, index] {
              if (onSelectItemClick) onSelectItemClick(data, index);
            },
            this);
      }
    } else {
      if (buyText) buyText->set_text(RechargePen);
      // For a recharge, the charge type and value stand in for the buy type and price; the final
      // false marks it as no purchase.
      SetupBuyButton(data, index, data.chargeType, data.chargeValue, false);
    }
    if (pen) pen->fill_amount = ChargeFill(data);
    if (colorText) {
      // The casts drop fractions: 12.7 of 50 reads "12/50".
      if (unlimited)
        colorText->set_text(UnlimitedPen);
      else
        colorText->set_text(std::to_string(static_cast<std::int64_t>(data.remainingCharge)) + "/" +
                            std::to_string(static_cast<std::int64_t>(data.maxCharge)));
    }
    return;
  }

  if (pen) pen->fill_amount = 1;
  const bool tagged = data.tag && !data.tag->empty();
  if (tagFlag) {
    tagFlag->set_active(tagged);
    if (tagged && tagFlag->child_count() > 0)
      if (auto* text = tagFlag->child(0).get_component<engine::ui::Text>()) text->set_text(*data.tag);
  }
  // A level equal to the pen's is enough. A level 4 user sees a level 7 pen locked, with
  // "<sprite=2>7" in place of the buy text and no button.
  if (user.level < data.level) {
    if (lockPen) lockPen->set_active(true);
    if (buyButton) buyButton->node().set_active(false);
    if (selectButton) selectButton->node().set_active(false);
    if (buyText) buyText->set_text("<sprite=2>" + std::to_string(data.level));
    return;
  }
  SetupBuyButton(data, index, data.buyType, static_cast<std::int32_t>(data.price), true);
  if (buyText) buyText->set_text(BuyPen);
}

}  // namespace Controllers::Scrollers
