#pragma once
// Cafe Bazaar's purchasing flavour over the emulated store. Initialising answers after the
// store's delay; it fails while the store's app is unavailable, without products, or when the
// store has no signing key (the app is not known to it). Once initialised, every purchase
// still owned (paid, not confirmed) is handed to process_purchase again; a purchase the
// listener completes at once is consumed, a pending one waits for confirm_pending_purchase.
#include <memory>
#include <vector>

#include "platform/billing/emulated_store.h"
#include "platform/billing/purchasing_service.h"

namespace platform::billing {

class EmulatedPurchasing final : public PurchasingService {
 public:
  explicit EmulatedPurchasing(std::shared_ptr<EmulatedStore> store);
  ~EmulatedPurchasing() override;

  void initialize(StoreListener& listener, const ConfigurationBuilder& builder) override;
  void forget(StoreListener& listener) override;
  void dispatch() override;

  EmulatedStore& store() { return *store_; }

 private:
  class Controller;
  bool listening(StoreListener* listener) const;
  void deliver(StoreListener* listener, const OwnedPurchase& purchase);

  std::shared_ptr<EmulatedStore> store_;
  std::vector<StoreListener*> listeners_;
  std::vector<std::unique_ptr<Controller>> controllers_;
  // Answers still queued in the store check it: none reaches a purchasing service that went away.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform::billing
