#pragma once
// Myket's billing plug-in: initialise with the store's public key, query the inventory for a
// list of product ids, purchase and consume by product id, and six events. A purchase stays
// owned, and is returned by every inventory query, until it is consumed.
#include <string>
#include <string_view>
#include <vector>

#include "base/signal.h"

namespace platform::billing {

struct MyketPurchase {
  std::string product_id;
  std::string purchase_token;
  std::string order_id;
  std::int64_t purchase_time_ms = 0;

  // The plug-in's text for a purchase, as it logs it.
  std::string to_string() const;
  bool operator==(const MyketPurchase&) const = default;
};

struct MyketSkuInfo {
  std::string product_id;
  bool operator==(const MyketSkuInfo&) const = default;
};

class MyketBilling {
 public:
  virtual ~MyketBilling() = default;

  virtual void enable_logging(bool enabled) = 0;
  // Answers with billing_supported or billing_not_supported.
  virtual void init(std::string_view public_key) = 0;
  virtual void query_inventory(const std::vector<std::string>& product_ids) = 0;
  virtual void purchase_product(std::string_view product_id) = 0;
  virtual void consume_product(std::string_view product_id) = 0;
  // Delivers what is due; called once per frame on the main thread.
  virtual void dispatch() = 0;

  base::Signal<> billing_supported;
  base::Signal<const std::string&> billing_not_supported;
  base::Signal<const std::vector<MyketPurchase>&, const std::vector<MyketSkuInfo>&> query_inventory_succeeded;
  base::Signal<const std::string&> query_inventory_failed;
  base::Signal<const MyketPurchase&> purchase_succeeded;
  base::Signal<const std::string&> purchase_failed;
};

}  // namespace platform::billing
