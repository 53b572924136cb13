#pragma once
// The menu frame: switches between the four main pages (home stays below the others), opens the
// settings dialog, names the app store of this build, sends profile changes to the back end and
// reminds the player of a pen waiting for a recharge.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "ui/navigation/PageController.h"

namespace Project::Menu::Common {

enum class MenuPage { Home = 0, Rooms = 1, MatchMaking = 2, Shop = 3 };

class MenuController : public engine::Component {
 public:
  using PageController = MorvaneEssentials::UiNavigationManager::PageController;
  enum class Market { bazar = 0, myket = 1 };

  static constexpr const char* kSceneName = "menu";
  static constexpr const char* kPenRechargeDialog = "Common/PenRechargeAlertDialog";
  static constexpr const char* kChangeUserInfoFailed = "MenuController.UpdateUserInfo: ";

  // Filled when a menu starts, in the order Home, Rooms, MatchMaking, Shop.
  static std::map<MenuPage, PageController*> MenuPages;
  PageController* homePage = nullptr;
  PageController* roomsPage = nullptr;
  PageController* matchMakingPage = nullptr;
  PageController* shopPage = nullptr;
  engine::Node* settings = nullptr;
  // The store of this build: the "store_market" setting, read on every call, so the shop, its
  // store flavour, the store intents and the store links can never disagree.
  static Market market();
  // The game's page on the web site of that store (update alerts, invitations).
  static std::string StorePageUrl();
  // The page to open after the next menu load (the home page reads it and sets it back to Home).
  static inline MenuPage StartPage = MenuPage::Home;

  static void LoadMenuScene(MenuPage page);
  // The menu controller of the loaded scenes, looked up on every call; null outside the menu.
  static MenuController* Instance();
  // Shows `page`; every other open main page but home closes.
  static void ChangePage(MenuPage page);
  static void OpenSettings();
  static void CloseMatchMakingPage();
  // The main page the player sees: the open one over home, else home.
  static MenuPage ShownPage();

  // Sends the pairs of `info` (e.g. "insta_id", "age_range") as the profile's new values;
  // `success` runs once the back end took them. A failure is only logged.
  void UpdateUserInfo(const std::map<std::string, std::string>& info, std::function<void()> success);
  // Offers to recharge the pen that ran out in a match, when one waits.
  void CheckPenRecharge();

  void start() override;

  static void reflect(engine::Reflection<MenuController>& r);

 private:
  // For buttons bound in the scene.
  void OpenHome() { ChangePage(MenuPage::Home); }
  void OpenRooms() { ChangePage(MenuPage::Rooms); }
  void OpenMatchMaking() { ChangePage(MenuPage::MatchMaking); }
  void OpenShop() { ChangePage(MenuPage::Shop); }
  void OpenSettingsDialog() { OpenSettings(); }
};

}  // namespace Project::Menu::Common
