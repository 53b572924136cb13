#pragma once
// The account forms in the real menu scene, talking to the real back end: the suite's own
// servers (each suite makes fewer guests than the back end allows one address per day), a
// fresh guest signed up per test, the profile page open.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/input_field.h"
#include "tests/backend_web/web_fixture.h"
#include "tests/ui_menu/menu_fixture.h"
#include "tests/ui_menu/recorded_analytics.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/PageController.h"

namespace accounts_test {

using Project::Common::Controllers::DataManager;
using UiNavigationManager::NavigationManager;

inline const std::string kPage = "Menu/Profile";
inline const std::string kRows = "Menu/Profile/List/Content/";
inline const std::string kDialogs = "MenuDialogs/";

class AccountForms : public web_test::WebTest {
 protected:
  // Many tests log in, send codes and recover passwords; the per-minute guard would stop them.
  static void SetUpTestSuite() { StartServers({.env = {{"TRAMZO_SENSITIVE_RATE", "100000"}}}); }

  void SetUp() override {
    WebTest::SetUp();
    menu_test::PrepareMenuScene();
    // The profile is opened from a menu that has loaded the game information already: the home
    // page keeps the session each test sets up, and its start-up sends nothing and hides no
    // loading overlay while a form waits for its answer.
    menu_test::MarkGameInformationLoaded();
  }
  void TearDown() override {
    NavigationManager::ClearStack();
    menu_test::MarkGameInformationLoaded(false);
    WebTest::TearDown();
  }

  // A guest signed up as the game does, with its record in the session.
  Kavlo::Models::UserModel guest() {
    Kavlo::Models::UserModel user = sign_up();
    user.token = DataManager::gameData().user.token;
    DataManager::gameData().user = user;
    DataManager::gameData().Save();
    return user;
  }

  void open_profile() {
    h_.load_scene("menu");
    // The suite's own requests need a host that lives in the loaded scene.
    host = &h_.scene().create_node("host").add_component<web_test::Host>();
    h_.step_seconds(0.5);
    h_.node(kPage).get_component<MorvaneEssentials::UiNavigationManager::PageController>()->Load();
    h_.step_seconds(0.6);
  }
  // Taps a row of the profile page (which opens its dialog) and lets the dialog pop in.
  void open(const std::string& row) {
    h_.tap(kRows + row);
    h_.step_seconds(0.6);
  }
  void fill(const std::string& input, const std::string& text) {
    h_.tap(input);
    h_.type(text);
  }
  // Empties the input, then types `text` into it.
  void retype(const std::string& input, const std::string& text) {
    h_.node(input).get_component<engine::ui::InputField>()->set_text("");
    fill(input, text);
  }
  // Taps a button that sends a request and waits for its answer.
  void send(const std::string& button) {
    h_.tap(button);
    ASSERT_TRUE(run_until([] { return !MorvaneEssentials::LoadingController::IsShowing(); }));
    settle(3);
  }
  bool shown(const std::string& path) { return h_.node(path).active_in_hierarchy(); }
  bool exists(const std::string& path) {
    try {
      return !h_.node(path).is_destroying();
    } catch (const std::exception&) {
      return false;
    }
  }
  bool open_dialog(const std::string& name) {
    auto* dialog = h_.node(kDialogs + name).get_component<Kavlo::Controllers::MessageController>();
    return dialog && dialog->IsOpen();
  }
  std::size_t depth() { return NavigationManager::NavigationItems.Count(); }

  // The newest code the back end sent to `address`, read from the operator's outbox.
  std::string code_sent_to(const std::string& address) {
    const std::string out = servers().admin({"outbox", "--address", address, "--limit", "1"});
    std::smatch found;
    if (!std::regex_search(out, found, std::regex("(\\d{6})\\s*$"))) throw std::runtime_error("no code in: " + out);
    return found[1];
  }
  // Gives the session's player `coins` on the back end and in the session.
  void set_coins(int coins) {
    auto& user = DataManager::gameData().user;
    servers().admin({"player", "--username", user.username.value_or(""), "--coins", std::to_string(coins)});
    user.coin = coins;
  }
  int design_events(std::string_view name) {
    int n = 0;
    for (const auto& record : analytics.sink->of("game", "design")) n += record.text("event_id") == name;
    return n;
  }

  menu_test::RecordedAnalytics analytics;
  engine::LogCapture log{false};
};

}  // namespace accounts_test
