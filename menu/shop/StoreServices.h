#pragma once
// The app stores' billing as the shop reaches it: one service per flavour per process, the
// desktop's emulated store unless Use… put another in place (a test, the phone). The emulation
// signs with the "store_signing_key" setting, answers its sheet as "store_sheet" says, and
// keeps unconsumed purchases in the data folder ("store_bazar.json", "store_myket.json").
#include <memory>
#include <string_view>

#include "platform/billing/emulated_store.h"
#include "platform/billing/myket_billing.h"
#include "platform/billing/purchasing_service.h"

namespace Kavlo::Controllers {

struct StoreServices {
  static platform::billing::PurchasingService& Purchasing();  // Cafe Bazaar
  static platform::billing::MyketBilling& Myket();
  static void UsePurchasing(std::unique_ptr<platform::billing::PurchasingService> service);
  static void UseMyket(std::unique_ptr<platform::billing::MyketBilling> service);

  // The emulated store behind `market` ("bazar", "myket"), made with its flavour when neither
  // exists yet; null when another service is in use. The desktop draws its purchase sheet.
  static platform::billing::EmulatedStore* DesktopStore(std::string_view market);
  // Drops every service; the next use builds the emulation from the settings of that moment.
  static void Reset();
};

}  // namespace Kavlo::Controllers
