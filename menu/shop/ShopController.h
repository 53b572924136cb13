#pragma once
// The shop page: coin packs and special offers sold through the build's app store, products
// paid with coins, free coins and coins for a video on timers, the invite dialog, and the pens
// tab. Nothing is granted before the back end confirmed it; a store purchase is consumed only
// after that, so one whose confirmation failed is confirmed again at the next page start.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backend/models/ProductModel.h"
#include "backend/models/UserModel.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "platform/billing/myket_billing.h"
#include "platform/billing/purchasing_service.h"
#include "platform/serialization/xsd_text.h"
#include "ui/dialogs/Function.h"

namespace Controllers::Scrollers {
class PencileScrollerListView;
}

namespace Kavlo::Controllers {

class ShopController : public engine::Component, public platform::billing::StoreListener {
 public:
  // --- texts ---
  static constexpr std::string_view TomanSuffix = " تومان ";
  static constexpr std::string_view CoinSuffix = " سکه ";
  static constexpr std::string_view MinutesSuffix = " دقیقه";
  static constexpr std::string_view FreeLabel = "رایگان";
  static constexpr std::string_view BazaarUnreachable =
      "ارتباط با نرم افزار کافه بازار، برقرار نشد.\nلطفا به اینترنت متصل شوید و مجددا تلاش کنید.";
  static constexpr std::int32_t BazaarUnreachableSeconds = 88;
  static constexpr std::string_view PurchaseFailedToast = "خرید موفقیت آمیز نبود.";
  static constexpr std::string_view MyketPurchaseFailedToast = "خرید انجام نشد!: ";
  static constexpr std::string_view SorryTitle = "متاسفیم";
  static constexpr std::string_view SorryMessage = "خرید موفقیت آمیز نبود. لطفا به پشتیبانی اطلاع دهید";
  static constexpr std::string_view SupportButton = "پشتیبانی";
  static constexpr std::string_view SupportSubject = "گزارش خطای پرداخت";
  static constexpr std::string_view SupportTokenLine = "توکن خرید: ";
  static constexpr std::string_view SupportUserLine = "نام کاربری: ";
  static constexpr std::string_view ThanksTitle = "ممنون از خرید شما";
  static constexpr std::string_view RestartMessage = "لطفا بازی را مجدد باز کنید.";
  static constexpr std::string_view PurchaseSucceeded = "خرید شما موفقیت آمیز بود و ";
  static constexpr std::string_view CoinsWord = " سکه";
  static constexpr std::string_view AllItems = " تمام موارد را";
  static constexpr std::string_view Received = " دریافت کردید.";
  static constexpr std::string_view OkButton = "ok";
  static constexpr std::string_view FreeCoinTitle = "سکه رایگان آماده است!";
  static constexpr std::string_view FreeCoinText = "سلام. الان میتونی با سکه رایگان به بازی ادامه بدی";
  static constexpr std::string_view VideoCoinTitle = "ویدیو جایزه دار آماده است!";
  static constexpr std::string_view VideoCoinText = "سلام رفیق☺. با دیدن ویدیو سکه بگیر و به بازی ادامه بده";
  static constexpr std::string_view InviteCellTitle = " دعوت ";
  static constexpr std::string_view InviteLineStart = " ﻦﮐ ﺕﻮﻋﺩ ﻭﺭ ﺕﺎﺘﺳﻭﺩ ";
  static constexpr std::string_view InviteLineEnd = " ﺪﮐ ﺎﺑ";
  static constexpr std::string_view ShareSubject = "دعوت دوست";
  static constexpr std::string_view FirstPurchaseKey = "First_Purchase";
  // Tokens of store purchases this phone has already granted (the back end answers a repeat
  // with the same confirmation; the phone must not grant it twice either).
  static constexpr std::string_view GrantedPurchasesKey = "Granted_Purchase_Tokens";

  // --- attribution, revenue and the revenue service ---
  static constexpr std::string_view FirstPurchaseToken = "fp1st0";
  static constexpr std::string_view RepeatPurchaseToken = "rp2nd0";
  static constexpr std::string_view RevenueSlug = "buyit";
  static constexpr std::string_view RevenueCurrency = "IRR";

  // Scene references.
  engine::Node* pParnt = nullptr;
  engine::ui::ScrollRect* scrollView = nullptr;
  std::shared_ptr<const engine::Prefab> groupHeaderTemplate, groupListTemplate, productTemplate, offerTemplate;
  engine::Node* specialOfferContainer = nullptr;
  engine::ui::Button* freeCoinButton = nullptr;
  engine::ui::Text* freeCoinLabel = nullptr;
  engine::ui::Text* freeCoinAmountText = nullptr;
  engine::ui::Button* videoButton = nullptr;
  engine::ui::Text* videoLabel = nullptr;
  engine::ui::Text* VideoAdPrizeAmount = nullptr;
  engine::Node* invDialog = nullptr;
  engine::Node* invPrizeContainer = nullptr;
  std::shared_ptr<const engine::Prefab> invPrize;
  engine::ui::Text* invitationText = nullptr;
  engine::ui::Button* coinsTab = nullptr;
  engine::ui::Button* pensTab = nullptr;
  ::Controllers::Scrollers::PencileScrollerListView* pencileScrollerListView = nullptr;

  // The pen in use ran out in a match and waits to be recharged; -1 when none does.
  static inline std::int32_t chargePenIndex = -1;
  // The product whose purchase is under way and its kind ("item" or "item_pack").
  static std::optional<Kavlo::Models::ProductModel> _selectedProduct;
  static std::string _productType;

  // Store state.
  platform::billing::ConfigurationBuilder builder;
  std::vector<std::string> p_list;
  platform::billing::StoreController* m_StoreController = nullptr;
  bool cafeBazarIsEnable = false;
  Kavlo::Models::Function OnInitializeComplete;
  std::int32_t numOfTry = 0;

  static ShopController* Instance();

  void InitializeStore();
  static void SelectedProduct(const Kavlo::Models::ProductModel& product, std::string productType);
  void PurchaseFromMarket(std::int32_t productid);
  void ValidatePurchase(const std::string& productId, const std::string& purchaseToken);
  void CheckForFreeCoin();
  void ShowVideoForCoin();
  void OpenInviteDialog();
  void CloseInviteDialog();
  void ShareText();
  void RenderPens();
  void GoToEnd();
  void ShowCoinsTab();
  void ShowPensTab();

  // The timer card's label for `remainingSeconds` left: "59 دقیقه", "2:5"; empty once due.
  static std::string TimerText(double remainingSeconds);
  // The invitation text the share sheet gets, with the game's page in the build's store.
  static std::string InvitationText(const std::string& invitationCode);
  // "bazar" or "myket": the build's market as the back end names it.
  static std::string MarketName();

  // --- the engine purchasing flavour's listener (Cafe Bazaar) ---
  void on_initialized(platform::billing::StoreController& controller) override;
  void on_initialize_failed(platform::billing::InitializationFailureReason reason) override;
  platform::billing::ProcessingResult process_purchase(const platform::billing::Product& product) override;
  void on_purchase_failed(const platform::billing::Product& product,
                          platform::billing::PurchaseFailureReason reason) override;

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void update() override;
  void on_destroy() override;
  static void reflect(engine::Reflection<ShopController>& r);

 private:
  void FirstActivation();
  engine::Routine ScrollToTop();
  engine::Routine OpenTab(bool pens);
  void InitializeSpecialOffers();
  void InitializeIAP();
  void RefreshTimerCards();
  void RefreshTimerCard(engine::ui::Button* button, engine::ui::Text* label, engine::ui::Text* amountText,
                        std::int32_t amount, tramzo::serialization::DateTime nextTime);
  void SubscribeMyket();
  void UnsubscribeMyket();
  // The product a store purchase names: a shop product or a special offer, and its kind.
  static std::optional<std::pair<Kavlo::Models::ProductModel, std::string>> ProductOf(const std::string& productId);
  void OnConfirmed(const Kavlo::Models::ProductModel& product, const std::string& productType,
                   const std::string& purchaseToken, std::int32_t code, const Kavlo::Models::UserModel& reply);
  void OnValidationFailed(const Kavlo::Models::ProductModel& product, const std::string& purchaseToken,
                          std::int64_t code, const std::string& error);
  void ApplyPurchase(const Kavlo::Models::ProductModel& product, const std::string& productType);
  void SendPurchaseEvents(const Kavlo::Models::ProductModel& product, const std::string& purchaseToken);
  // Tells the store the purchase is granted so that it consumes it.
  void Consume(const std::string& productId, const std::string& purchaseToken);
  static bool AlreadyGranted(const std::string& purchaseToken);
  static void RememberGranted(const std::string& purchaseToken);
  static void ScheduleNotification(std::string_view title, std::string_view text, double hours);

  bool _activated = false;
  bool _inviteFilled = false;
  // Store purchases being confirmed now: the store may hand one over twice.
  std::set<std::string> _validating;
};

// The shop's components, for prefabs.
void RegisterShopComponents();

}  // namespace Kavlo::Controllers
