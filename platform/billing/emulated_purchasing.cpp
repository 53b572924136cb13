/*
 * Connects listeners to an EmulatedStore: initialize queues an answer that creates a Controller,
 * and the listener buys and confirms through it. Paid purchases reach process_purchase through
 * deliver(), whether just bought or left over from before. Queued answers first check that the
 * service is alive and the listener still registered, so forget() may be called while answers are
 * waiting.
 */
#include "platform/billing/emulated_purchasing.h"

#include <algorithm>
#include <string>
#include <utility>

namespace platform::billing {

namespace {
Product product_of(const std::string& id, const std::string& transaction_id) {
  Product product;
  product.definition.id = id;
  product.transaction_id = transaction_id;
  return product;
}
}  // namespace

// Belongs to one listener and keeps its own copy of the configuration, so later changes to the
// caller's builder do not affect it.
class EmulatedPurchasing::Controller final : public StoreController {
 public:
  Controller(EmulatedPurchasing& owner, StoreListener* listener, ConfigurationBuilder builder)
      : owner_(owner), listener_(listener), builder_(std::move(builder)) {}

  StoreListener* listener() const { return listener_; }

  void initiate_purchase(std::string_view product_id) override {
    const std::string id(product_id);
    // The queued answers capture these copies and not the controller, because forget() can destroy
    // the controller before they run.
    StoreListener* listener = listener_;
    EmulatedPurchasing& owner = owner_;
    std::weak_ptr<int> alive = owner.alive_;
    if (!builder_.has_product(id)) {
      // A product missing from the configuration never opens the sheet. The refusal still goes
      // through the queue, so the listener is not called from inside initiate_purchase.
      owner.store_->later([alive, &owner, listener, id] {
        if (!alive.expired() && owner.listening(listener))
          listener->on_purchase_failed(product_of(id, ""), PurchaseFailureReason::ProductUnavailable);
      });
      return;
    }
    owner.store_->buy(
        id, [alive, &owner, listener, id](const std::optional<OwnedPurchase>& paid, PurchaseFailureReason why) {
          if (alive.expired() || !owner.listening(listener))
            return;  // still owned: handed over at the next initialisation
          if (paid)
            owner.deliver(listener, *paid);
          else
            listener->on_purchase_failed(product_of(id, ""), why);
        });
  }

  // Works by transaction id alone, which is the purchase token set in deliver(). A token the store
  // no longer owns changes nothing.
  void confirm_pending_purchase(const Product& product) override {
    owner_.store_->consume_token(product.transaction_id);
  }

 private:
  EmulatedPurchasing& owner_;
  StoreListener* listener_;
  ConfigurationBuilder builder_;
};

EmulatedPurchasing::EmulatedPurchasing(std::shared_ptr<EmulatedStore> store) : store_(std::move(store)) {}
EmulatedPurchasing::~EmulatedPurchasing() = default;

bool EmulatedPurchasing::listening(StoreListener* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void EmulatedPurchasing::initialize(StoreListener& listener, const ConfigurationBuilder& builder) {
  if (!listening(&listener)) listeners_.push_back(&listener);
  StoreListener* target = &listener;
  std::weak_ptr<int> alive = alive_;
  // The builder is copied into the answer, while the store's options are read when it runs, so a
  // change made during the delay counts.
  store_->later([alive, this, target, builder] {
    if (alive.expired() || !listening(target)) return;
    if (!store_->options().available)
      return target->on_initialize_failed(InitializationFailureReason::PurchasingUnavailable);
    if (store_->options().signing_key.empty())
      return target->on_initialize_failed(InitializationFailureReason::AppNotKnown);
    if (builder.products().empty())
      return target->on_initialize_failed(InitializationFailureReason::NoProductsAvailable);
    // Held by unique_ptr so that the reference given to the listener stays valid when the vector
    // grows.
    controllers_.push_back(std::make_unique<Controller>(*this, target, builder));
    target->on_initialized(*controllers_.back());
    // Paid before and never confirmed: the listener gets them again.
    const std::vector<OwnedPurchase> owned = store_->owned();
    // Loops over a copy because deliver() can consume a purchase and so erase it from the store's
    // list. The listener is looked up each time, since process_purchase may call forget().
    for (const auto& purchase : owned)
      if (builder.has_product(purchase.product_id) && listening(target)) deliver(target, purchase);
  });
}

// Destroys the listener's controllers too, so it must not use the StoreController reference
// afterwards. Answers already queued stay in the store and are dropped when they run.
void EmulatedPurchasing::forget(StoreListener& listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
  controllers_.erase(std::remove_if(controllers_.begin(), controllers_.end(),
                                    [&](const auto& c) { return c->listener() == &listener; }),
                     controllers_.end());
}

void EmulatedPurchasing::dispatch() { store_->dispatch(); }

// The token travels as the transaction id, which lets a listener that returns Pending confirm the
// purchase later. Complete consumes it right here.
void EmulatedPurchasing::deliver(StoreListener* listener, const OwnedPurchase& purchase) {
  const Product product = product_of(purchase.product_id, purchase.token);
  if (listener->process_purchase(product) == ProcessingResult::Complete) store_->consume_token(purchase.token);
}

}  // namespace platform::billing
