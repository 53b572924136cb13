#pragma once
// Myket's billing plug-in over the emulated store. init refuses a missing or malformed public
// key (billing not supported) and so does a store without its app or its signing key; the
// inventory query returns the owned purchases of the ids asked for, and a purchase stays owned
// until consume_product. Nothing is answered before init succeeded.
#include <memory>
#include <string>

#include "platform/billing/emulated_store.h"
#include "platform/billing/myket_billing.h"

namespace platform::billing {

class EmulatedMyket final : public MyketBilling {
 public:
  explicit EmulatedMyket(std::shared_ptr<EmulatedStore> store);
  ~EmulatedMyket() override;

  void enable_logging(bool enabled) override { logging_ = enabled; }
  void init(std::string_view public_key) override;
  void query_inventory(const std::vector<std::string>& product_ids) override;
  void purchase_product(std::string_view product_id) override;
  void consume_product(std::string_view product_id) override;
  void dispatch() override;

  EmulatedStore& store() { return *store_; }
  bool logging() const { return logging_; }

 private:
  static MyketPurchase purchase_of(const OwnedPurchase& owned);

  std::shared_ptr<EmulatedStore> store_;
  bool logging_ = false;
  bool supported_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A Base64 text (the form of the store's DER public key): non-empty, of the Base64 alphabet,
// padded to a multiple of four.
bool is_base64_key(std::string_view key);

}  // namespace platform::billing
