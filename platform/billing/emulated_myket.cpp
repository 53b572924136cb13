/*
 * Answers billing calls by queueing them in a shared EmulatedStore and reporting through signals
 * when dispatch() runs the queue. The outcome of init is kept in supported_, which gates inventory
 * queries and purchases. Queued answers hold a weak pointer to alive_ and do nothing once this
 * object is gone, since the store may outlive it.
 */
#include "platform/billing/emulated_myket.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace platform::billing {

std::string MyketPurchase::to_string() const {
  return "{\"productId\":\"" + product_id + "\",\"orderId\":\"" + order_id +
         "\",\"purchaseTime\":" + std::to_string(purchase_time_ms) + ",\"purchaseToken\":\"" + purchase_token + "\"}";
}

// At most two '=' are stripped from the end, and what is left must be plain alphabet. "AB=="
// passes; "A===" fails because the third '=' is left in the part checked.
bool is_base64_key(std::string_view key) {
  if (key.empty() || key.size() % 4 != 0) return false;
  std::size_t end = key.size();
  while (end > 0 && key[end - 1] == '=' && key.size() - end < 2) --end;
  return std::all_of(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(end),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/'; });
}

EmulatedMyket::EmulatedMyket(std::shared_ptr<EmulatedStore> store) : store_(std::move(store)) {}
EmulatedMyket::~EmulatedMyket() = default;

// Filled by position in MyketPurchase's field order. Token and order id are both strings, so
// swapping them would still compile.
MyketPurchase EmulatedMyket::purchase_of(const OwnedPurchase& owned) {
  return {owned.product_id, owned.token, owned.order_id, owned.time_ms};
}

void EmulatedMyket::init(std::string_view public_key) {
  std::weak_ptr<int> alive = alive_;
  std::string refusal;
  if (!is_base64_key(public_key))
    refusal = "the public key is missing or is not Base64";
  else if (!store_->options().available)
    refusal = "Myket is not installed";
  else if (store_->options().signing_key.empty())
    refusal = "the store does not know this app";
  // The refusal is decided at the call, but supported_ changes only when this answer runs. A later
  // init that is refused turns billing off again.
  store_->later([this, alive, refusal] {
    if (alive.expired()) return;
    supported_ = refusal.empty();
    if (supported_)
      billing_supported.emit();
    else
      billing_not_supported.emit(refusal);
  });
}

void EmulatedMyket::query_inventory(const std::vector<std::string>& product_ids) {
  std::weak_ptr<int> alive = alive_;
  store_->later([this, alive, product_ids] {
    if (alive.expired()) return;
    // Checked when the answer runs, so a query made right after init, with the same delay, sees
    // init's result.
    if (!supported_) return query_inventory_failed.emit("billing is not initialised");
    std::vector<MyketPurchase> purchases;
    for (const auto& owned : store_->owned())
      if (std::find(product_ids.begin(), product_ids.end(), owned.product_id) != product_ids.end())
        purchases.push_back(purchase_of(owned));
    std::vector<MyketSkuInfo> details;
    // One entry per id asked for, owned or not.
    for (const auto& id : product_ids) details.push_back({id});
    query_inventory_succeeded.emit(purchases, details);
  });
}

void EmulatedMyket::purchase_product(std::string_view product_id) {
  std::weak_ptr<int> alive = alive_;
  // Checked at the call, unlike the query: a purchase made before init's answer was dispatched
  // fails.
  if (!supported_) {
    store_->later([this, alive] {
      if (!alive.expired()) purchase_failed.emit("billing is not initialised");
    });
    return;
  }
  store_->buy(product_id, [this, alive](const std::optional<OwnedPurchase>& paid, PurchaseFailureReason why) {
    if (alive.expired()) return;
    if (paid)
      purchase_succeeded.emit(purchase_of(*paid));
    else
      purchase_failed.emit(std::string(reason_name(why)));
  });
}

void EmulatedMyket::consume_product(std::string_view product_id) { store_->consume_product(product_id); }

void EmulatedMyket::dispatch() { store_->dispatch(); }

}  // namespace platform::billing
