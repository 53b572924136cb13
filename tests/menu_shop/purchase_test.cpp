// Store purchases from the shop page to the real back end through the emulated app stores:
// every purchase confirmed once, granted once, consumed only after the confirmation.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "menu/intents/MarketIntent.h"
#include "menu/shop/PurchaseSheet.h"
#include "platform/openers/desktop_openers.h"
#include "tests/menu_shop/shop_fixture.h"

namespace shop_test {
namespace {

// Buys from the shop page through an emulated store and follows each purchase to the back end and
// back. A tap on a card opens the store's sheet, paying there makes the store hold an owned
// purchase, the shop sends its token to be confirmed, and a confirmed purchase is granted and
// consumed. What store().owned() still holds therefore shows whether confirmation succeeded, and
// reopen_menu plays the next start, which picks up leftovers. Market and signing key must be
// chosen before the store is configured or the shop opened, since use_market resets the stores.
class ShopPurchases : public ShopTest {
 protected:
  // Pays on the store's sheet for what is being bought.
  void pay() {
    ASSERT_TRUE(store().sheet_product()) << "no purchase sheet is open";
    h_.tap(kSheet + "Pay");
    run_seconds(1);
  }
  // Taps the card of `id`, pays on the sheet and waits for the back end's answer.
  void buy(int id, int requestsBefore = 0) {
    // The request log is never cleared within a test, so requestsBefore has to name the purchases
    // already sent: buy(101, 1) waits for the second request, not the first.
    tap_in_shop(product(id));
    run_seconds(0.5);
    pay();
    wait_for_buy_requests(requestsBefore + 1);
  }
  void wait_for_buy_requests(int n) {
    // At least n, and refused requests count too. Tests that need exactly one request therefore
    // compare buy_requests() themselves afterwards.
    ASSERT_TRUE(run_until([&] { return buy_requests() >= n; }));
    run_seconds(0.5);
  }
  std::string alert_title() { return h_.text(kAlert + "Top/title"); }
};

TEST_F(ShopPurchases, AMoneyProductTappedBeforeBazaarInitialisedInitialisesTheStoreAndPurchasesOnce) {
  store().options().available = false;  // the first initialisation at page start fails
  open_shop();
  EXPECT_FALSE(shop().cafeBazarIsEnable);
  store().options().available = true;
  const int before = coins(), serverBefore = server_coins();

  // The store is still not initialised, so this tap has to start it, keep product 102 waiting and
  // open the sheet once the store is ready; the player does not tap again.
  tap_in_shop(product(102));
  EXPECT_EQ(shop().numOfTry, 1);
  run_seconds(1);
  ASSERT_EQ(store().sheet_product(), std::optional<std::string>("102"));
  pay();
  wait_for_buy_requests(1);

  EXPECT_EQ(coins(), before + 1500);
  EXPECT_EQ(server_coins(), serverBefore + 1500);
  EXPECT_EQ(buy_requests(), 1);
  EXPECT_TRUE(store().owned().empty()) << "confirmed, so consumed";
  EXPECT_EQ(alert_title(), ShopController::ThanksTitle);
  EXPECT_EQ(designs("Shop:IAP:Purchased:"), std::vector<std::string>{"Shop:IAP:Purchased:102"});
  EXPECT_EQ(designs("Shop:BazarInitiailze:Success"), std::vector<std::string>{"Shop:BazarInitiailze:Success"});
  // The product's attribution, then the first purchase's, both with the revenue; one revenue event.
  std::vector<std::string> attributed;
  // Events without revenue are passed over, which leaves the two sent for this purchase in the
  // order they were reported.
  for (const auto& r : sink->of("attribution", "event"))
    if (r.text("revenue"))
      attributed.push_back(*r.text("token") + " " + *r.text("revenue") + " " + *r.text("currency"));
  EXPECT_EQ(attributed,
            (std::vector<std::string>{"d4e5f6 3.9 USD", std::string(ShopController::FirstPurchaseToken) + " 3.9 USD"}));
  ASSERT_EQ(sink->of("revenue", "revenue").size(), 1u);
  EXPECT_EQ(sink->of("revenue", "revenue")[0].text("price"), "39000.0");
  // This mark in the device preferences is what makes the first-purchase event a one-time event;
  // ForgetStores deletes it before each test.
  EXPECT_EQ(engine::Preferences::device().get_int(ShopController::FirstPurchaseKey), 1);
}

TEST_F(ShopPurchases, BazaarOutOfReachTellsThePlayerOnlyWhenAPurchaseWaitsAndReportsTheSecondTry) {
  store().options().available = false;
  open_shop();
  EXPECT_FALSE(shown("Toast")) << "nobody was buying";
  // The try counter is not reset by a failure: the first failed tap shows only the toast, and the
  // second also sends the one failure event expected after the loop.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    tap_in_shop(product(101));
    run_seconds(0.5);
    EXPECT_EQ(shop().numOfTry, attempt);
    EXPECT_EQ(h_.text("Toast/Panel/Text"), ShopController::BazaarUnreachable);
    EXPECT_FALSE(shop().OnInitializeComplete) << "the waiting purchase is dropped";
    EXPECT_EQ(designs("Shop:BazarInitiailze:Failed:").size(), attempt == 2 ? 1u : 0u);
    run_seconds(4);
  }
  EXPECT_EQ(designs("Shop:BazarInitiailze:Failed:"),
            std::vector<std::string>{"Shop:BazarInitiailze:Failed:errorCode_PurchasingUnavailable"});
  EXPECT_FALSE(store().sheet_product());
  EXPECT_EQ(buy_requests(), 0);
}

TEST_F(ShopPurchases, AnUnconfirmedMyketPurchaseFoundAtPageStartIsGrantedOnceAsTheProductItNames) {
  use_market("myket");
  // Paid on an earlier run; the game never heard back.
  store().options().mode = platform::billing::SheetMode::Pending;
  store().buy("103", [](const auto&, auto) { ADD_FAILURE() << "a pending purchase answers nothing"; });
  store().pay();
  ASSERT_EQ(store().owned().size(), 1u);
  store().options().mode = platform::billing::SheetMode::Ask;
  // The card tapped last is another one.
  ShopController::SelectedProduct(
      *Kavlo::Models::ProductModel::GetByID(DataManager::gameData().Products[0].products, 101), "item");
  const int before = coins(), serverBefore = server_coins();

  open_shop();
  wait_for_buy_requests(1);
  EXPECT_EQ(coins(), before + 4000);
  EXPECT_EQ(server_coins(), serverBefore + 4000);
  EXPECT_TRUE(store().owned().empty());
  h_.tap(kAlert + "Buttons/" + std::string(ShopController::OkButton));  // the thank-you alert
  run_seconds(0.5);

  reopen_menu();  // the next start finds nothing to confirm
  run_seconds(1);
  EXPECT_EQ(buy_requests(), 1);
  EXPECT_EQ(coins(), before + 4000);

  // The second argument accounts for the confirmation already sent at page start. The totals are
  // measured from the beginning: 4000 + 600 = 4600.
  buy(101, 1);  // and a new purchase goes through the sheet, the plug-in's events and the consumption
  EXPECT_EQ(coins(), before + 4600);
  EXPECT_EQ(server_coins(), serverBefore + 4600);
  EXPECT_TRUE(store().owned().empty());
}

TEST_F(ShopPurchases, AMyketSettingDrivesTheMyketFlavourItsSheetItsConfirmationAndItsRatingIntent) {
  // The menu scene names no store: the setting alone decides.
  use_market("myket");
  auto openers = std::make_unique<platform::openers::DesktopOpeners>(std::nullopt);
  // Taken before ownership moves to PlatformServices; it stays usable until the fixture's TearDown
  // removes the opener.
  platform::openers::DesktopOpeners* handed = openers.get();
  PlatformServices::UseOpeners(std::move(openers));
  const int before = coins(), serverBefore = server_coins();
  open_shop();
  EXPECT_EQ(MenuController::market(), MenuController::Market::myket);

  tap_in_shop(product(101));
  run_seconds(0.5);
  ASSERT_EQ(store().sheet_product(), std::optional<std::string>("101")) << "the Myket store's sheet";
  EXPECT_EQ(h_.text(kSheet + "Store/Name"), Kavlo::Controllers::PurchaseSheet::MyketName);
  pay();
  wait_for_buy_requests(1);
  // Signed by Myket's key and sent as "myket": the back end confirms only when both agree.
  EXPECT_EQ(coins(), before + 600);
  EXPECT_EQ(server_coins(), serverBefore + 600);
  EXPECT_TRUE(store().owned().empty()) << "consumed through the plug-in";
  // The Bazaar flag and events are checked because a wrongly started Bazaar flavour could go
  // unnoticed while the Myket purchase itself succeeds.
  EXPECT_FALSE(shop().cafeBazarIsEnable);
  EXPECT_TRUE(designs("Shop:BazarInitiailze").empty()) << "the Bazaar flavour is never started";

  Kavlo::Controllers::MarketIntent::Like("ir.tramzo.game");
  ASSERT_FALSE(handed->history().empty());
  EXPECT_EQ(handed->history().back().data, "myket://comment?id=ir.tramzo.game");
  EXPECT_EQ(handed->history().back().package, Kavlo::Controllers::MarketIntent::MyketPackage);
  EXPECT_NE(ShopController::InvitationText("TRZ42").find("https://myket.ir/app/ir.tramzo.game"), std::string::npos)
      << "friends are invited to the game's Myket page";
}

TEST_F(ShopPurchases, AnOfferWhoseCoinsAreNotInTheFirstGroupGrantsTheRestAndStillGoes) {
  auto& data = DataManager::gameData();
  ASSERT_EQ(data.SpecialOffers.size(), 2u);
  // A reference into the session, so changing the coin item changes the offer the shop will grant.
  // It has to happen before open_shop and the purchase.
  auto& pack = data.SpecialOffers[1].itemsInPack;  // offer 152: coins of pack 101 and pen 306
  const auto coinItem = std::find_if(pack.begin(), pack.end(), [](const auto& i) { return i.itemType == "coin"; });
  ASSERT_NE(coinItem, pack.end());
  coinItem->id = 999;  // a coin pack the shop does not list
  open_shop();
  const int before = coins();
  tap_in_shop(kCoins + "Offers/Offer 152");
  run_seconds(1);
  pay();
  wait_for_buy_requests(1);
  EXPECT_EQ(coins(), before) << "no coins for a pack it cannot find";
  // The pen in the same pack is still granted: a coin item that cannot be resolved is passed over
  // and does not stop the rest.
  EXPECT_TRUE(Kavlo::Models::ProductModel::GetByID(data.pencils, 306)->isOpen);
  // Two offers were listed and one was bought, yet none remains: a granted offer clears the whole
  // list, and the offers area disappears with it.
  EXPECT_TRUE(data.SpecialOffers.empty());
  EXPECT_FALSE(shown(kCoins + "Offers"));
}

TEST_F(ShopPurchases, AValidationThatFailsKeepsThePurchaseUnconsumedAndItIsGrantedAtTheNextStart) {
  open_shop();
  const int before = coins(), serverBefore = server_coins();
  // Kept so that the next start can use the valid session again. Only the confirmation is meant to
  // fail; the payment in the store goes through.
  const auto token = DataManager::gameData().user.token;
  DataManager::gameData().user.token = "not-a-session";  // the back end refuses the confirmation
  buy(101);
  EXPECT_EQ(coins(), before);
  EXPECT_EQ(server_coins(), serverBefore);
  ASSERT_EQ(store().owned().size(), 1u) << "paid and not confirmed: the store keeps it";

  DataManager::gameData().user.token = token;
  reopen_menu();
  // Two requests in all: the refused one from buy() and the one the reopened shop sends for the
  // purchase it finds still owned.
  wait_for_buy_requests(2);
  EXPECT_EQ(coins(), before + 600);
  EXPECT_EQ(server_coins(), serverBefore + 600);
  EXPECT_TRUE(store().owned().empty());
}

TEST_F(ShopPurchases, APurchaseTheBackEndConfirmedWhoseAnswerWasLostIsGrantedOnceAtTheNextStart) {
  open_shop();
  const int before = coins(), serverBefore = server_coins();
  tap_in_shop(product(101));
  run_seconds(0.5);
  ASSERT_TRUE(store().sheet_product());
  // The phone dies while the confirmation is under way: the back end granted, the phone did not.
  h_.tap(kSheet + "Pay");
  ASSERT_EQ(store().owned().size(), 1u);
  const std::string token = store().owned()[0].token;
  web_test::Outcome<Kavlo::Models::UserModel> first;
  // Sent with the test's own callbacks, so the back end books the 600 coins while the shop's grant
  // never runs for this answer. That leaves the two sides apart, as a lost answer would.
  Kavlo::Api::ServerApi::ValidateStorePurchase(&shop(), "101", token, "bazar", first.on_success(), first.on_error());
  ASSERT_TRUE(run_until([&] { return first.reported(); }));
  ASSERT_EQ(first.successes, 1) << first.error;
  reopen_menu();  // the next run of the game; the store app still holds the purchase
  // Consumption is the last step after a confirmation, so an empty list shows that the repeated
  // token was accepted as confirmed, although it added no coins on the back end.
  ASSERT_TRUE(run_until([&] { return store().owned().empty(); }));
  run_seconds(0.5);
  EXPECT_EQ(server_coins(), serverBefore + 600) << "the token sent again granted nothing";
  // The phone had not been given the coins before, so it ends at the same plus 600 as the back
  // end: neither missing nor doubled.
  EXPECT_EQ(coins(), before + 600);
}

TEST_F(ShopPurchases, ASpecialOfferIsGrantedOnceAndTheOffersAreaGoes) {
  open_shop();
  ASSERT_TRUE(shown(kCoins + "Offers/Offer 151"));
  const int before = coins();
  tap_in_shop(kCoins + "Offers/Offer 151");
  run_seconds(1);
  // The product type is set by the tap, before payment; it marks the purchase as a pack, whose
  // coins, pen and avatar are checked below.
  EXPECT_EQ(ShopController::_productType, "item_pack");
  pay();
  wait_for_buy_requests(1);

  const auto& data = DataManager::gameData();
  EXPECT_EQ(coins(), before + 4000) << "the coin pack the offer names";
  EXPECT_TRUE(Kavlo::Models::ProductModel::GetByID(data.pencils, 318)->isOpen);
  EXPECT_TRUE(Kavlo::Models::ProductModel::GetByID(data.avatars, 406)->isOpen);
  EXPECT_TRUE(data.SpecialOffers.empty());
  // Load reads the saved game data instead of the session, so an offer removed only in memory
  // would still turn up here.
  EXPECT_TRUE(Kavlo::Helpers::GameData::Load().SpecialOffers.empty()) << "and saved";
  EXPECT_FALSE(shown(kCoins + "Offers"));
  EXPECT_EQ(h_.text(kAlert + "Content/Message"), "خرید شما موفقیت آمیز بود و  تمام موارد را دریافت کردید.");

  reopen_menu();
  EXPECT_FALSE(shown(kCoins + "Offers/Offer 151")) << "no offer card after the grant";
  EXPECT_EQ(buy_requests(), 1);
}

TEST_F(ShopPurchases, ATokenSignedWithAnotherKeyIsRefusedAndNothingIsGranted) {
  // The market stays bazar and only the store's signing key changes; the back end keeps checking
  // with its own key, so the token it receives does not match.
  use_market("bazar", "a-forger's-key");
  open_shop();
  const int before = coins(), serverBefore = server_coins();
  buy(101);
  EXPECT_EQ(coins(), before);
  EXPECT_EQ(server_coins(), serverBefore);
  EXPECT_EQ(alert_title(), ShopController::SorryTitle);
  EXPECT_EQ(designs("Shop:IAP:FailedOnValidating:"), std::vector<std::string>{"Shop:IAP:FailedOnValidating:101"});
  EXPECT_EQ(store().owned().size(), 1u) << "refused, so never consumed";
  // The support button writes to support with the purchase token and the player's name.
  h_.tap(kAlert + "Buttons/" + std::string(ShopController::SupportButton));
  auto* openers = PlatformServices::DesktopOpeners();
  ASSERT_TRUE(openers && !openers->history().empty());
  const auto& mail = openers->history().back();
  EXPECT_EQ(mail.action, "android.intent.action.SENDTO");
  EXPECT_EQ(mail.extras[0].second, ShopController::SupportSubject);
  // The purchase is still owned because it was refused, so its token can be read from the store
  // and compared with the mail. A guest without a name leaves the last part empty.
  EXPECT_EQ(mail.extras[1].second, std::string(ShopController::SupportTokenLine) + store().owned()[0].token +
                                       std::string(ShopController::SupportUserLine) + guest.username.value_or(""));
}

TEST_F(ShopPurchases, ACoinProductTheBackEndFindsTooDearCorrectsTheCoinsFromItsCount) {
  servers().admin({"player", "--id", std::to_string(guest.id), "--coins", "100"});
  // 500 covers the price of 180, so the phone lets the request go; the back end counts 100 and
  // refuses. The phone must then show 100, neither its old 500 nor 500 - 180 = 320.
  DataManager::gameData().user.coin = 500;  // the phone shows more than the back end counts
  open_shop();
  tap_in_shop(product(122));  // 180 coins
  wait_for_buy_requests(1);
  EXPECT_EQ(coins(), 100);
  EXPECT_TRUE(store().owned().empty()) << "coin products never go to the store";
  EXPECT_EQ(designs("Shop:PurchaseByCoin:NotEnoughCoin:"),
            std::vector<std::string>{"Shop:PurchaseByCoin:NotEnoughCoin:122:UserHacked"});
}

TEST_F(ShopPurchases, ACancelledSheetGrantsNothingAndSaysSo) {
  open_shop();
  const int before = coins();
  tap_in_shop(product(101));
  run_seconds(0.5);
  h_.tap(kSheet + "Cancel");
  run_seconds(1);
  EXPECT_EQ(coins(), before);
  EXPECT_EQ(buy_requests(), 0);
  // The product id and the reason are joined without a separator, so 101 and UserCancelled appear
  // as one word in the event.
  EXPECT_EQ(designs("Shop:IAP:Failed:"), std::vector<std::string>{"Shop:IAP:Failed:101UserCancelled"});
}

TEST_F(ShopPurchases, AFreeCoinClaimGrantsTheConfiguredAmountWhateverTheReplyNames) {
  auto& data = DataManager::gameData();
  // An amount different from the 50 in the reply shows which one is used: plus 77 comes from the
  // configuration, plus 50 would come from the answer.
  data.config.FreeCoinEarningAmount = 77;  // the back end pays and names 50
  // The earliest date there is puts the next claim in the past, so the button can be tapped at
  // once.
  data.localData.NextTimeToEarnFreeCoin = tramzo::serialization::kMinDateTime;
  open_shop();
  const int before = coins();
  tap_in_shop(kCoins + "Timers/FreeCoin/Claim");
  ASSERT_TRUE(run_until([&] { return coins() != before; }));
  EXPECT_EQ(coins(), before + 77);
  EXPECT_EQ(data.localData.NumberOfFreeCoins, 1);
  EXPECT_EQ(h_.text(kCoins + "Timers/FreeCoin/Claim/Label"), "4:0");
  const auto due = reminders(ShopController::FreeCoinTitle);
  ASSERT_EQ(due.size(), 1u) << "the reminder that the next free coins are ready";
  // Both sides are in hours: reminders() divides microseconds by 3.6e9. The tolerance of 0.01 is
  // 36 seconds, room for the time that passes between claim and check.
  EXPECT_NEAR(due[0], data.config.FreeCoinEarningTime, 0.01);
  EXPECT_FALSE(h_.node(kCoins + "Timers/FreeCoin/Claim").get_component<engine::ui::Button>()->interactable);
}

}  // namespace
}  // namespace shop_test
