/*
 * Simulates a store with one purchase sheet at a time, a list of owned purchases and a queue of
 * delayed answers. buy() opens the sheet or queues a refusal; pay() records the purchase and
 * cancel() drops it, and the outcome then waits in the queue for dispatch(). Changes to the owned
 * list are written to the file at once, if one is set, and the constructor reads it back.
 */
#include "platform/billing/emulated_store.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/billing/purchase_token.h"

namespace platform::billing {

SheetMode parse_sheet_mode(std::string_view text) {
  if (text == "ask") return SheetMode::Ask;
  if (text == "fail") return SheetMode::Fail;
  if (text == "pending") return SheetMode::Pending;
  throw std::invalid_argument("store sheet mode must be \"ask\", \"fail\" or \"pending\", not \"" + std::string(text) +
                              "\"");
}

EmulatedStore::EmulatedStore(Now now, StoreOptions options) : now_(std::move(now)), options_(std::move(options)) {
  load();
}

void EmulatedStore::buy(std::string_view product_id, Outcome done) {
  const std::string id(product_id);
  // Refusals go through later(), so done is never called from inside buy(). It holds its own copy
  // of done, which leaves the original free to be moved below.
  auto refuse = [this, done](PurchaseFailureReason reason) { later([done, reason] { done(std::nullopt, reason); }); };
  if (!options_.available) return refuse(PurchaseFailureReason::PurchasingUnavailable);
  if (options_.signing_key.empty()) return refuse(PurchaseFailureReason::SignatureInvalid);
  // A consumable the player owns must be consumed before it is sold again.
  if (sheet_product_ || owns(id)) return refuse(PurchaseFailureReason::ExistingPurchasePending);
  if (options_.mode == SheetMode::Fail) return refuse(PurchaseFailureReason::PaymentDeclined);
  // The sheet's state is set before the signal, so a handler may call pay() or cancel() straight
  // away. The signal gets the local id, which stays valid when that closes the sheet.
  sheet_product_ = id;
  sheet_done_ = std::move(done);
  sheet_opened.emit(id);
}

void EmulatedStore::pay() {
  if (!sheet_product_) return;
  const std::string id = *std::exchange(sheet_product_, std::nullopt);
  Outcome done = std::exchange(sheet_done_, nullptr);
  // Recorded before the answer is queued, so a payment is already owned if the app ends during the
  // delay. In Pending mode the outcome is then dropped and the purchase only shows up in owned().
  OwnedPurchase paid = record_payment(id);
  if (options_.mode == SheetMode::Pending) return;
  // The reason is a filler here; receivers look at it only when there is no purchase.
  later([done, paid] { done(paid, PurchaseFailureReason::Unknown); });
}

void EmulatedStore::cancel() {
  if (!sheet_product_) return;
  sheet_product_.reset();
  Outcome done = std::exchange(sheet_done_, nullptr);
  later([done] { done(std::nullopt, PurchaseFailureReason::UserCancelled); });
}

bool EmulatedStore::owns(std::string_view product_id) const {
  return std::any_of(owned_.begin(), owned_.end(), [&](const OwnedPurchase& p) { return p.product_id == product_id; });
}

bool EmulatedStore::consume_token(std::string_view token) {
  const auto it = std::find_if(owned_.begin(), owned_.end(), [&](const OwnedPurchase& p) { return p.token == token; });
  if (it == owned_.end()) return false;
  owned_.erase(it);
  save();
  return true;
}

// Removes the first match, so if the loaded file lists a product twice, the later entry stays
// owned.
bool EmulatedStore::consume_product(std::string_view product_id) {
  const auto it =
      std::find_if(owned_.begin(), owned_.end(), [&](const OwnedPurchase& p) { return p.product_id == product_id; });
  if (it == owned_.end()) return false;
  owned_.erase(it);
  save();
  return true;
}

void EmulatedStore::later(std::function<void()> run) {
  // Seconds become microseconds: with 0.2 and a clock at 5000000, the answer is due at 5200000.
  due_.push_back({now_() + static_cast<std::int64_t>(options_.answer_seconds * 1e6), std::move(run)});
}

void EmulatedStore::dispatch() {
  const std::int64_t now = now_();
  // Due answers are moved out before any runs, because they may call later() and change due_. What
  // they queue waits for the next dispatch(), even with no delay. Answers run in the order they
  // were queued.
  std::vector<Due> ready;
  for (auto it = due_.begin(); it != due_.end();) {
    if (it->at_us <= now) {
      ready.push_back(std::move(*it));
      it = due_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& d : ready) d.run();
}

OwnedPurchase EmulatedStore::record_payment(const std::string& product_id) {
  const std::string nonce = new_nonce();
  // The clock's microseconds are cut to milliseconds: for market "bazar" at 5000000, the first
  // order is "bazar.order.5000.1". The counter restarts with each store object, so the time helps
  // keep orders from different runs apart.
  OwnedPurchase paid{product_id, sign_purchase(options_.signing_key, product_id, nonce),
                     options_.market + ".order." + std::to_string(now_() / 1000) + "." + std::to_string(++orders_),
                     now_() / 1000};
  owned_.push_back(paid);
  save();
  return paid;
}

void EmulatedStore::load() {
  if (options_.owned_file.empty()) return;
  std::ifstream in(options_.owned_file);
  if (!in) return;
  try {
    const auto json = nlohmann::json::parse(in);
    for (const auto& p : json.at("owned")) {
      owned_.push_back({p.at("product_id").get<std::string>(), p.at("token").get<std::string>(),
                        p.at("order_id").get<std::string>(), p.at("time_ms").get<std::int64_t>()});
    }
  } catch (const std::exception& e) {
    // A store that cannot read its own records must not sell over them: keep the file aside.
    std::error_code ignored;
    std::filesystem::rename(options_.owned_file, options_.owned_file.string() + ".unreadable", ignored);
    // Entries before the bad one were already added; dropping them avoids a half-read list.
    owned_.clear();
  }
}

void EmulatedStore::save() const {
  if (options_.owned_file.empty()) return;
  nlohmann::json list = nlohmann::json::array();
  for (const auto& p : owned_)
    list.push_back(
        {{"product_id", p.product_id}, {"token", p.token}, {"order_id", p.order_id}, {"time_ms", p.time_ms}});
  std::error_code ignored;
  std::filesystem::create_directories(options_.owned_file.parent_path(), ignored);
  // Written beside the real file and renamed over it, so a failed write leaves the previous
  // records in place. The inner block closes the stream before the rename.
  const auto temporary = options_.owned_file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << nlohmann::json{{"market", options_.market}, {"owned", list}}.dump(2);
    if (!out) throw std::runtime_error("the store cannot write " + temporary);
  }
  std::filesystem::rename(temporary, options_.owned_file);
}

}  // namespace platform::billing
