#pragma once
// The real menu scene on the harness, with a session file of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/common/AppServices.h"
#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "engine/testing/harness_fixture.h"
#include "match/MatchComponents.h"
#include "menu/topbar/TopBarController.h"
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
  Kavlo::Controllers::RegisterMessageComponents();
  Project::Menu::Common::RegisterMenuComponents();
  Kavlo::Controllers::RegisterTopBarComponents();
  // The match-making page carries the match's own component.
  Project::Game::Scripts::RegisterMatchComponents();
  NavigationManager::ClearStack();
  PageAnimation::IsPlayingAnimation = false;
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
