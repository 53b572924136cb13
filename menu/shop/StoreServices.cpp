/*
 * Hands out one billing service per market from a single shared holder. Each is built on first
 * request as an emulated one over its own store, unless another was installed before. Installing
 * one drops that market's emulated store, and a reset empties the holder so the next request
 * builds afresh.
 */
#include "menu/shop/StoreServices.h"

#include <string>
#include <utility>

#include "backend/helpers/PlatformServices.h"
#include "backend/settings/ClientSettings.h"
#include "engine/core/paths.h"
#include "platform/billing/emulated_myket.h"
#include "platform/billing/emulated_purchasing.h"

namespace Kavlo::Controllers {

namespace {

using namespace platform::billing;

struct Services {
  std::unique_ptr<PurchasingService> purchasing;
  std::unique_ptr<MyketBilling> myket;
  std::shared_ptr<EmulatedStore> bazarStore, myketStore;
};

Services& services() {
  static Services s;
  return s;
}

// Settings are read here once, so a later change counts only after a rebuild. The market names the
// file too: "bazar" gives store_bazar.json.
std::shared_ptr<EmulatedStore> emulatedStore(const std::string& market) {
  const auto& settings = Kavlo::Settings::ClientSettings::Current();
  StoreOptions options;
  options.market = market;
  options.signing_key = settings.storeSigningKey;
  options.mode = parse_sheet_mode(settings.storeSheet);
  options.owned_file = engine::persistent_data_path() / ("store_" + market + ".json");
  return std::make_shared<EmulatedStore>(Kavlo::Helpers::PlatformServices::SteadyNow, std::move(options));
}

}  // namespace

PurchasingService& StoreServices::Purchasing() {
  auto& s = services();
  if (!s.purchasing) {
    s.bazarStore = emulatedStore("bazar");
    s.purchasing = std::make_unique<EmulatedPurchasing>(s.bazarStore);
  }
  return *s.purchasing;
}

MyketBilling& StoreServices::Myket() {
  auto& s = services();
  if (!s.myket) {
    s.myketStore = emulatedStore("myket");
    s.myket = std::make_unique<EmulatedMyket>(s.myketStore);
  }
  return *s.myket;
}

// Destroys the service held before, so references from Purchasing() must not outlive this call.
// After a null, the next Purchasing() builds the emulated one again.
void StoreServices::UsePurchasing(std::unique_ptr<PurchasingService> service) {
  auto& s = services();
  s.purchasing = std::move(service);
  s.bazarStore.reset();
}

void StoreServices::UseMyket(std::unique_ptr<MyketBilling> service) {
  auto& s = services();
  s.myket = std::move(service);
  s.myketStore.reset();
}

// Null means an installed service took the emulated one's place. Any market but "myket" gets the
// bazar store.
EmulatedStore* StoreServices::DesktopStore(std::string_view market) {
  auto& s = services();
  if (market == "myket") {
    if (!s.myket) Myket();
    return s.myketStore.get();
  }
  if (!s.purchasing) Purchasing();
  return s.bazarStore.get();
}

void StoreServices::Reset() {
  auto& s = services();
  s.purchasing.reset();
  s.myket.reset();
  s.bazarStore.reset();
  s.myketStore.reset();
}

}  // namespace Kavlo::Controllers
