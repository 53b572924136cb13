#pragma once
// Cafe Bazaar's billing as the engine's purchasing service offers it: a configuration of
// consumable products, an initialisation that answers a listener, and a store controller that
// starts purchases. A purchase the listener leaves pending stays with the store, unconsumed,
// until confirm_pending_purchase; the next initialisation hands it to process_purchase again.
#include <string>
#include <string_view>
#include <vector>

namespace platform::billing {

enum class ProductType { Consumable };

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

// In the store's own numbering (0–6); anything else reads as "Unknown".
enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown,
};

std::string_view reason_name(InitializationFailureReason reason);
std::string_view reason_name(PurchaseFailureReason reason);

enum class ProcessingResult { Complete, Pending };

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
  bool operator==(const ProductDefinition&) const = default;
};

// A product as a purchase reports it: its id and, once bought, the store's transaction id
// (the purchase token the back end verifies).
struct Product {
  ProductDefinition definition;
  std::string transaction_id;
};

// The products to sell, built before initialising (the standard purchasing module's builder).
class ConfigurationBuilder {
 public:
  // Adding an id twice keeps one.
  ConfigurationBuilder& add_product(std::string_view id, ProductType type);
  const std::vector<ProductDefinition>& products() const { return products_; }
  bool has_product(std::string_view id) const;

 private:
  std::vector<ProductDefinition> products_;
};

class StoreController {
 public:
  virtual ~StoreController() = default;
  virtual void initiate_purchase(std::string_view product_id) = 0;
  // The game has what was paid for: the store consumes the purchase.
  virtual void confirm_pending_purchase(const Product& product) = 0;
};

class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void on_initialized(StoreController& controller) = 0;
  virtual void on_initialize_failed(InitializationFailureReason reason) = 0;
  virtual ProcessingResult process_purchase(const Product& product) = 0;
  virtual void on_purchase_failed(const Product& product, PurchaseFailureReason reason) = 0;
};

class PurchasingService {
 public:
  virtual ~PurchasingService() = default;
  // Answers `listener` later, on the main thread (dispatch), with on_initialized or
  // on_initialize_failed. A second call while one is under way starts another answer.
  virtual void initialize(StoreListener& listener, const ConfigurationBuilder& builder) = 0;
  // `listener` goes away: nothing more is delivered to it.
  virtual void forget(StoreListener& listener) = 0;
  // Delivers what is due; called once per frame on the main thread.
  virtual void dispatch() = 0;
};

}  // namespace platform::billing
