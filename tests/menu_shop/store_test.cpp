// The emulated app stores and their two billing flavours on their own: the sheet's answers,
// what survives the app, what each flavour hands over and when it consumes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/billing/emulated_myket.h"
#include "platform/billing/emulated_purchasing.h"
#include "platform/billing/emulated_store.h"
#include "platform/billing/purchase_token.h"
#include "tests/support/temp_dir.h"

namespace shop_test {
namespace {

using namespace platform::billing;

// Drives an emulated store, and the two billing front ends built on it, with a clock that moves
// only when a test moves it. A test makes a store over a JSON file in an emptied folder, starts a
// purchase, answers the sheet with pay or cancel, and then calls pass so that waiting answers
// reach their callbacks. The store's list of owned purchases is the state the tests share with the
// billing code: paying adds to it, a second store on the same file reads it back, and consuming or
// confirming takes from it.
class EmulatedStores : public ::testing::Test {
 protected:
  // Stores made within one test use the same owned file, so a second call stands for a restart of
  // the app. The clock lambda reads now_us through the fixture at each call, so a store must not
  // be used after the fixture is gone.
  std::shared_ptr<EmulatedStore> make_store(SheetMode mode = SheetMode::Ask) {
    StoreOptions options;
    options.market = "bazar";
    options.signing_key = "k3y";
    options.owned_file = folder / "store_bazar.json";
    options.mode = mode;
    return std::make_shared<EmulatedStore>([this] { return now_us; }, options);
  }
  // The clock moves before the dispatch, so that the dispatch sees the new time. One second adds
  // 1,000,000 microseconds: the first pass(1) takes now_us from 1,000,000 to 2,000,000.
  void pass(double seconds, EmulatedStore& store) {
    now_us += static_cast<std::int64_t>(seconds * 1e6);
    store.dispatch();
  }

  void SetUp() override {
    folder = test_support::own_temp_dir("emulated-store");
    // A purchase left in the folder by an earlier run would count as owned in the first store.
    // Removing a folder that does not exist is not an error.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  std::filesystem::path folder;
  std::int64_t now_us = 1'000'000;
};

TEST_F(EmulatedStores, TheSheetModesAnswerAsTheSettingSays) {
  // The reason is compared only for a case that is answered without payment; in the other rows its
  // Unknown is a filler. The Pending row is the odd one: the purchase is owned although the
  // buyer's callback is not called.
  struct Case {
    SheetMode mode;
    bool pay;
    bool answered, paid, owned;
    PurchaseFailureReason reason;
  };
  const Case cases[] = {
      {SheetMode::Ask, true, true, true, true, PurchaseFailureReason::Unknown},
      {SheetMode::Ask, false, true, false, false, PurchaseFailureReason::UserCancelled},
      {SheetMode::Fail, false, true, false, false, PurchaseFailureReason::PaymentDeclined},
      {SheetMode::Pending, true, false, false, true, PurchaseFailureReason::Unknown},
  };
  for (const auto& c : cases) {
    // The paid purchase of the Ask case would otherwise be loaded by the next store and spoil its
    // owned count.
    std::filesystem::remove(folder / "store_bazar.json");
    auto store = make_store(c.mode);
    int answers = 0;
    std::optional<OwnedPurchase> paid;
    PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
    store->buy("101", [&](const std::optional<OwnedPurchase>& p, PurchaseFailureReason why) {
      ++answers, paid = p, reason = why;
    });
    // The sheet is answered only when one is open, because a mode may settle the purchase without
    // asking.
    if (store->sheet_product()) c.pay ? store->pay() : store->cancel();
    pass(1, *store);
    EXPECT_EQ(answers, c.answered ? 1 : 0) << static_cast<int>(c.mode);
    EXPECT_EQ(paid.has_value(), c.paid);
    EXPECT_EQ(store->owned().size(), c.owned ? 1u : 0u);
    if (!c.paid && c.answered) EXPECT_EQ(reason, c.reason);
  }
}

TEST_F(EmulatedStores, ATokenIsSignedForItsProductAndAnOwnedPurchaseSurvivesTheApp) {
  auto store = make_store();
  store->buy("102", [](const auto&, auto) {});
  store->pay();
  ASSERT_EQ(store->owned().size(), 1u);
  const OwnedPurchase bought = store->owned()[0];
  // The token's part before the first dot is the nonce. Signing the same product with it must
  // rebuild the whole token, while another product with the same nonce must not.
  const std::string nonce = bought.token.substr(0, bought.token.find('.'));
  EXPECT_EQ(bought.token, sign_purchase("k3y", "102", nonce));
  EXPECT_NE(bought.token, sign_purchase("k3y", "103", nonce));

  auto again = make_store();  // the next run of the app
  // The first store is still alive here, so the purchase must have been written when it was paid,
  // not when the store is destroyed.
  EXPECT_EQ(again->owned(), std::vector<OwnedPurchase>{bought});
  int refused = 0;
  again->buy("102", [&](const auto& p, PurchaseFailureReason why) {
    // The condition adds 1 for a callback that has no purchase and names this reason, and 0 for
    // any other answer.
    refused += !p && why == PurchaseFailureReason::ExistingPurchasePending;
  });
  pass(1, *again);
  EXPECT_EQ(refused, 1) << "an unconsumed consumable is not sold twice";
  EXPECT_TRUE(again->consume_token(bought.token));
  // A third store on the same file shows that the consumption was written as well, not just
  // applied in memory.
  EXPECT_TRUE(make_store()->owned().empty());
}

// A listener that leaves every purchase pending until told, as the shop does.
struct Listener : StoreListener {
  int initialised = 0;
  std::vector<std::string> processed;
  std::vector<InitializationFailureReason> failures;
  // Not owned, and null until on_initialized has run, so a test lets time pass after initialize
  // before it uses this.
  StoreController* controller = nullptr;
  void on_initialized(StoreController& c) override { ++initialised, controller = &c; }
  void on_initialize_failed(InitializationFailureReason r) override { failures.push_back(r); }
  // Pending keeps the purchase in the store's owned list until confirm_pending_purchase is called
  // for it.
  ProcessingResult process_purchase(const Product& p) override {
    processed.push_back(p.definition.id);
    return ProcessingResult::Pending;
  }
  void on_purchase_failed(const Product&, PurchaseFailureReason) override {}
};

TEST_F(EmulatedStores, BazaarHandsAPendingPurchaseOverAgainAtEveryInitialisationUntilConfirmed) {
  auto store = make_store();
  EmulatedPurchasing purchasing(store);
  ConfigurationBuilder builder;
  builder.add_product("101", ProductType::Consumable);
  Listener listener;
  purchasing.initialize(listener, builder);
  pass(1, *store);
  ASSERT_EQ(listener.initialised, 1);
  listener.controller->initiate_purchase("101");
  store->pay();
  pass(1, *store);
  ASSERT_EQ(listener.processed, std::vector<std::string>{"101"});
  EXPECT_EQ(store->owned().size(), 1u) << "pending: not consumed";

  Listener next;  // the next page start
  purchasing.initialize(next, builder);
  pass(1, *store);
  ASSERT_EQ(next.processed, std::vector<std::string>{"101"});
  // Confirming needs no product kept from the first hand-over: the id and the token, given as the
  // transaction id, are enough.
  Product product;
  product.definition.id = "101";
  product.transaction_id = store->owned()[0].token;
  next.controller->confirm_pending_purchase(product);
  EXPECT_TRUE(store->owned().empty());

  // The options are changed on the live store, so the next initialisation meets a store that is
  // unavailable.
  store->options().available = false;
  Listener offline;
  purchasing.initialize(offline, builder);
  purchasing.forget(listener);
  pass(1, *store);
  EXPECT_EQ(offline.failures,
            std::vector<InitializationFailureReason>{InitializationFailureReason::PurchasingUnavailable});
}

TEST_F(EmulatedStores, MyketRefusesAMalformedPublicKeyAndReturnsOwnedPurchasesOfTheIdsAsked) {
  auto store = make_store();
  EmulatedMyket myket(store);
  std::vector<std::string> refused;
  int supported = 0;
  std::vector<std::string> inventory;
  myket.billing_not_supported.connect([&](const std::string& e) { refused.push_back(e); });
  myket.billing_supported.connect([&] { ++supported; });
  myket.query_inventory_succeeded.connect([&](const std::vector<MyketPurchase>& owned, const auto&) {
    for (const auto& p : owned) inventory.push_back(p.product_id);
  });
  myket.init("not base64!");
  pass(1, *store);
  EXPECT_EQ(refused.size(), 1u);
  // Well-formed Base64 text is enough to get billing supported here, and the same object recovers
  // from its earlier refusal.
  myket.init("TUlHZk1BMEc=");
  pass(1, *store);
  ASSERT_EQ(supported, 1);
  // Product 151 is owned but not asked for below, and 102 is asked for but not owned, so the
  // inventory may hold 101 alone.
  for (const char* id : {"101", "151"}) {
    store->buy(id, [](const auto&, auto) {});
    store->pay();
  }
  pass(1, *store);
  myket.query_inventory({"101", "102"});
  pass(1, *store);
  EXPECT_EQ(inventory, std::vector<std::string>{"101"});
  // Consuming goes by product id here, not by token, and the owned list shrinks at once without
  // another pass.
  myket.consume_product("101");
  EXPECT_EQ(store->owned().size(), 1u);
  EXPECT_EQ(store->owned()[0].product_id, "151");
}

}  // namespace
}  // namespace shop_test
