#pragma once
// The real menu scene's avatar page and editor on the real back end: a guest account whose
// level and coins the operator command sets, the game information as the home screen takes it,
// and analytics kept in memory.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "backend/api/ServerApi.h"
#include "backend/helpers/RequestHost.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/paths.h"
#include "menu/avatars/AvatarComponents.h"
#include "menu/home/HomeController.h"
#include "platform/analytics/analytics_event.h"
#include "platform/net/io_pump.h"
#include "tests/backend_web/web_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/ui_menu/menu_fixture.h"
#include "tests/ui_menu/recorded_analytics.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/NavigationManager.h"

namespace avatars_test {

using Kavlo::Controllers::MessageController;
using Project::Common::Controllers::DataManager;
using UiNavigationManager::NavigationManager;

inline const std::string kDialogs = "NavigationManager - main/Dialogs";
inline const std::string kPage = "MenuDialogs/Avatars";
inline const std::string kEditor = "Menu/Pages/AvatarEditor";

class AvatarsTest : public web_test::WebTest {
 protected:
  void SetUp() override {
    engine::set_persistent_data_path(test_support::own_temp_dir("menu-avatars-data"));
    WebTest::SetUp();
    menu_test::PrepareMenuScene();
    Kavlo::Controllers::RegisterAvatarComponents();
    MessageController::ClearQueue();
    analytics_ = std::make_unique<menu_test::RecordedAnalytics>();
    guest = sign_up();
  }
  void TearDown() override {
    NavigationManager::ClearStack();
    MessageController::ClearQueue();
    analytics_.reset();
    menu_test::MarkGameInformationLoaded(false);
    WebTest::TearDown();
  }

  // Sets the player's level and coins on the back end and takes the game information as the
  // home screen does; the menu then keeps this session.
  void player(int level, int coins) {
    servers().admin({"player", "--id", std::to_string(guest.id), "--level", std::to_string(level), "--coins",
                     std::to_string(coins)});
    web_test::Outcome<InitialModel> info;
    Kavlo::Api::ServerApi::GetInitialData(host, "1.0.0", info.on_success(), info.on_error());
    ASSERT_TRUE(run_until([&] { return info.reported(); }));
    ASSERT_EQ(info.successes, 1) << info.error;
    auto& data = DataManager::gameData();
    const auto token = data.user.token;
    if (info.result->user) data.user = *info.result->user;
    data.user.token = token;
    Kavlo::Controllers::HomeController::TakeGameInformation(*info.result);
    data.Save();
    menu_test::MarkGameInformationLoaded();
  }
  void load_menu() {
    if (!engine::Engine::current()->scene_manager().find_node("Menu")) {
      h_.load_scene("menu");
      run_seconds(0.5);
    }
  }
  void open_avatar_page() {
    load_menu();
    h_.tap("Menu/Pages/Home/Content/PlayerCard/ChangeAvatar");
    run_seconds(1);
  }
  void open_editor() {
    open_avatar_page();
    h_.tap(kPage + "/Frame/Stage/Editor");
    run_seconds(1);
  }
  void run_seconds(double seconds) {
    for (int i = 0, frames = static_cast<int>(seconds * 60); i < frames; ++i) {
      platform::net::IoPump::shared().run_for(std::chrono::milliseconds(2));
      h_.step_frames(1);
    }
  }
  bool shown(const std::string& path) {
    engine::Node* node = engine::Engine::current()->scene_manager().find_node(path);
    return node && node->active_in_hierarchy();
  }
  std::string toast() { return shown("Toast") ? h_.text("Toast/Panel/Text") : std::string(); }
  // The player's coins as the back end keeps them.
  int server_coins() { return server_user().coin; }
  Kavlo::Models::UserModel server_user() {
    // The test's own host went with the scene the menu replaced.
    engine::Component* asker = Kavlo::Helpers::PersistentRequestHost();
    web_test::Outcome<Kavlo::Models::UserModel> me;
    Kavlo::Api::ServerApi::GetUserRank(asker ? asker : host, me.on_success(), me.on_error());
    EXPECT_TRUE(run_until([&] { return me.reported(); }));
    return me.result.value_or(Kavlo::Models::UserModel{});
  }
  std::vector<std::string> design_events() {
    std::vector<std::string> out;
    for (const auto& r : analytics_->sink->of("game", "design")) out.push_back(r.text("event_id").value_or(""));
    return out;
  }

  Kavlo::Models::UserModel guest;
  std::unique_ptr<menu_test::RecordedAnalytics> analytics_;
};

}  // namespace avatars_test
