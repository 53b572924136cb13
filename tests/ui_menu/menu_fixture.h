#pragma once
// The real menu scene on the harness, with a session file of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/common/AppServices.h"
#include "app/services/AppServiceComponents.h"
#include "backend/helpers/InitializingStatus.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "engine/testing/harness_fixture.h"
#include "match/MatchComponents.h"
#include "menu/topbar/TopBarController.h"
#include "platform/adverts/emulated_advert_network.h"
#include "platform/notifications/desktop_notifications.h"
#include "tests/backend/test_folder.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs/MessageController.h"
#include "ui/menu/MenuComponents.h"
#include "ui/menu/MenuController.h"
#include "ui/navigation/NavigationComponents.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/PageAnimation.h"

namespace menu_test {

using MorvaneEssentials::UiNavigationManager::PageAnimation;
using Project::Common::Controllers::DataManager;
using Project::Menu::Common::MenuController;
using Project::Menu::Common::MenuPage;
using UiNavigationManager::NavigationManager;

// What loading the menu scene needs: its components known and an empty navigation stack.
inline void PrepareMenuScene() {
  UiNavigationManager::RegisterNavigationComponents();
  Project::Common::Scripts::RegisterAppServiceComponents();
  RegisterAppServiceComponents();  // the reminders the shop schedules
  Kavlo::Controllers::RegisterMessageComponents();
  Project::Menu::Common::RegisterMenuComponents();
  Kavlo::Controllers::RegisterTopBarComponents();
  // The match-making page carries the match's own component.
  Project::Game::Scripts::RegisterMatchComponents();
  NavigationManager::ClearStack();
  PageAnimation::IsPlayingAnimation = false;
  // The desktop's advert network with a fixed seed: the menu's banner (level 3 and up) comes
  // at the same moment in every run.
  platform::adverts::EmulationOptions adverts;
  adverts.seed = 17;
  Kavlo::Helpers::PlatformServices::UseAdverts(
      std::make_unique<platform::adverts::EmulatedAdvertNetwork>(Kavlo::Helpers::PlatformServices::SteadyNow, adverts));
  // The menu reschedules its reminder at every load: each test starts with none, in a file of
  // its process alone (tests run side by side).
  const auto reminders = test_support::own_temp_dir("menu-notifications") / "notifications.json";
  std::filesystem::remove(reminders);
  Kavlo::Helpers::PlatformServices::UseNotifications(std::make_unique<platform::notifications::DesktopNotifications>(
      reminders, Kavlo::Helpers::PlatformServices::UtcNow));
}

// Whether this run has loaded the game information. Once it has, the home page keeps the session
// a test set up on every menu load instead of fetching it again from the back end.
inline void MarkGameInformationLoaded(bool loaded = true) {
  using Kavlo::Helpers::InitializingStatus;
  Kavlo::Helpers::initializingStatus().Value(
      std::string(loaded ? InitializingStatus::Initialized : InitializingStatus::NotStarted));
}

class MenuTest : public engine::testing::HarnessTest {
 protected:
  static constexpr double kPageAnimation = 0.5;  // a little over the pages' 0.35 s

  void SetUp() override {
    Kavlo::Helpers::GameData::path = tramzo::testing::freshTestFolder() / "data.xml";
    DataManager::Forget();
    PrepareMenuScene();
  }
  void TearDown() override {
    NavigationManager::ClearStack();
    DataManager::Forget();
  }

  void load_menu() {
    h_.load_scene("menu");
    h_.step_seconds(kPageAnimation);
  }

  template <class T>
  T& component(const std::string& path) {
    T* c = h_.node(path).get_component<T>();
    if (!c) throw std::runtime_error("no such component at " + path);
    return *c;
  }
  bool shown(const std::string& path) { return h_.node(path).active_in_hierarchy(); }
  std::size_t depth() { return NavigationManager::NavigationItems.Count(); }
};

}  // namespace menu_test
