/*
 * Keeps one static table of the main pages, which start() refills from the component's fields, and
 * drives page changes through it. ChangePage loads and unloads entries, while ShownPage works out
 * the visible page from node and navigation state instead of a stored value. The pen reminder also
 * ends in ChangePage, so its way to the shop is the same as a tab's.
 */
#include "ui/menu/MenuController.h"

#include "backend/api/ServerApi.h"
#include "backend/settings/ClientSettings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/prefab.h"
#include "engine/ui/widgets.h"
#include "menu/shop/ShopController.h"
#include "ui/navigation/NavigationManager.h"

namespace Project::Menu::Common {

using UiNavigationManager::NavigationItem;
using UiNavigationManager::NavigationManager;

std::map<MenuPage, MenuController::PageController*> MenuController::MenuPages;

namespace {
// The dialog on a node (a MessageController, or any stack entry that opens as one).
NavigationItem* DialogOn(engine::Node& node) {
  if (auto* item = node.get_component<NavigationItem>()) return item;
  return node.get_component_in_children<NavigationItem>(true);
}
}  // namespace

void MenuController::start() {
  // The table is static and outlives a scene, so pointers from an earlier menu are dropped first.
  // A field left unset is stored as null, which is why the readers test each entry.
  MenuPages.clear();
  MenuPages[MenuPage::Home] = homePage;
  MenuPages[MenuPage::Rooms] = roomsPage;
  MenuPages[MenuPage::MatchMaking] = matchMakingPage;
  MenuPages[MenuPage::Shop] = shopPage;
  // The banner is the home page's to ask for: one request per menu start.
}

void MenuController::LoadMenuScene(MenuPage page) {
  // Set before the load, so that the new scene's home page finds it.
  StartPage = page;
  NavigationManager::LoadScene(kSceneName, engine::LoadMode::Single, {}, false);
}

MenuController::Market MenuController::market() {
  // The settings refuse any other name when they are read.
  return Kavlo::Settings::ClientSettings::Current().storeMarket == "myket" ? Market::myket : Market::bazar;
}

std::string MenuController::StorePageUrl() {
  const auto& settings = Kavlo::Settings::ClientSettings::Current();
  return market() == Market::myket ? settings.myketPageUrl : settings.bazaarPageUrl;
}

MenuController* MenuController::Instance() {
  engine::Engine* engine = engine::Engine::current();
  return engine ? engine->scene_manager().find_component<MenuController>() : nullptr;
}

// Visits the pages in key order: going from Shop to Rooms loads Rooms before Shop unloads, while
// Rooms to Shop unloads Rooms first. A page whose node is already active is not loaded again.
// Asking for Home closes the others and loads home only if its node is inactive.
void MenuController::ChangePage(MenuPage page) {
  for (const auto& [key, controller] : MenuPages) {
    if (!controller) continue;
    const bool open = controller->node().active_self();
    if (key == page) {
      if (!open) controller->Load();
    } else if (key != MenuPage::Home && open) {
      controller->Unload();
    }
  }
}

// An active node is not enough: the page must also be among the navigation items. With an empty
// table the answer is Home.
MenuPage MenuController::ShownPage() {
  for (const auto& [key, controller] : MenuPages)
    if (key != MenuPage::Home && controller && controller->node().active_self() &&
        NavigationManager::NavigationItems.Contains(*controller))
      return key;
  return MenuPage::Home;
}

void MenuController::OpenSettings() {
  MenuController* menu = Instance();
  if (!menu || !menu->settings) {
    engine::Log::warning("MenuController.OpenSettings: no menu with a settings dialog is loaded");
    return;
  }
  if (NavigationItem* dialog = DialogOn(*menu->settings)) dialog->Load();
}

void MenuController::CloseMatchMakingPage() {
  // Unlike operator[], find adds no null entry when the table has not been filled.
  auto it = MenuPages.find(MenuPage::MatchMaking);
  if (it != MenuPages.end() && it->second) it->second->Unload();
}

// The callbacks hold no pointer to this controller, and `success` may be empty.
void MenuController::UpdateUserInfo(const std::map<std::string, std::string>& info, std::function<void()> success) {
  Kavlo::Controllers::WebForm form;
  for (const auto& [key, value] : info) form.AddField(key, value);
  Kavlo::Api::ServerApi::ChangeUserInfo(
      this, std::move(form),
      [success = std::move(success)](std::int64_t, Kavlo::Models::KavloModel) {
        if (success) success();
      },
      [](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel>) {
        engine::Log::warning(std::string(kChangeUserInfoFailed) + std::to_string(code) + " " + error);
      });
}

void MenuController::CheckPenRecharge() {
  // -1 means that no pen waits. The index is only read here, so a later call makes the offer again
  // while it stays set.
  if (Kavlo::Controllers::ShopController::chargePenIndex == -1) return;
  engine::Node* container = NavigationManager::DialogsContainer();
  if (!container) {
    engine::Log::warning("MenuController.CheckPenRecharge: no dialogs container");
    return;
  }
  engine::Node& copy = engine::instantiate_prefab(kPenRechargeDialog, container);
  NavigationItem* dialog = DialogOn(copy);
  // The recharge button: the third child of the second child of the root's second child.
  engine::ui::Button* recharge = nullptr;
  // Each level's child count is tested before it is indexed, so a prefab with another layout
  // leaves the button null and ends in the error below.
  if (copy.child_count() > 1 && copy.child(1).child_count() > 1 && copy.child(1).child(1).child_count() > 2)
    recharge = copy.child(1).child(1).child(2).get_component<engine::ui::Button>();
  if (!dialog || !recharge) {
    // The copy was created under the dialogs container, so it is removed before the throw.
    copy.destroy();
    throw engine::PrefabError(std::string(kPenRechargeDialog) + ": needs its dialog and the recharge button in place");
  }
  // Weak, because a click may find the dialog gone; the handler then only changes the page.
  engine::Weak<NavigationItem> opened(dialog);
  recharge->on_click.connect([opened] {
    // Closed first, so that the shop page goes on top of the stack.
    if (NavigationItem* d = opened.get()) d->Unload();
    ChangePage(MenuPage::Shop);
  });
  dialog->Load();
}

void MenuController::reflect(engine::Reflection<MenuController>& r) {
  // The name "OpenSettings" binds to the member wrapper OpenSettingsDialog, as OpenSettings itself
  // is static.
  r.field("homePage", &MenuController::homePage)
      .field("roomsPage", &MenuController::roomsPage)
      .field("matchMakingPage", &MenuController::matchMakingPage)
      .field("shopPage", &MenuController::shopPage)
      .field("settings", &MenuController::settings)
      .method("OpenHome", &MenuController::OpenHome)
      .method("OpenRooms", &MenuController::OpenRooms)
      .method("OpenMatchMaking", &MenuController::OpenMatchMaking)
      .method("OpenShop", &MenuController::OpenShop)
      .method("OpenSettings", &MenuController::OpenSettingsDialog)
      .method("CheckPenRecharge", &MenuController::CheckPenRecharge);
}

}  // namespace Project::Menu::Common
