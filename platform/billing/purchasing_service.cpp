/*
 * Turns failure reasons into text and keeps the list of products to sell, with each id listed
 * once.
 */
#include "platform/billing/purchasing_service.h"

#include <algorithm>

namespace platform::billing {

std::string_view reason_name(InitializationFailureReason reason) {
  switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable:
      return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable:
      return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown:
      return "AppNotKnown";
  }
  return "Unknown";
}

// EmulatedMyket emits these names as its purchase_failed text, so changing one changes what its
// handlers receive. The switch has no default, which lets compilers warn when a new reason is left
// out; values outside the enumeration fall through to "Unknown".
std::string_view reason_name(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable:
      return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending:
      return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable:
      return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid:
      return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled:
      return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined:
      return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction:
      return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown:
      break;
  }
  return "Unknown";
}

// A repeated id keeps the type it was first added with. Returns the builder so that calls can be
// chained.
ConfigurationBuilder& ConfigurationBuilder::add_product(std::string_view id, ProductType type) {
  if (!has_product(id)) products_.push_back({std::string(id), type});
  return *this;
}

// Exact, case-sensitive match by linear search.
bool ConfigurationBuilder::has_product(std::string_view id) const {
  return std::any_of(products_.begin(), products_.end(), [&](const ProductDefinition& p) { return p.id == id; });
}

}  // namespace platform::billing
