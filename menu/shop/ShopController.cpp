/*
 * Runs the shop page: it builds cards from the session's catalogue, sells products through Myket,
 * the other store or for coins, and hands out timed free coins. A tap goes to
 * PurchaseFromMarket(); the store's report, or a coin purchase directly, goes to
 * ValidatePurchase(), which asks the back end. On a confirmed reply OnConfirmed() grants the goods
 * and lets the store consume the purchase. FirstActivation() has to fill the billing builder
 * before the store is initialized with it. Tokens under validation and tokens already granted are
 * tracked, so that a purchase reported twice is granted once.
 */
#include "menu/shop/ShopController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <utility>

#include "app/images/RemoteImage.h"
#include "app/services/NotificationController.h"
#include "backend/api/ServerApi.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/helpers/Helper.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "backend/settings/ClientSettings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "menu/adverts/ADController.h"
#include "menu/offers/SpecialOfferController.h"
#include "menu/pens/PencileScrollerListView.h"
#include "menu/shop/PurchaseSheet.h"
#include "menu/shop/ShopCards.h"
#include "menu/shop/StoreServices.h"
#include "menu/topbar/TopBarController.h"
#include "ui/dialogs/MessageController.h"
#include "ui/menu/MenuController.h"
#include "ui/navigation/LoadingController.h"

namespace Kavlo::Controllers {

using Kavlo::Helpers::AnalyticsHelper;
using Kavlo::Helpers::Helper;
using Kavlo::Helpers::PlatformServices;
using Kavlo::Models::ProductModel;
using MorvaneEssentials::LoadingController;
using platform::analytics::ErrorSeverity;
using Project::Common::Controllers::DataManager;
using Project::Menu::Common::MenuController;
namespace billing = platform::billing;

// Static, so the last tapped card is known beyond the life of one page. It decides whether a tap
// is paid in coins, and stands in when the session's catalogue no longer holds the product.
std::optional<ProductModel> ShopController::_selectedProduct;
std::string ShopController::_productType;

namespace {

constexpr float kImageFadeSeconds = 0.5f;
constexpr float kInviteOpacity = 0.7f;
ShopController* g_instance = nullptr;

bool IsMyket() { return MenuController::market() == MenuController::Market::myket; }

// Turns a microsecond count, as the platform clock gives it, into the session's date type, so that
// stored times and the current time can be subtracted.
tramzo::serialization::DateTime FromMicroseconds(std::int64_t us) {
  return tramzo::serialization::DateTime(
      std::chrono::duration_cast<tramzo::serialization::Ticks>(std::chrono::microseconds(us)));
}

// Negative once `when` has passed; TimerText() turns that into an empty text, which means the wait
// is over.
double SecondsUntil(tramzo::serialization::DateTime when) {
  const auto now = FromMicroseconds(PlatformServices::UtcNow());
  return std::chrono::duration<double>(when - now).count();
}

// Used where the shop goes on after a failure: the message reaches both the log and the analytics.
void CriticalError(const std::string& message) {
  engine::Log::error(message);
  PlatformServices::Analytics().error_event(ErrorSeverity::Critical, message);
}

// The payment part of analytics event names; a buy type other than coins counts as a store
// purchase.
std::string PaidWith(const ProductModel& product) {
  return product.buyType == ProductModel::BuyWithCoins ? "PurchaseByCoin" : "IAP";
}

// A shop product that is a pack of something other than coins (skips) grants no coins here:
// the back end has already handed over what it holds.
bool GivesCoins(const ProductModel& product) {
  return !product.itemType || product.itemType->empty() || *product.itemType == "coin";
}

}  // namespace

ShopController* ShopController::Instance() { return g_instance; }

void ShopController::reflect(engine::Reflection<ShopController>& r) {
  r.field("pParnt", &ShopController::pParnt)
      .field("scrollView", &ShopController::scrollView)
      .field("groupHeaderTemplate", &ShopController::groupHeaderTemplate)
      .field("groupListTemplate", &ShopController::groupListTemplate)
      .field("productTemplate", &ShopController::productTemplate)
      .field("offerTemplate", &ShopController::offerTemplate)
      .field("specialOfferContainer", &ShopController::specialOfferContainer)
      .field("freeCoinButton", &ShopController::freeCoinButton)
      .field("freeCoinLabel", &ShopController::freeCoinLabel)
      .field("freeCoinAmountText", &ShopController::freeCoinAmountText)
      .field("videoButton", &ShopController::videoButton)
      .field("videoLabel", &ShopController::videoLabel)
      .field("VideoAdPrizeAmount", &ShopController::VideoAdPrizeAmount)
      .field("invDialog", &ShopController::invDialog)
      .field("invPrizeContainer", &ShopController::invPrizeContainer)
      .field("invPrize", &ShopController::invPrize)
      .field("invitationText", &ShopController::invitationText)
      .field("coinsTab", &ShopController::coinsTab)
      .field("pensTab", &ShopController::pensTab)
      .field("pencileScrollerListView", &ShopController::pencileScrollerListView)
      .method("CheckForFreeCoin", &ShopController::CheckForFreeCoin)
      .method("ShowVideoForCoin", &ShopController::ShowVideoForCoin)
      .method("OpenInviteDialog", &ShopController::OpenInviteDialog)
      .method("CloseInviteDialog", &ShopController::CloseInviteDialog)
      .method("ShareText", &ShopController::ShareText)
      .method("GoToEnd", &ShopController::GoToEnd);
}

void ShopController::awake() {
  g_instance = this;
  // The pen list is drawn by the tab's click, so ShowPensTab() gets it drawn by emitting that
  // click.
  if (pensTab) pensTab->on_click.connect([this] { RenderPens(); }, this);
  // The desktop draws the emulated store's purchase sheet over the game.
  if (auto* store = StoreServices::DesktopStore(MarketName())) {
    store->sheet_opened.connect(
        [](const std::string& productId) {
          try {
            PurchaseSheet::Open(MarketName(), productId);
          } catch (const std::exception& e) {
            // Without its picture the sheet cannot be paid: cancel, so nothing waits for ever.
            engine::Log::exception(e, "store sheet");
            if (auto* open = StoreServices::DesktopStore(MarketName())) open->cancel();
          }
        },
        this);
  }
}

void ShopController::on_enable() {
  // Cards and store set-up are made on the first activation alone; the timers are refreshed on
  // each one, because time has passed while the page was hidden.
  if (!_activated) FirstActivation();
  RefreshTimerCards();
  if (IsMyket()) SubscribeMyket();
  // A pen index other than -1 means the page was opened to charge that pen, so it starts on the
  // pens tab.
  start_routine(OpenTab(chargePenIndex != -1));
}

engine::Routine ShopController::OpenTab(bool pens) {
  // After the tab view has started on its own first page.
  co_await engine::next_frame();
  if (pens)
    ShowPensTab();
  else
    ShowCoinsTab();
}

void ShopController::on_disable() { UnsubscribeMyket(); }

// The store of the current market is driven from here, so its dispatch stops while the component
// gets no updates.
void ShopController::update() {
  if (IsMyket())
    StoreServices::Myket().dispatch();
  else
    StoreServices::Purchasing().dispatch();
}

void ShopController::on_destroy() {
  UnsubscribeMyket();
  if (auto* store = StoreServices::DesktopStore(MarketName())) store->sheet_opened.disconnect_owner(this);
  // The purchasing service was given this object as its listener by reference, so it has to let go
  // of it before the object is gone.
  if (!IsMyket()) StoreServices::Purchasing().forget(*this);
  // A newer shop may have taken the place in its awake() before this one is destroyed; its entry
  // must stay.
  if (g_instance == this) g_instance = nullptr;
}

// ---------------------------------------------------------------- first activation and cards

void ShopController::FirstActivation() {
  // Set before the work, so a set-up that fails part way is not run again on the next activation
  // and the cards are not built twice.
  _activated = true;
  try {
    builder = billing::ConfigurationBuilder();
  } catch (const std::exception& e) {
    CriticalError(std::string("Error in building PurchasingConfiguration: ") + e.what());
  }
  try {
    // The order matters: InitializeStore() starts a new builder, so offers added before it would
    // be lost. When it throws, the offers are skipped as well, but the store is still initialized
    // further down.
    InitializeStore();
    InitializeSpecialOffers();
  } catch (const std::exception& e) {
    CriticalError(std::string("Error in initializing shop: ") + e.what());
  }
  start_routine(ScrollToTop());
  try {
    // Comes after the cards and offers because it hands over the builder they have filled.
    InitializeIAP();
  } catch (const std::exception& e) {
    CriticalError(std::string("Error in initializing IAP: ") + e.what());
  }
}

// Makes a header and a list for each product group, and a card in the list for each product.
// Products sold by the store are also added to the builder and to p_list, which the Myket
// inventory query uses later.
void ShopController::InitializeStore() {
  builder = billing::ConfigurationBuilder();
  p_list.clear();
  if (!pParnt || !groupHeaderTemplate || !groupListTemplate || !productTemplate)
    throw std::runtime_error("the shop needs pParnt and its group and card templates");
  int groups = 0;
  for (const auto& group : DataManager::gameData().Products) {
    ++groups;
    engine::Node& header = groupHeaderTemplate->instantiate(pParnt);
    header.set_name("Group Header " + std::to_string(groups));
    engine::Node* titleNode = header.find("Title");
    // A header without a "Title" child, or without a text on it, is kept and simply shows no group
    // name.
    if (auto* title = titleNode ? titleNode->get_component<engine::ui::Text>() : nullptr)
      title->set_text(group.name.value_or(""));
    engine::Node& list = groupListTemplate->instantiate(pParnt);
    list.set_name("Group " + std::to_string(groups));
    for (const auto& product : group.products) {
      engine::Node& copy = productTemplate->instantiate(&list);
      copy.set_name("Product " + std::to_string(product.id));
      auto* card = copy.get_component<ShopProductCard>();
      if (!card) throw std::runtime_error("the product card template has no ShopProductCard");
      // The card's own button reference comes first; a button on the card's root is the fallback.
      // With neither, the card is shown but cannot be tapped.
      engine::ui::Button* tap = card->button ? card->button : copy.get_component<engine::ui::Button>();
      if (tap) {
        tap->on_click.connect(
            [this, product] {
              SelectedProduct(product, "item");
              PurchaseFromMarket(product.id);
            },
            this);
      }
      std::string suffix;
      // A product paid in coins gets a price suffix but is not registered with the store, since
      // PurchaseFromMarket() sends it straight to the back end.
      if (product.buyType == ProductModel::BuyInStore) {
        builder.add_product(std::to_string(product.id), billing::ProductType::Consumable);
        p_list.push_back(std::to_string(product.id));
        suffix = TomanSuffix;
      } else if (product.buyType == ProductModel::BuyWithCoins) {
        suffix = CoinSuffix;
      }
      if (card->titleText) card->titleText->set_text(product.title.value_or(""));
      if (card->priceText) card->priceText->set_text(Helper::SeparatNumber(product.price) + suffix);
      if (card->picture && product.image && !product.image->empty())
        client::RemoteImage::show(*card->picture, *product.image, kImageFadeSeconds);
      // The ribbon is switched both ways, so the template's own state does not show through on
      // products without a tag.
      const bool tagged = product.tag && !product.tag->empty();
      if (card->ribbon) card->ribbon->set_active(tagged);
      if (tagged && card->ribbonText) card->ribbonText->set_text(*product.tag);
    }
  }
}

void ShopController::InitializeSpecialOffers() {
  const auto& offers = DataManager::gameData().SpecialOffers;
  // No offers, or a scene without the place or template for them, is a normal case and leaves the
  // page without offer cards.
  if (offers.empty() || !specialOfferContainer || !offerTemplate) return;
  for (const auto& offer : offers) {
    engine::Node& copy = offerTemplate->instantiate(specialOfferContainer);
    copy.set_name("Offer " + std::to_string(offer.id));
    if (auto* card = copy.get_component<SpecialOfferController>())
      card->SetSpecialOfferData(offer, [this](std::int32_t id) { PurchaseFromMarket(id); });
    // Offers are store products too, so they go into the same builder. They are not added to
    // p_list; the inventory query takes their ids from the session.
    builder.add_product(std::to_string(offer.id), billing::ProductType::Consumable);
  }
}

// Myket needs its key and no product list here; the other store gets the builder and reports back
// through on_initialized() or on_initialize_failed().
void ShopController::InitializeIAP() {
  if (IsMyket()) {
    auto& myket = StoreServices::Myket();
    myket.enable_logging(true);
    myket.init(Kavlo::Settings::ClientSettings::Current().myketPublicKey);
  } else {
    StoreServices::Purchasing().initialize(*this, builder);
  }
}

// Called before PurchaseFromMarket() on a card tap, because that method reads the selection to
// tell coin products from store products.
void ShopController::SelectedProduct(const ProductModel& product, std::string productType) {
  _selectedProduct = product;
  _productType = std::move(productType);
}

// ---------------------------------------------------------------- purchases

void ShopController::PurchaseFromMarket(std::int32_t productid) {
  const std::string id = std::to_string(productid);
  // Coin-priced products are not sold by the stores: the back end takes the coins.
  if (_selectedProduct && _selectedProduct->id == productid &&
      _selectedProduct->buyType == ProductModel::BuyWithCoins) {
    // The empty token marks a purchase without a store; ValidatePurchase() and the steps after it
    // branch on that.
    ValidatePurchase(id, "");
    return;
  }
  if (IsMyket()) {
    StoreServices::Myket().purchase_product(id);
    return;
  }
  if (cafeBazarIsEnable && m_StoreController) {
    m_StoreController->initiate_purchase(id);
    return;
  }
  ++numOfTry;
  OnInitializeComplete = [this, productid] { PurchaseFromMarket(productid); };
  StoreServices::Purchasing().initialize(*this, builder);
}

void ShopController::on_initialized(billing::StoreController& controller) {
  engine::Log::info("In-App Purchasing successfully initialized");
  cafeBazarIsEnable = true;
  m_StoreController = &controller;
  AnalyticsHelper::DesignEvent("Shop:BazarInitiailze:Success");
  // The waiting purchase is taken out before it runs, so it runs once and the slot is free if it
  // has to wait again.
  if (auto pending = std::exchange(OnInitializeComplete, nullptr)) pending();
}

void ShopController::on_initialize_failed(billing::InitializationFailureReason reason) {
  const std::string name(billing::reason_name(reason));
  engine::Log::info("In-App Purchasing initialize failed: " + name);
  // With no purchase waiting, nobody has tapped anything, so a failure at page start is logged
  // without a toast.
  if (!OnInitializeComplete) return;
  MessageController::ShowToast(BazaarUnreachable, BazaarUnreachableSeconds);
  OnInitializeComplete = nullptr;
  // Analytics hear of it when the counter of tries started by a tap stands at 2; a first failure
  // shows the toast alone.
  if (numOfTry == 2) {
    AnalyticsHelper::DesignEvent("Shop:BazarInitiailze:Failed:errorCode_" + name);
    PlatformServices::Analytics().error_event(ErrorSeverity::Critical, "Purchase initializing failed: " + name);
  }
}

// Starts the check with the back end and returns before the reply; the purchase stays pending with
// the store in the meantime.
billing::ProcessingResult ShopController::process_purchase(const billing::Product& product) {
  engine::Log::info("Purchase Complete - Product: " + product.definition.id);
  ValidatePurchase(product.definition.id, product.transaction_id);
  // Consumed once the back end has confirmed it (Consume), never before.
  return billing::ProcessingResult::Pending;
}

void ShopController::on_purchase_failed(const billing::Product& product, billing::PurchaseFailureReason reason) {
  const std::string name(billing::reason_name(reason));
  engine::Log::info("Purchase failed - Product: '" + product.definition.id + "', PurchaseFailureReason: " + name);
  MessageController::ShowToast(PurchaseFailedToast, 3);
  // The event describes the card tapped last, or an empty product when none was tapped, while the
  // log line names the product the store reported.
  const ProductModel selected = _selectedProduct.value_or(ProductModel{});
  AnalyticsHelper::DesignEvent("Shop:" + PaidWith(selected) + ":Failed:" + std::to_string(selected.id) + name);
  PlatformServices::Analytics().error_event(ErrorSeverity::Critical, "Purchase Failed: " + name);
}

void ShopController::SubscribeMyket() {
  auto& myket = StoreServices::Myket();
  // Drops earlier connections first, so turning the page off and on does not make one purchase
  // arrive twice.
  UnsubscribeMyket();
  myket.billing_supported.connect(
      [this] {
        engine::Log::info("billingSupportedEvent");
        // Offers too: an offer paid and never confirmed must be found again like a coin pack.
        std::vector<std::string> ids = p_list;
        for (const auto& offer : DataManager::gameData().SpecialOffers) ids.push_back(std::to_string(offer.id));
        StoreServices::Myket().query_inventory(ids);
      },
      this);
  myket.billing_not_supported.connect(
      [](const std::string& error) {
        engine::Log::info("billingNotSupportedEvent: " + error);
        MessageController::ShowToast("billingNotSupportedEvent: " + error, 5);
      },
      this);
  myket.query_inventory_succeeded.connect(
      [this](const std::vector<billing::MyketPurchase>& purchases, const std::vector<billing::MyketSkuInfo>&) {
        // Purchases the store still holds take the same path as new ones: those granted earlier
        // are just consumed, the rest are validated and granted.
        for (const auto& purchase : purchases) ValidatePurchase(purchase.product_id, purchase.purchase_token);
      },
      this);
  myket.query_inventory_failed.connect(
      [](const std::string& error) { engine::Log::error("queryInventoryFailedEvent: " + error); }, this);
  myket.purchase_succeeded.connect(
      [this](const billing::MyketPurchase& purchase) {
        engine::Log::info("purchaseSucceededEvent: " + purchase.to_string());
        ValidatePurchase(purchase.product_id, purchase.purchase_token);
      },
      this);
  myket.purchase_failed.connect(
      [](const std::string& error) {
        engine::Log::info("purchaseFailedEvent: " + error);
        MessageController::ShowToast(std::string(MyketPurchaseFailedToast) + error, 5);
      },
      this);
}

void ShopController::UnsubscribeMyket() {
  // With the other market there is nothing to disconnect, and the Myket service is not touched.
  if (!IsMyket()) return;
  auto& myket = StoreServices::Myket();
  myket.billing_supported.disconnect_owner(this);
  myket.billing_not_supported.disconnect_owner(this);
  myket.query_inventory_succeeded.disconnect_owner(this);
  myket.query_inventory_failed.disconnect_owner(this);
  myket.purchase_succeeded.disconnect_owner(this);
  myket.purchase_failed.disconnect_owner(this);
}

// Finds a product by the id text the stores use and returns a copy with its kind, "item_pack" for
// an offer or "item" for a group product. Offers are searched first, so an offer wins over a
// product with the same id.
std::optional<std::pair<ProductModel, std::string>> ShopController::ProductOf(const std::string& productId) {
  const auto& data = DataManager::gameData();
  for (const auto& offer : data.SpecialOffers)
    if (std::to_string(offer.id) == productId) return std::make_pair(offer, std::string("item_pack"));
  for (const auto& group : data.Products)
    for (const auto& product : group.products)
      if (std::to_string(product.id) == productId) return std::make_pair(product, std::string("item"));
  return std::nullopt;
}

// Checks a purchase with the back end before anything is granted. A store purchase carries a token
// and is sent with the market's name; a coin purchase has none and is sent as a form with the item
// id. The replies lead to OnConfirmed() or OnValidationFailed().
void ShopController::ValidatePurchase(const std::string& productId, const std::string& purchaseToken) {
  const bool storePurchase = !purchaseToken.empty();
  // What the store reported is granted, not the card tapped last: a purchase found at page
  // start names its own product.
  ProductModel product;
  // The kind of the last tap holds just for the fallback below; a product found in the session
  // brings its own kind.
  std::string productType = _productType;
  if (auto found = ProductOf(productId)) {
    std::tie(product, productType) = *found;
  } else if (_selectedProduct && std::to_string(_selectedProduct->id) == productId) {
    product = *_selectedProduct;
  } else {
    engine::Log::error("ValidatePurchase: no product " + productId + " in the session");
    return;
  }
  if (storePurchase) {
    if (AlreadyGranted(purchaseToken)) {
      // Granted before the store heard about it: only the consumption is missing.
      Consume(productId, purchaseToken);
      return;
    }
    // The same token can be reported by a purchase event and by an inventory query. While its
    // first request is under way, insert() finds it present and the second report is dropped.
    if (!_validating.insert(purchaseToken).second) return;
  }

  auto& user = DataManager::gameData().user;
  // A price equal to the balance passes: with 500 coins a price of 500 is sent, a price of 501
  // opens the dialog for too few coins and no request is made.
  if (product.buyType == ProductModel::BuyWithCoins && product.price > user.coin) {
    MessageController::ShowNotEnoughCoin("Shop:PurchaseByCoin:NotEnoughCoin:" + std::to_string(product.id), true);
    return;
  }
  LoadingController::Show();
  // The page may be destroyed before the reply comes, so the handlers keep a weak handle and
  // copies of what they need.
  engine::Weak<ShopController> self(this);
  auto onSuccess = [self, product, productType, purchaseToken](std::int64_t code, Kavlo::Models::UserModel reply) {
    // Hidden before the handle is tested, so the loading display does not depend on the shop still
    // being there.
    LoadingController::Hide();
    if (ShopController* shop = self.get()) {
      // The token is released whatever the result, so a purchase that failed to validate can be
      // tried again when it is next reported.
      shop->_validating.erase(purchaseToken);
      shop->OnConfirmed(product, productType, purchaseToken, static_cast<std::int32_t>(code), reply);
    }
  };
  auto onError = [self, product, purchaseToken](std::int64_t code, std::string error,
                                                std::optional<Kavlo::Models::KavloModel>) {
    LoadingController::Hide();
    if (ShopController* shop = self.get()) {
      shop->_validating.erase(purchaseToken);
      shop->OnValidationFailed(product, purchaseToken, code, error);
    }
  };
  if (storePurchase)
    Kavlo::Api::ServerApi::ValidateStorePurchase(this, productId, purchaseToken, MarketName(), std::move(onSuccess),
                                                 std::move(onError));
  else {
    Kavlo::Controllers::WebForm form;
    form.AddField("item_id", productId);
    Kavlo::Api::Send<Kavlo::Models::UserModel>(this, Kavlo::Api::Endpoints::BuyItem, "", std::move(form),
                                               std::move(onSuccess), std::move(onError));
  }
}

void ShopController::OnConfirmed(const ProductModel& product, const std::string& productType,
                                 const std::string& purchaseToken, std::int32_t code,
                                 const Kavlo::Models::UserModel& reply) {
  const std::string id = std::to_string(product.id);
  // With this code nothing is granted: the shown balance is set to the one in the reply and the
  // dialog for too few coins opens.
  if (code == 202) {
    engine::Log::info("User has hacked.");
    TopBarController::UpdateCoin(reply.coin);
    MessageController::ShowNotEnoughCoin("Shop:PurchaseByCoin:NotEnoughCoin:" + id + ":UserHacked", true);
    return;
  }
  // Other codes end here with nothing granted, remembered or consumed.
  if (code != 200) return;
  if (product.buyType == ProductModel::BuyWithCoins) {
    AnalyticsHelper::DesignEvent("Shop:PurchaseByCoin:Purchased:" + id);
    // The price is booked as a negative change. What the product gives is booked separately in
    // ApplyPurchase().
    TopBarController::ChangeUserResources(-static_cast<std::int32_t>(product.price), 0, 0, "Skin",
                                          "PurchaseByCoinPackage_" + id);
  } else {
    AnalyticsHelper::DesignEvent("Shop:IAP:Purchased:" + id);
  }
  // The token is stored before the store is asked to consume the purchase. If the app stops in
  // between, the next report finds the token in AlreadyGranted() and is consumed without a second
  // grant.
  if (!purchaseToken.empty()) RememberGranted(purchaseToken);
  ApplyPurchase(product, productType);
  if (!purchaseToken.empty()) Consume(id, purchaseToken);
  SendPurchaseEvents(product, purchaseToken);
}

void ShopController::OnValidationFailed(const ProductModel& product, const std::string& purchaseToken,
                                        std::int64_t code, const std::string& error) {
  // A code of 400 opens a dialog whose button prepares a mail to support with the purchase token
  // and user name. Other codes are shown as a connection problem. In both cases the purchase is
  // neither remembered nor consumed.
  if (code == 400) {
    const std::string token = purchaseToken;
    const std::string username = DataManager::gameData().user.username.value_or("");
    MessageController::ShowAlertDialog(
        std::string(SorryTitle), std::string(SorryMessage),
        ButtonDetails(std::string(SupportButton),
                      [token, username] {
                        const std::string body =
                            std::string(SupportTokenLine) + token + std::string(SupportUserLine) + username;
                        // The handler runs from a button tap, so a failure to open the mail app is
                        // logged here and does not travel up into the dialog.
                        try {
                          PlatformServices::Openers().send_mail(Kavlo::Settings::ClientSettings::Current().supportMail,
                                                                SupportSubject, body);
                        } catch (const std::exception& e) {
                          engine::Log::exception(e, "support mail");
                        }
                      }),
        nullptr, DialogShowType::ImmediatelyAboveOthers, /*canClose=*/true, /*showResourceBar=*/true);
    engine::Log::info("CafeBazar: Retrofit Error 400 On OnPurchasedSuccessfully:" + error);
    AnalyticsHelper::DesignEvent("Shop:" + PaidWith(product) + ":FailedOnValidating:" + std::to_string(product.id));
    return;
  }
  engine::Log::info("CafeBazar: Retrofit Error On OnPurchasedSuccessfully:" + error);
  MessageController::ShowCheckInternetConnection();
}

// Ends the purchase at the store. Myket goes by the product id; the other store gets a product
// rebuilt from the id and the token as its transaction id. Without a controller nothing happens,
// and a later report of the same token comes back here through AlreadyGranted().
void ShopController::Consume(const std::string& productId, const std::string& purchaseToken) {
  if (IsMyket()) {
    StoreServices::Myket().consume_product(productId);
  } else if (m_StoreController) {
    billing::Product product;
    product.definition.id = productId;
    product.transaction_id = purchaseToken;
    m_StoreController->confirm_pending_purchase(product);
  }
}

// Hands out the goods in the session data and tells the user. A plain item adds its coins; a pack
// is worked through item by item, and the thank-you text grows with what was given.
void ShopController::ApplyPurchase(const ProductModel& product, const std::string& productType) {
  auto& data = DataManager::gameData();
  std::string message = std::string(PurchaseSucceeded);
  // An item with an amount of 0, or one that does not hold coins, adds no coins here, and the
  // message then names no amount.
  if (productType == "item" && product.amount != 0 && GivesCoins(product)) {
    TopBarController::ChangeUserResources(
        product.amount, 0, 0, "IAP", "Coin." + std::to_string(product.amount) + ".ID_" + std::to_string(product.id));
    message += std::to_string(product.amount) + std::string(CoinsWord);
  } else if (productType == "item_pack") {
    for (const auto& item : product.itemsInPack) {
      const std::string type = item.itemType.value_or("");
      if (type == "coin") {
        const ProductModel* coins =
            data.Products.empty() ? nullptr : ProductModel::GetByID(data.Products[0].products, item.id);
        if (coins)
          TopBarController::ChangeUserResources(
              coins->amount, 0, 0, "IAP", "Coin." + std::to_string(coins->amount) + ".ID_" + std::to_string(coins->id));
      } else if (type == "avatar" || type == "pencil") {
        auto& owned = type == "avatar" ? data.avatars : data.pencils;
        // The found entry is changed in place in the session's list, then saved. An opened pencil
        // also starts with a full charge.
        if (ProductModel* found = ProductModel::GetByID(owned, item.id)) {
          found->isOpen = true;
          if (type == "pencil") found->remainingCharge = found->maxCharge;
        }
        data.Save();
      } else {
        // For other item types nothing is changed in the session here; the user sees the restart
        // message.
        MessageController::ShowAlertDialog(std::string(ThanksTitle), std::string(RestartMessage),
                                           ButtonDetails(std::string(OkButton), {}));
      }
    }
    if (specialOfferContainer) specialOfferContainer->set_active(false);
    // The bought pack ends the offers for this session: the container is hidden and the list is
    // emptied. `product` is a copy made in ValidatePurchase(), so it stays valid after the clear.
    data.SpecialOffers.clear();
    data.Save();
    message += std::string(AllItems);
  }
  platform::analytics::BusinessEvent business;
  business.currency = "IRR";
  business.amount = static_cast<std::int64_t>(product.price) * 1000;
  business.item_type = "IAP";
  business.item_id = "item:" + std::to_string(product.id);
  business.cart_type = "Shop";
  PlatformServices::Analytics().business_event(business);
  MessageController::ShowAlertDialog(std::string(ThanksTitle), message + std::string(Received),
                                     ButtonDetails(std::string(OkButton), {}), nullptr,
                                     DialogShowType::ImmediatelyAboveOthers, /*canClose=*/true,
                                     /*showResourceBar=*/true);
}

void ShopController::SendPurchaseEvents(const ProductModel& product, const std::string& purchaseToken) {
  auto& analytics = PlatformServices::Analytics();
  const bool storePurchase = !purchaseToken.empty();
  // Coins paid in the game are no revenue: only a store purchase carries one.
  const platform::analytics::AttributionRevenue revenue{storePurchase ? product.price / 10000 : 0, "USD",
                                                        purchaseToken};
  // The product's own event is sent for coin purchases as well, with a revenue of 0; the events
  // below are for store purchases.
  if (product.attributionToken && !product.attributionToken->empty())
    analytics.attribution_event(*product.attributionToken, revenue);
  if (!storePurchase) return;
  auto& prefs = engine::Preferences::device();
  // The flag lives in the device preferences, so a first purchase means the first on this device.
  // It is saved at once, and later purchases take the other branch.
  if (prefs.get_int(FirstPurchaseKey, 0) == 0) {
    analytics.attribution_event(FirstPurchaseToken, revenue);
    prefs.set_int(FirstPurchaseKey, 1);
    prefs.save();
  } else {
    analytics.attribution_event(RepeatPurchaseToken, revenue);
  }
  analytics.revenue_event({std::string(RevenueSlug), product.price, std::string(RevenueCurrency), purchaseToken});
}

// Compares whole lines of the stored list, so a token that is merely the beginning of another one
// does not match. An empty list gives false.
bool ShopController::AlreadyGranted(const std::string& purchaseToken) {
  const std::string list = engine::Preferences::device().get_string(GrantedPurchasesKey);
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);)
    if (line == purchaseToken) return true;
  return false;
}

void ShopController::RememberGranted(const std::string& purchaseToken) {
  auto& prefs = engine::Preferences::device();
  std::string list = prefs.get_string(GrantedPurchasesKey);
  // One token per line; the line break at the end keeps the next token apart, as AlreadyGranted()
  // expects.
  list += purchaseToken + "\n";
  prefs.set_string(GrantedPurchasesKey, list);
  prefs.save();
}

// These texts are more than labels: they select the emulated store, are compared in the purchase
// sheet and are sent to the back end with a store purchase.
std::string ShopController::MarketName() { return IsMyket() ? "myket" : "bazar"; }

// ---------------------------------------------------------------- free coins and video coins

std::string ShopController::TimerText(double remainingSeconds) {
  // An empty text is the sign that the wait is over, and RefreshTimerCard() relies on it.
  if (remainingSeconds / 3600.0 <= 0) return {};
  const auto whole = static_cast<std::int64_t>(remainingSeconds);
  const std::int64_t hours = whole / 3600, minutes = (whole % 3600) / 60;
  // Below one hour just the minutes are shown: 1500 seconds give 25 with the suffix, 5400 seconds
  // give "1:30". With 30 seconds left the text is 0 with the suffix, which is not empty, so the
  // card stays closed.
  if (hours == 0) return std::to_string(minutes) + std::string(MinutesSuffix);
  return std::to_string(hours) + ":" + std::to_string(minutes);
}

void ShopController::RefreshTimerCards() {
  const auto& data = DataManager::gameData();
  RefreshTimerCard(freeCoinButton, freeCoinLabel, freeCoinAmountText, data.config.FreeCoinEarningAmount,
                   data.localData.NextTimeToEarnFreeCoin);
  RefreshTimerCard(videoButton, videoLabel, VideoAdPrizeAmount, data.config.CoinEarningWithVideoAmount,
                   data.localData.nextTimeToSeeVideoAd);
}

// Sets one card from its next allowed time. One text drives everything: while it is empty the
// button can be tapped and the label reads as free; otherwise the button is off and the label
// shows the time left.
void ShopController::RefreshTimerCard(engine::ui::Button* button, engine::ui::Text* label, engine::ui::Text* amountText,
                                      std::int32_t amount, tramzo::serialization::DateTime nextTime) {
  if (amountText) amountText->set_text("<sprite=1> +" + std::to_string(amount));
  const double remaining = SecondsUntil(nextTime);
  const std::string text = TimerText(remaining);
  if (button) button->interactable = text.empty();
  if (!label) return;
  label->set_text(text.empty() ? std::string(FreeLabel) : text);
  engine::Node& node = label->node();
  // Child 1 of the label is visible during the wait; child 2 is kept hidden in both states. Labels
  // with fewer children are left as they are.
  if (node.child_count() > 1) node.child(1).set_active(!text.empty());
  if (node.child_count() > 2) node.child(2).set_active(false);
}

// The callers pass the same configured hours that they add to the card's next time, so the
// notification is set for about the end of the wait.
void ShopController::ScheduleNotification(std::string_view title, std::string_view text, double hours) {
  auto& notifications = PlatformServices::Notifications();
  notifications.send_notification(NotificationController::CreatNotification(title, text, hours, -1),
                                  NotificationController::ChannelId);
}

void ShopController::CheckForFreeCoin() {
  LoadingController::Show();
  engine::Weak<ShopController> self(this);
  Kavlo::Api::ServerApi::EarnFreeCoin(
      this,
      [self](std::int64_t, Kavlo::Models::DailyPrizeModel) {
        auto& data = DataManager::gameData();
        const auto& config = data.config;
        data.localData.NumberOfFreeCoins += 1;
        data.information.payDailyPrize = false;
        data.localData.NextTimeToEarnFreeCoin =
            FromMicroseconds(PlatformServices::UtcNow() + std::int64_t(config.FreeCoinEarningTime) * 3'600'000'000);
        data.Save();
        // The configured amount: what the reply names is not what the card promised.
        TopBarController::ChangeUserResources(config.FreeCoinEarningAmount, 0, 0, "FreeResource",
                                              "FreeCoin" + std::to_string(config.FreeCoinEarningTime) + ".Shop");
        LoadingController::Hide();
        AnalyticsHelper::DesignEvent("Shop:FreeCoin:Awarded:" + std::to_string(config.FreeCoinEarningTime) + "_" +
                                     std::to_string(data.localData.NumberOfFreeCoins));
        PlatformServices::Analytics().attribution_event(
            Kavlo::Settings::ClientSettings::Current().attributionTokens.freeCoin);
        // Comes after the new time is stored, since the cards read it from the session and would
        // otherwise stay open.
        if (ShopController* shop = self.get()) shop->RefreshTimerCards();
        ScheduleNotification(FreeCoinTitle, FreeCoinText, config.FreeCoinEarningTime);
      },
      [](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) {
        LoadingController::Hide();
        MessageController::ShowCheckInternetConnection();
        engine::Log::info("Retrofit Error On AdVideoRewards:" + error);
      });
}

// Two steps in a row: the ad has to report its reward, and then the back end has to accept it
// before coins are added. The loading display starts with the second step.
void ShopController::ShowVideoForCoin() {
  engine::Weak<ShopController> self(this);
  ADController::ShowRewardedAd(
      ADController::VideoForCoinPlacement, ADController::VideoForCoin,
      [self](ADController*, const platform::adverts::RewardRecord&) {
        ShopController* shop = self.get();
        // The shop owns the request to the back end, so without it the request is not sent.
        if (!shop) return;
        LoadingController::Show();
        Kavlo::Api::ServerApi::EarnCoinWithVideo(
            shop,
            [self](std::int64_t, Kavlo::Models::DailyPrizeModel) {
              auto& data = DataManager::gameData();
              const auto& config = data.config;
              data.localData.NumberOfADRewards += 1;
              data.localData.nextTimeToSeeVideoAd = FromMicroseconds(
                  PlatformServices::UtcNow() + std::int64_t(config.CoinEarningWithVideoTime) * 3'600'000'000);
              data.Save();
              AnalyticsHelper::DesignEvent("Shop:VideoAD:Awarded:" + std::to_string(config.CoinEarningWithVideoTime) +
                                           "_" + std::to_string(data.localData.NumberOfADRewards));
              TopBarController::ChangeUserResources(
                  config.CoinEarningWithVideoAmount, 0, 0, "ADsReward",
                  "VideoAD." + std::to_string(config.CoinEarningWithVideoTime) + ".Shop");
              LoadingController::Hide();
              if (ShopController* alive = self.get()) alive->RefreshTimerCards();
              PlatformServices::Analytics().attribution_event(
                  Kavlo::Settings::ClientSettings::Current().attributionTokens.videoReward);
              ScheduleNotification(VideoCoinTitle, VideoCoinText, config.CoinEarningWithVideoTime);
            },
            [](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) {
              LoadingController::Hide();
              MessageController::ShowCheckInternetConnection();
              engine::Log::info("Retrofit Error On AdVideoRewards:" + error);
            });
      });
}

// ---------------------------------------------------------------- invite dialog and sharing

void ShopController::OpenInviteDialog() {
  const auto& data = DataManager::gameData();
  // The prize cells are made the first time the dialog opens and are kept; the invitation line
  // further down is written anew each time.
  if (!_inviteFilled && invPrize && invPrizeContainer) {
    _inviteFilled = true;
    const auto& prizes = data.config.prizeOfInviteFirend;
    // Each cell takes its title from the list of number words, so there can be no more cells than
    // words.
    const std::size_t cells = std::min(prizes.size(), Helper::nums.size());
    for (std::size_t i = 0; i < cells; ++i) {
      engine::Node& copy = invPrize->instantiate(invPrizeContainer);
      copy.set_name("Prize " + std::to_string(i + 1));
      auto* cell = copy.get_component<InvitePrizeCell>();
      if (!cell) continue;
      if (cell->title) cell->title->set_text(std::string(InviteCellTitle) + std::string(Helper::nums[i]));
      if (cell->prize) cell->prize->set_text(Helper::GetPrizeText(prizes[i]));
      // With 2 invited friends, cells 0 and 1 are marked as done, cell 2 and those after it are
      // faded, and cell 2 also pulses as the next prize to reach.
      const bool done = static_cast<std::int32_t>(i) < data.information.inviteCount;
      if (cell->doneMark) cell->doneMark->set_active(done);
      if (!done) {
        auto* group = copy.get_component<engine::ui::CanvasGroup>();
        // The fade works on a CanvasGroup, so one is added when the template does not bring it.
        if (!group) group = &copy.add_component<engine::ui::CanvasGroup>();
        group->alpha = kInviteOpacity;
      }
      if (static_cast<std::int32_t>(i) == data.information.inviteCount) {
        engine().tweens().scale(copy, 1.1f, 0.5f).set_loops(-1, engine::LoopType::Yoyo).link(*cell);
      }
    }
  }
  if (invitationText)
    invitationText->set_text(std::string(InviteLineStart) + data.user.invitationCode.value_or("") +
                             std::string(InviteLineEnd));
  if (invDialog) invDialog->set_active(true);
}

void ShopController::CloseInviteDialog() {
  if (invDialog) invDialog->set_active(false);
}

// Puts the invitation together in Persian: the link to the store page first, then the code to
// enter as the referrer at sign-up.
std::string ShopController::InvitationText(const std::string& invitationCode) {
  return "سلام رفیق! ترامزو رو از این لینک دانلود کن و با هم نقاشی بکشیم و مسابقه بدیم: " + MenuController::StorePageUrl() +
         "\nیادت نره موقع ثبت نام، کد «" + invitationCode + "» رو توی قسمت معرف وارد کنی تا جایزه بگیری.";
}

void ShopController::ShareText() {
  // A user without an invitation code still gets the message, with nothing between the quotation
  // marks.
  const std::string code = DataManager::gameData().user.invitationCode.value_or("");
  PlatformServices::Openers().share_text(ShareSubject, InvitationText(code), ShareSubject);
  engine::Log::info("ShareText: handed to the share sheet");
}

// ---------------------------------------------------------------- tabs, pens and scrolling

void ShopController::ShowCoinsTab() {
  // Emits the tab's own click, so opening the tab from code takes the same path as a tap.
  if (coinsTab) coinsTab->on_click.emit();
}

void ShopController::ShowPensTab() {
  if (pensTab)
    pensTab->on_click.emit();
  else
    RenderPens();
}

void ShopController::RenderPens() {
  if (pencileScrollerListView) pencileScrollerListView->RenderList(DataManager::gameData().pencils, chargePenIndex);
}

engine::Routine ShopController::ScrollToTop() {
  // Once the cards are laid out the page opens at its top: the offers first.
  float lastHeight = -1;
  // Waits until the height is the same in two frames running, but for no more than 60 frames.
  // Heights of 0, 0, 1800, 1800 end the wait at the fourth: the equal zeros do not count, as
  // nothing is laid out yet.
  for (int frame = 0; frame < 60 && scrollView && scrollView->content; ++frame) {
    co_await engine::next_frame();
    // Tested again because a frame has passed since the loop's own check.
    if (!scrollView || !scrollView->content) co_return;
    const float height = scrollView->content->size().y;
    if (height > 0 && height == lastHeight) break;  // laid out and standing still
    lastHeight = height;
  }
  // 1 is the top of the list and 0 its end, the value GoToEnd() moves to.
  if (scrollView) scrollView->set_vertical_normalized_position(1);
}

void ShopController::GoToEnd() {
  if (!scrollView) return;
  engine::ui::ScrollRect* scroll = scrollView;
  engine()
      .tweens()
      .value(scroll->vertical_normalized_position(), 0.f, 1.f,
             [scroll](const float& v) { scroll->set_vertical_normalized_position(v); })
      .set_ease(engine::Ease::OutBack)
      .link(*this);
}

}  // namespace Kavlo::Controllers
