#pragma once
// The real menu scene's shop on the real back end, with the desktop's emulated app stores
// signing with the back end's store keys, and analytics kept in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "backend/api/ServerApi.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/settings/ClientSettings.h"
#include "engine/core/paths.h"
#include "engine/core/preferences.h"
#include "engine/ui/rect_transform.h"
#include "menu/shop/ShopController.h"
#include "menu/shop/StoreServices.h"
#include "menu/topbar/TopBarController.h"
#include "platform/analytics/analytics_event.h"
#include "platform/analytics/emulated_analytics.h"
#include "tests/backend_web/web_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/ui_menu/menu_fixture.h"
#include "tests/ui_menu/recorded_analytics.h"
#include "ui/dialogs/MessageController.h"
#include "ui/menu/MenuController.h"
#include "ui/navigation/NavigationManager.h"

namespace shop_test {

using Kavlo::Controllers::ShopController;
using Kavlo::Controllers::StoreServices;
using Kavlo::Helpers::PlatformServices;
using Project::Common::Controllers::DataManager;
using Project::Menu::Common::MenuController;
using Project::Menu::Common::MenuPage;
using UiNavigationManager::NavigationManager;

inline const std::string kShop = "Menu/Pages/Shop/";
inline const std::string kCoins = kShop + "Tabs/Content/CoinsPage/Scroll/Content/";
inline const std::string kAlert = "NavigationManager - main/Dialogs/MessageDialog/MessageController/Dialog/";
inline const std::string kSheet = "StoreSheet/Sheet/";

class ShopTest : public web_test::WebTest {
 protected:
  void SetUp() override {
    // The stores' files and the preference store of this test process alone (ctest runs the
    // tests side by side).
    engine::set_persistent_data_path(test_support::own_temp_dir("menu-shop-data"));
    WebTest::SetUp();
    menu_test::PrepareMenuScene();
    Kavlo::Controllers::MessageController::ClearQueue();
    analytics_ = std::make_unique<menu_test::RecordedAnalytics>();
    sink = analytics_->sink;
    use_market("bazar");
    ForgetStores();
    ShopController::_selectedProduct.reset();
    ShopController::_productType.clear();
    ShopController::chargePenIndex = -1;
    guest = sign_up();
    LoadGameInformation();
    // The shop is reached from a menu that has loaded the game information already: the home
    // page keeps the session each test sets up instead of fetching it again.
    menu_test::MarkGameInformationLoaded();
  }
  void TearDown() override {
    NavigationManager::ClearStack();
    Kavlo::Controllers::MessageController::ClearQueue();
    analytics_.reset();
    PlatformServices::UseOpeners(nullptr);
    ForgetStores();
    menu_test::MarkGameInformationLoaded(false);
    WebTest::TearDown();
  }

  // The stores of this build sign with the back end's keys unless `signing_key` says otherwise.
  void use_market(const std::string& market, std::string signing_key = {}) {
    Kavlo::Settings::ClientSettings settings = Kavlo::Settings::ClientSettings::Current();
    settings.storeMarket = market;
    settings.storeSigningKey = signing_key.empty() ? servers().store_signing_key(market) : signing_key;
    settings.myketPublicKey = "TUlHZk1BMEdDU3FHU0liM0RRRUJBUVVBQTRHTkFEQ0JpUUtCZ1FD";
    Kavlo::Settings::ClientSettings::Install(settings);
    StoreServices::Reset();
  }
  // A phone whose stores and purchase memory are new.
  static void ForgetStores() {
    StoreServices::Reset();
    std::filesystem::create_directories(engine::persistent_data_path());
    for (const char* market : {"bazar", "myket"})
      std::filesystem::remove(engine::persistent_data_path() / ("store_" + std::string(market) + ".json"));
    auto& prefs = engine::Preferences::device();
    prefs.delete_key(ShopController::FirstPurchaseKey);
    prefs.delete_key(ShopController::GrantedPurchasesKey);
    prefs.save();
  }
  platform::billing::EmulatedStore& store() {
    return *StoreServices::DesktopStore(ShopController::MarketName());
  }

  // The game information as the home screen keeps it.
  void LoadGameInformation() {
    // Hosted in the scene of the moment: a menu load has destroyed the first host.
    host = &h_.scene().create_node("host").add_component<web_test::Host>();
    web_test::Outcome<InitialModel> info;
    Kavlo::Api::ServerApi::GetInitialData(host, "1.0.0", info.on_success(), info.on_error());
    ASSERT_TRUE(run_until([&] { return info.reported(); }));
    ASSERT_EQ(info.successes, 1) << info.error;
    auto& data = DataManager::gameData();
    const auto token = data.user.token;
    if (info.result->user) data.user = *info.result->user;
    data.user.token = token;
    if (info.result->config) data.config = *info.result->config;
    data.Products = info.result->products;
    data.SpecialOffers = info.result->specialOffers;
    data.pencils = info.result->pencils;
    data.avatars = info.result->avatars;
    data.Save();
  }

  // Pen 302 bought and drawn with on the back end until it ran out, and the game information
  // loaded again, as a player comes back to the menu after that match.
  void used_up_pen_302() {
    for (auto call : {&Kavlo::Api::ServerApi::BuyItemWithCoins, &Kavlo::Api::ServerApi::SetPencil}) {
      web_test::Outcome<Kavlo::Models::KavloModel> done;
      call(host, 302, done.on_success(), done.on_error());
      ASSERT_TRUE(run_until([&] { return done.reported(); }));
      ASSERT_EQ(done.code, 200) << done.error;
    }
    servers().admin({"pen", "--id", std::to_string(guest.id), "--wear", "60"});
    LoadGameInformation();
    const Kavlo::Models::ProductModel* pen = Kavlo::Models::ProductModel::GetByID(DataManager::gameData().pencils, 302);
    ASSERT_TRUE(pen && pen->isOpen);
    ASSERT_EQ(pen->remainingCharge, 0);
  }
  void open_shop() {
    if (!engine::Engine::current()->scene_manager().find_node("Menu")) {
      h_.load_scene("menu");
      h_.step_seconds(0.5);
    }
    MenuController::ChangePage(MenuPage::Shop);
    run_seconds(1);
  }
  void reopen_menu() {
    NavigationManager::ClearStack();
    h_.load_scene("menu");
    h_.step_seconds(0.5);
    MenuController::ChangePage(MenuPage::Shop);
    run_seconds(1);
  }
  ShopController& shop() { return *ShopController::Instance(); }
  // Scrolls the coins tab until the node at `path` stands inside it, then taps it.
  void tap_in_shop(const std::string& path) {
    auto& viewport =
        h_.node(kShop + "Tabs/Content/CoinsPage/Scroll").get_component<engine::ui::RectTransform>()->screen_rect();
    auto* content = h_.node(kCoins.substr(0, kCoins.size() - 1)).get_component<engine::ui::RectTransform>();
    const auto& target = h_.node(path).get_component<engine::ui::RectTransform>()->screen_rect();
    const float below = target.y + target.h / 2 - (viewport.y + viewport.h / 2);
    const float scale = content->canvas_scale() > 0 ? content->canvas_scale() : 1;
    content->set_anchored_position(content->anchored_position() + engine::Vec2{0, below / scale});
    h_.step_frames(2);
    h_.tap(path);
    h_.step_frames(1);
  }
  // The card of product `id` in the group the session lists it in.
  std::string product(int id) {
    const auto& groups = DataManager::gameData().Products;
    for (std::size_t g = 0; g < groups.size(); ++g)
      if (Kavlo::Models::ProductModel::GetByID(groups[g].products, id))
        return kCoins + "Group " + std::to_string(g + 1) + "/Product " + std::to_string(id);
    throw std::runtime_error("no product " + std::to_string(id) + " in the session");
  }

  // Seconds of frames with the network answering between them.
  void run_seconds(double seconds) {
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      platform::net::IoPump::shared().run_for(std::chrono::milliseconds(2));
      h_.step_frames(1);
    }
  }
  bool shown(const std::string& path) {
    engine::Node* n = engine::Engine::current()->scene_manager().find_node(path);
    return n && n->active_in_hierarchy();
  }
  int buy_requests() {
    int n = 0;
    for (const auto& line : servers().request_log())
      if (line.rfind("POST /item/buy_item/ ", 0) == 0) ++n;
    return n;
  }
  // The player's coins as the back end counts them.
  int server_coins() {
    const std::string out = servers().admin({"player", "--id", std::to_string(guest.id)});
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(R"((\d+) coins)"))) throw std::runtime_error("no coins in: " + out);
    return std::stoi(m[1]);
  }
  int coins() { return DataManager::gameData().user.coin; }
  // The reminders titled `title` waiting on the game's channel, each as the hours until it is due.
  std::vector<double> reminders(std::string_view title) {
    std::vector<double> hours;
    auto* notifications = PlatformServices::DesktopNotifications();
    if (!notifications) return hours;
    for (const auto& s : notifications->pending())
      if (s.notification.title == title && s.channel_id == "channel_id")
        hours.push_back(double(s.notification.fire_time_us - PlatformServices::UtcNow()) / 3.6e9);
    return hours;
  }
  std::vector<std::string> designs(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& r : sink->of("game", "design"))
      if (auto id = r.text("event_id"); id && id->rfind(prefix, 0) == 0) out.push_back(*id);
    return out;
  }

  std::unique_ptr<menu_test::RecordedAnalytics> analytics_;
  std::shared_ptr<platform::analytics::MemorySink> sink;
  Kavlo::Models::UserModel guest;
};

}  // namespace shop_test
