/*
 * Registers the component types of the shop, its offers, the store sheet and the pen list with the
 * engine, under the names given as text.
 */
#include "engine/core/component_type.h"
#include "menu/intents/MarketIntent.h"
#include "menu/offers/SpecialOfferController.h"
#include "menu/pens/PencileScrollerCellView.h"
#include "menu/pens/PencileScrollerListView.h"
#include "menu/shop/PurchaseSheet.h"
#include "menu/shop/ShopCards.h"
#include "menu/shop/ShopController.h"

namespace Kavlo::Controllers {

void RegisterShopComponents() {
  engine::register_component<ShopController>("ShopController");
  engine::register_component<ShopProductCard>("ShopProductCard");
  engine::register_component<InvitePrizeCell>("InvitePrizeCell");
  engine::register_component<SpecialOfferController>("SpecialOfferController");
  engine::register_component<PurchaseSheet>("PurchaseSheet");
  engine::register_component<MarketIntent>("MarketIntent");
  // The leading :: is needed: inside Kavlo::Controllers a plain "Controllers" would be found as
  // this namespace, not the global one.
  engine::register_component<::Controllers::Scrollers::PencileScrollerListView>("PencileScrollerListView");
  engine::register_component<::Controllers::Scrollers::PencileScrollerCellView>("PencileScrollerCellView");
}

}  // namespace Kavlo::Controllers
