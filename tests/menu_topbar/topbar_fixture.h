#pragma once
#include <algorithm>
// The real menu scene with its top bar, a signed-in guest on the real back end, and analytics
// kept in memory so a test reads what the services were told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/helpers/PlatformServices.h"
#include "menu/topbar/TopBarController.h"
#include "platform/analytics/analytics_event.h"
#include "platform/analytics/emulated_analytics.h"
#include "tests/backend_web/web_fixture.h"
#include "tests/ui_menu/menu_fixture.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/NavigationManager.h"

namespace topbar_test {

using Kavlo::Controllers::TopBarController;
using Kavlo::Helpers::PlatformServices;
using Project::Common::Controllers::DataManager;
using UiNavigationManager::NavigationManager;

inline const std::string kBar = "NavigationManager - main/TopBar/";
inline const std::string kResources = kBar + "ResourceBar/";

class TopBarTest : public web_test::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    menu_test::PrepareMenuScene();
    Kavlo::Controllers::MessageController::ClearQueue();
    auto analytics = std::make_unique<platform::analytics::EmulatedAnalytics>(sink, PlatformServices::UtcNow);
    analytics->initialize();
    PlatformServices::UseAnalytics(std::move(analytics));
    guest = sign_up();
    // The session stands as each test sets it: the menu of a run that has loaded the game
    // information already, so the home page does not fetch it again.
    menu_test::MarkGameInformationLoaded();
  }
  void TearDown() override {
    NavigationManager::ClearStack();
    Kavlo::Controllers::MessageController::ClearQueue();
    PlatformServices::UseAnalytics(nullptr);
    WebTest::TearDown();
  }

  // The session's player before the menu opens.
  void player(int level, int xp, int nextXp, int coin = 100, float score = 0) {
    auto& user = DataManager::gameData().user;
    user.level = level, user.xp = xp, user.next_xp = nextXp, user.coin = coin, user.score = score;
    DataManager::gameData().Save();
  }
  // The same player on the back end (what a match paid there).
  void server_player(int level, int xp) {
    servers().admin({"player", "--id", std::to_string(guest.id), "--level", std::to_string(level), "--xp",
                     std::to_string(xp)});
  }
  // The back end's room kinds, pens and avatar items taken into the session, as the home screen
  // does with the game information.
  void load_catalogue() {
    web_test::Outcome<InitialModel> initial;
    Kavlo::Api::ServerApi::GetInitialData(host, "1.0.0", initial.on_success(), initial.on_error());
    ASSERT_TRUE(run_until([&] { return initial.reported(); }));
    ASSERT_TRUE(initial.result) << initial.error;
    auto& game = DataManager::gameData();
    game.Rooms = initial.result->Rooms;
    game.pencils = initial.result->pencils;
    game.avatars = initial.result->avatars;
    game.Save();
  }
  void load_menu() {
    h_.load_scene("menu");
    h_.step_seconds(0.5);
  }
  // A level-1 player whose last 10 points fill the level the back end has already counted.
  void level_up_from_one() {
    player(1, 90, 100, 100);
    server_player(1, 100);
    load_menu();
    TopBarController::ChangeUserResources(0, 10);
    ASSERT_TRUE(run_until([&] { return user().level == 2; }));
    run_seconds(1.5);
  }
  TopBarController& bar() { return *TopBarController::Instance(); }
  engine::ui::UiParticleSystem& effect(const std::string& name) {
    return *h_.node(kBar + "Effects/" + name).get_component<engine::ui::UiParticleSystem>();
  }
  const Kavlo::Models::UserModel& user() { return DataManager::gameData().user; }
  std::vector<platform::analytics::AnalyticsRecord> told(const char* service, const char* kind) {
    return sink->of(service, kind);
  }
  // The attribution events of completed levels (the menu's adverts send their own as well).
  std::vector<platform::analytics::AnalyticsRecord> level_attribution() {
    std::vector<platform::analytics::AnalyticsRecord> level;
    const auto& tokens = Kavlo::Controllers::TopBarController::Instance()->completeLevelEventTokens;
    for (auto& r : told("attribution", "event")) {
      const auto token = r.text("token");
      if (token && std::find(tokens.begin(), tokens.end(), *token) != tokens.end()) level.push_back(r);
    }
    return level;
  }
  // The progressions of level-ups (the home page also starts "Level_1" for a level-1 player).
  std::vector<platform::analytics::AnalyticsRecord> level_ups() {
    std::vector<platform::analytics::AnalyticsRecord> ups;
    for (auto& r : told("game", "progression"))
      if (r.text("progression") != "Level_1") ups.push_back(r);
    return ups;
  }
  // Seconds of frames with the network answering between them.
  void run_seconds(double seconds) {
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      platform::net::IoPump::shared().run_for(std::chrono::milliseconds(2));
      h_.step_frames(1);
    }
  }

  std::shared_ptr<platform::analytics::MemorySink> sink = std::make_shared<platform::analytics::MemorySink>();
  Kavlo::Models::UserModel guest;
};

}  // namespace topbar_test
