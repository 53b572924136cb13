/*
 * Shows what is being bought in the emulated store and passes the user's answer back to that
 * store. Open() copies the template, remembers the market and looks the product up in the
 * session's catalogue; Pay() and Cancel() later use the remembered market to find the store again,
 * answer it and remove the sheet.
 */
#include "menu/shop/PurchaseSheet.h"

#include "backend/helpers/Helper.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/prefab.h"
#include "engine/core/scene_manager.h"
#include "menu/shop/ShopController.h"
#include "menu/shop/StoreServices.h"

namespace Kavlo::Controllers {

using Project::Common::Controllers::DataManager;

void PurchaseSheet::reflect(engine::Reflection<PurchaseSheet>& r) {
  r.field("storeName", &PurchaseSheet::storeName)
      .field("productTitle", &PurchaseSheet::productTitle)
      .field("priceText", &PurchaseSheet::priceText)
      .field("payButton", &PurchaseSheet::payButton)
      .field("cancelButton", &PurchaseSheet::cancelButton)
      .method("Pay", &PurchaseSheet::Pay)
      .method("Cancel", &PurchaseSheet::Cancel);
}

PurchaseSheet* PurchaseSheet::Open(std::string_view market, const std::string& productId) {
  engine::Engine* running = engine::Engine::current();
  // A sheet needs a running engine with an active scene to be placed in; without them the caller
  // gets null.
  if (!running || !running->scene_manager().active_scene()) return nullptr;
  engine::Node& copy = engine::instantiate_prefab(Template);
  auto* sheet = copy.get_component<PurchaseSheet>();
  if (!sheet) throw std::runtime_error("the store sheet template has no PurchaseSheet");
  sheet->market = std::string(market);
  if (sheet->storeName) sheet->storeName->set_text(std::string(market == "myket" ? MyketName : BazaarName));
  // The store's console knows the product by the game's catalogue.
  std::string title = productId;
  // The id and 0 stay on the sheet when the catalogue has no such product.
  double price = 0;
  const auto& data = DataManager::gameData();
  auto consider = [&](const Kavlo::Models::ProductModel& p) {
    if (std::to_string(p.id) == productId) {
      title = p.title.value_or(productId);
      price = p.price;
    }
  };
  for (const auto& group : data.Products)
    for (const auto& p : group.products) consider(p);
  // Offers are looked at after the groups, so an offer with the same id as a product replaces its
  // title and price.
  for (const auto& p : data.SpecialOffers) consider(p);
  if (sheet->productTitle) sheet->productTitle->set_text(title);
  if (sheet->priceText)
    sheet->priceText->set_text(Kavlo::Helpers::Helper::SeparatNumber(price) + std::string(ShopController::TomanSuffix));
  return sheet;
}

void PurchaseSheet::Pay() {
  // The store is told before the node is destroyed, because the lookup reads this component's
  // market.
  if (auto* store = StoreServices::DesktopStore(market)) store->pay();
  node().destroy();
}

void PurchaseSheet::Cancel() {
  if (auto* store = StoreServices::DesktopStore(market)) store->cancel();
  node().destroy();
}

}  // namespace Kavlo::Controllers
