#pragma once
// The app store on the desktop, shared by both billing flavours: a purchase sheet the player
// pays or cancels (a setting can make every purchase fail, or stay pending after paying), purchase
// tokens signed with the store's signing key, and the purchases paid but not yet consumed, kept
// in a file so that they survive the app (the next initialisation or inventory query returns
// them). Answers arrive after a short delay, from dispatch(), as the phone's store app answers.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/signal.h"
#include "platform/billing/purchasing_service.h"

namespace platform::billing {

enum class SheetMode {
  Ask,      // the sheet waits for pay or cancel
  Fail,     // every purchase is declined
  Pending,  // the payment goes through but the store never reports it back; it stays owned
};

// "ask", "fail", "pending"; raises std::invalid_argument for anything else.
SheetMode parse_sheet_mode(std::string_view text);

struct StoreOptions {
  std::string market;                // "bazar" or "myket": names the file and the orders
  std::string signing_key;           // empty: the store cannot sign and refuses to sell
  std::filesystem::path owned_file;  // empty: owned purchases live in memory only
  SheetMode mode = SheetMode::Ask;
  bool available = true;  // the store's app is installed and reachable
  double answer_seconds = 0.2;
};

struct OwnedPurchase {
  std::string product_id;
  std::string token;
  std::string order_id;
  std::int64_t time_ms = 0;
  bool operator==(const OwnedPurchase&) const = default;
};

class EmulatedStore {
 public:
  using Now = std::function<std::int64_t()>;  // microseconds
  // Either the purchase, or why there is none.
  using Outcome = std::function<void(const std::optional<OwnedPurchase>& paid, PurchaseFailureReason reason)>;

  EmulatedStore(Now now, StoreOptions options);

  StoreOptions& options() { return options_; }
  const StoreOptions& options() const { return options_; }

  // Sells one `product_id`: the sheet opens (or the mode answers). `done` runs once, from
  // dispatch() or from pay()/cancel(), except in Pending mode where it never runs.
  void buy(std::string_view product_id, Outcome done);

  // --- the purchase sheet, drawn by the game on the desktop ---
  const std::optional<std::string>& sheet_product() const { return sheet_product_; }
  void pay();
  void cancel();
  base::Signal<const std::string&> sheet_opened;

  // Paid and not consumed, oldest first.
  const std::vector<OwnedPurchase>& owned() const { return owned_; }
  bool owns(std::string_view product_id) const;
  // Removes the owned purchase; false when there is none.
  bool consume_token(std::string_view token);
  bool consume_product(std::string_view product_id);

  // Runs `run` after the store's answer delay.
  void later(std::function<void()> run);
  void dispatch();

 private:
  struct Due {
    std::int64_t at_us = 0;
    std::function<void()> run;
  };
  OwnedPurchase record_payment(const std::string& product_id);
  void load();
  void save() const;

  Now now_;
  StoreOptions options_;
  std::vector<OwnedPurchase> owned_;
  std::optional<std::string> sheet_product_;
  Outcome sheet_done_;
  std::vector<Due> due_;
  std::int64_t orders_ = 0;
};

}  // namespace platform::billing
