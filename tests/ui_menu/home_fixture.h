#pragma once
// The real menu scene over the real back end: a guest signed up through the game's own call,
// set up further with the operator command, analytics and the phone's openers recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/helpers/InitializingStatus.h"
#include "backend/helpers/PlatformServices.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "menu/home/HomeController.h"
#include "platform/openers/desktop_openers.h"
#include "tests/backend_web/web_fixture.h"
#include "tests/ui_menu/menu_fixture.h"
#include "tests/ui_menu/recorded_analytics.h"
#include "ui/dialogs/MessageController.h"

namespace home_test {

using Kavlo::Controllers::HomeController;
using Kavlo::Controllers::MessageController;
using Kavlo::Helpers::InitializingStatus;
using Kavlo::Helpers::PlatformServices;
using Project::Common::Controllers::DataManager;
using Project::Menu::Common::MenuController;
using Project::Menu::Common::MenuPage;
using UiNavigationManager::NavigationManager;

inline const std::string kContent = "Menu/Pages/Home/Content/";
inline const std::string kDialogs = "NavigationManager - main/Dialogs";
inline const std::string kAlert = kDialogs + "/MessageDialog/MessageController/Dialog";

class HomeTest : public web_test::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    menu_test::PrepareMenuScene();
    MessageController::ClearQueue();
    MenuController::StartPage = MenuPage::Home;
    status().Value(std::string(InitializingStatus::NotStarted));
    statusListener_ = status().OnChanged.connect(
        [this](auto&, const std::string&, const std::string& value) { statuses.push_back(value); });
    auto openers = std::make_unique<platform::openers::DesktopOpeners>(std::nullopt);  // records, opens nothing
    opened = openers.get();
    PlatformServices::UseOpeners(std::move(openers));
    guest = sign_up();
    // The back end's newest version is the app's own unless a test says otherwise.
    servers().admin({"version", "--current", "1.0.0", "--minimum", "0.0.1"});
  }
  void TearDown() override {
    status().OnChanged.disconnect(statusListener_);
    NavigationManager::ClearStack();
    MessageController::ClearQueue();
    PlatformServices::UseOpeners(nullptr);
    status().Value(std::string(InitializingStatus::NotStarted));
    WebTest::TearDown();
  }

  static Kavlo::Helpers::Observable<std::string>& status() { return Kavlo::Helpers::initializingStatus(); }
  // The game information has loaded this many times.
  int loads() const { return static_cast<int>(std::count(statuses.begin(), statuses.end(), "initialized")); }

  // The player on the back end, by the operator command.
  void server_player(int level, int coins) {
    servers().admin({"player", "--id", std::to_string(guest.id), "--level", std::to_string(level), "--coins",
                     std::to_string(coins)});
  }
  // Opens the menu and waits for the game information (when `wait`).
  void load_menu(bool wait = true) {
    const int before = loads();
    h_.load_scene("menu");
    if (wait) ASSERT_TRUE(run_until([&] { return loads() > before; }));
    settle(40);  // and the page's own animation, during which the back key waits
  }
  HomeController& home() { return *HomeController::Instance(); }
  bool shown(const std::string& path) {
    engine::Node* node = engine::Engine::current()->scene_manager().find_node(path);
    return node && node->active_in_hierarchy();
  }
  // The open alerts titled `title`, the last opened last.
  std::vector<engine::Node*> alert_boxes(const std::string& title) {
    std::vector<engine::Node*> boxes;
    engine::Node* container = engine::Engine::current()->scene_manager().find_node(kDialogs);
    if (!container) return boxes;
    for (int i = 0; i < container->child_count(); ++i) {
      engine::Node* box = container->child(i).find("MessageController/Dialog");
      engine::Node* t = box ? box->find("Top/title") : nullptr;
      auto* label = t ? t->get_component<engine::ui::Text>() : nullptr;
      if (label && t->active_in_hierarchy() && label->text() == title) boxes.push_back(box);
    }
    return boxes;
  }
  int alerts(const std::string& title) { return static_cast<int>(alert_boxes(title).size()); }
  // The text of the last alert titled `title`, and a tap on one of its buttons.
  std::string alert_text(const std::string& title) {
    auto boxes = alert_boxes(title);
    if (boxes.empty()) throw std::runtime_error("no alert titled " + title);
    return boxes.back()->find("Content")->child(0).get_component<engine::ui::Text>()->text();
  }
  void tap_alert_button(const std::string& title, std::string_view button) {
    auto boxes = alert_boxes(title);
    if (boxes.empty()) throw std::runtime_error("no alert titled " + title);
    engine::Node* target = boxes.back()->find("Buttons/" + std::string(button));
    if (!target) throw std::runtime_error("no button " + std::string(button) + " on the alert " + title);
    const engine::render::RectF r = target->get_component<engine::ui::RectTransform>()->screen_bounds();
    h_.tap({r.x + r.w / 2, r.y + r.h / 2});
  }
  int requests(const std::string& method, const std::string& path) {
    int n = 0;
    for (const std::string& line : servers().request_log()) n += line.rfind(method + " " + path + " ", 0) == 0;
    return n;
  }
  // Sends the version check and waits for its answer to be handled.
  void check_version() {
    const int before = requests("GET", "/app/get_last_version/");
    home().CheckLastVersion();
    ASSERT_TRUE(run_until([&] { return requests("GET", "/app/get_last_version/") > before; }));
    settle(20);
  }
  void next_day() { h_.wall_clock().advance_seconds(24 * 3600); }
  std::vector<std::string> opened_addresses() const {
    std::vector<std::string> out;
    for (const auto& intent : opened->history()) out.push_back(intent.data);
    return out;
  }

  Kavlo::Models::UserModel guest;
  std::vector<std::string> statuses;
  platform::openers::DesktopOpeners* opened = nullptr;
  menu_test::RecordedAnalytics analytics;

 private:
  base::ListenerId statusListener_ = 0;
};

}  // namespace home_test
