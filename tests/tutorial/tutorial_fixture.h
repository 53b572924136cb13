/*
 * Gives each tutorial test a known start and the tools to drive and read the scene. SetUp replaces
 * process-wide state (session path and data, navigation stack, analytics, settings) before
 * anything loads, and TearDown clears most of it again. A test then calls Load, moves time on
 * through h_ or RunUntil, and checks the scene by node path or the analytics by what `sink`
 * collected.
 */
#pragma once
// The shipped "tutorial" scene on the harness as a first run reaches it: loaded through
// TutorialController::LoadTutorialScene and let in by the welcome flow's held activation, with
// a session file of the test's own, the analytics emulation recording into memory and a
// session-recording key in the settings.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/ClientScenes.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "backend/settings/ClientSettings.h"
#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "drawing/tutorial/TutorialController.h"
#include "engine/core/core.h"
#include "engine/testing/harness_fixture.h"
#include "engine/ui/text.h"
#include "platform/analytics/emulated_analytics.h"
#include "tests/support/held_room.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/PageAnimation.h"

namespace tutorial_test {

using Kavlo::Helpers::PlatformServices;
using Project::Common::Controllers::DataManager;
using Project::Tutorial::TutorialController;
using UiNavigationManager::NavigationManager;

// Holds the welcome flow's routine that lets the held scene in.
class Host : public engine::Component {};

// Much of what this sets is static and outlives a test, hence the resets on both sides.
// Table-driven tests also call TearDown and SetUp between their cases, so both have to work
// repeatedly within one test.
class TutorialFixture : public engine::testing::HarnessTest {
 protected:
  // Forty lower-case hexadecimal digits, a form with which the recording starts; the recording
  // test derives a key that is one digit short from it.
  static constexpr const char* kRecordingKey = "3f9a0c21b7d84e65a1c0f2e9d3b47a86c5e1f0d2";
  // Put into the session by SetUp and expected back as the recording's user id.
  static constexpr int kAccount = 4242;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = test_support::own_temp_dir("tutorial") / (std::string(info->test_suite_name()) + "." + info->name());
    // A session file left by an earlier run or an earlier case would otherwise be read as this
    // player's.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Set before Forget, because game data asked for after a Forget comes from this file again.
    Kavlo::Helpers::GameData::path = folder / "data.xml";
    DataManager::Forget();
    DataManager::gameData().user.id = kAccount;
    client::register_client_scenes(h_.scenes());
    NavigationManager::ClearStack();
    MorvaneEssentials::UiNavigationManager::PageAnimation::IsPlayingAnimation = false;
    test_support::ResetMatchContext();
    drawing::DrawingManager::isMobile = false;
    // The test shares the sink, since the analytics object itself is handed over below and can no
    // longer be asked.
    sink = std::make_shared<platform::analytics::MemorySink>();
    auto analytics = std::make_unique<platform::analytics::EmulatedAnalytics>(sink, PlatformServices::UtcNow);
    analytics->initialize();
    PlatformServices::UseAnalytics(std::move(analytics));
    UseRecordingKey(kRecordingKey);
  }
  void TearDown() override {
    PlatformServices::UseAnalytics(nullptr);
    Kavlo::Controllers::MessageController::ClearQueue();
    NavigationManager::ClearStack();
    Kavlo::Settings::ClientSettings::Install({});
    test_support::ResetMatchContext();
    DataManager::Forget();
  }

  // Installs default settings with only the key changed, replacing whatever was installed. Call it
  // before Load, as the recording starts while the scene does.
  static void UseRecordingKey(const std::string& key) {
    Kavlo::Settings::ClientSettings settings;
    settings.sessionRecordingKey = key;
    Kavlo::Settings::ClientSettings::Install(settings);
  }

  // The tutorial as the welcome flow opens it, its first pair on screen.
  TutorialController& Load() {
    UiNavigationManager::LoadSceneData load = TutorialController::LoadTutorialScene();
    auto& host = h_.scenes().persistent_scene().create_node("Welcome flow").add_component<Host>();
    host.start_routine(UiNavigationManager::ActivateWhenLoaded(load));
    // Allows up to 600 frames for the scene to come in, then throws, so later helpers never work
    // on a missing tutorial.
    for (int frame = 0; frame < 600 && !Tutorial(); ++frame) h_.step_frames();
    if (!Tutorial()) throw std::runtime_error("the tutorial scene did not come in");
    // This second counts in the tests' timings: 3.5 more seconds after Load means 4.5 in the
    // scene.
    h_.step_seconds(1);
    return *Tutorial();
  }
  // Looked up afresh on each call and null while no tutorial is loaded, so Persian() may be used
  // only after Load.
  TutorialController* Tutorial() { return h_.scenes().find_component<TutorialController>(); }

  const std::vector<std::string>& Persian() { return Tutorial()->drawingPredictor->PersianClasses(); }
  std::string Text(const std::string& path) { return h_.text("TutorialCanvas/" + path); }
  // True only if the node and all its parents are active, so a visible child of a hidden group
  // counts as hidden.
  bool Shown(const std::string& path) { return h_.node("TutorialCanvas/" + path).active_in_hierarchy(); }
  std::string Hint() { return Text("Hint/Text"); }

  // Gives one entry for each record, in the sink's order, with an empty string where the field is
  // missing, so that a list comparison also notices a record without it.
  std::vector<std::string> Of(std::string_view service, std::string_view kind, std::string_view field) {
    std::vector<std::string> out;
    for (const auto& r : sink->of(service, kind)) out.push_back(r.text(field).value_or(""));
    return out;
  }
  std::vector<std::string> Designs() { return Of("game", "design", "event_id"); }
  std::vector<std::string> Recordings() { return Of("recording", "event", "name"); }
  std::vector<std::string> Attributions() { return Of("attribution", "event", "token"); }

  // Frames with a little real time each, so the network's worker keeps up with the frames.
  bool RunUntil(const std::function<bool()>& done, const std::function<void()>& each = {},
                std::chrono::seconds limit = std::chrono::seconds(120)) {
    // The limit is real time, not game time. `done` is asked before the clock, so a condition met
    // by the last frame still succeeds, and one that already holds costs no frame. `each` runs
    // just before every frame.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (each) each();
      h_.step_frames();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }

  std::filesystem::path folder;
  std::shared_ptr<platform::analytics::MemorySink> sink;
};

}  // namespace tutorial_test
