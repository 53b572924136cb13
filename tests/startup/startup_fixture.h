#pragma once
// The client's first seconds on the harness against the real back end: the shipped splash and
// welcome scenes, a session file of the test's own, the analytics services recording into
// memory, the network polled every frame and frames paced at 60 a second of real time.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/ClientScenes.h"
#include "app/NetworkFrames.h"
#include "backend/controllers/DeveloperMode.h"
#include "backend/controllers/WebServiceController.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "backend/settings/ClientSettings.h"
#include "engine/core/core.h"
#include "engine/testing/harness_fixture.h"
#include "platform/analytics/emulated_analytics.h"
#include "platform/net/io_pump.h"
#include "tests/support/paced_frames.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_servers.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationManager.h"

namespace startup_test {

using namespace std::chrono_literals;
using Kavlo::Helpers::GameData;
using Kavlo::Helpers::PlatformServices;
using Project::Common::Controllers::DataManager;

class StartupFixture : public engine::testing::HarnessTest {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = test_support::own_temp_dir("startup") / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    GameData::path = folder_ / "data.xml";
    DataManager::Forget();
    Kavlo::Controllers::DeveloperMode::SetSource({});
    Kavlo::Controllers::web_detail::ForgetAddressState();
    UiNavigationManager::NavigationManager::ClearStack();
    UseRemoteValues({});
    client::register_client_scenes(h_.scenes());
    network_ = std::make_unique<client::NetworkFrames>(h_.engine());
  }
  void TearDown() override {
    network_.reset();
    UiNavigationManager::NavigationManager::ClearStack();
    Kavlo::Controllers::MessageController::ClearQueue();
    Kavlo::Controllers::DeveloperMode::SetSource({});
    PlatformServices::UseAnalytics(nullptr);
    Kavlo::Settings::ClientSettings::Install({});
    DataManager::Forget();
  }

  // The game analytics service as the phone's would be, with these remote values.
  void UseRemoteValues(platform::analytics::RemoteValues values) {
    sink_ = std::make_shared<platform::analytics::MemorySink>();
    PlatformServices::UseAnalytics(
        std::make_unique<platform::analytics::EmulatedAnalytics>(sink_, PlatformServices::UtcNow, std::move(values)));
  }
  // The client's settings pointing at `servers` (or at a closed port with none).
  static void UseBackEnd(const std::string& url) {
    Kavlo::Settings::ClientSettings settings;
    settings.backendUrl = url;
    settings.makerSiteUrl = url;
    Kavlo::Settings::ClientSettings::Install(settings);
  }
  // A session file as an earlier run left it.
  static void SaveSession(const std::string& token, bool tutorialIsCompleted) {
    auto& data = DataManager::gameData();
    data.user.token = token;
    data.localData.tutorialIsCompleted = tutorialIsCompleted;
    data.Save();
    DataManager::Forget();
  }
  // The session file as it is on disk now.
  static GameData SessionOnDisk() {
    DataManager::Forget();
    GameData data = DataManager::gameData();
    DataManager::Forget();
    return data;
  }

  void Frame() { paced_.Frame(); }
  bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
    return paced_.RunUntil(done, limit);
  }
  void Frames(int count) { paced_.Frames(count); }
  std::string ActiveScene() { return h_.scenes().active_scene_name(); }
  // The design events sent so far, in order.
  std::vector<std::string> DesignEvents() const {
    std::vector<std::string> names;
    for (const auto& record : sink_->of("game", "design")) names.push_back(record.text("event_id").value_or(""));
    return names;
  }
  std::vector<std::string> AttributionTokens() const {
    std::vector<std::string> tokens;
    for (const auto& record : sink_->of("attribution", "event")) tokens.push_back(record.text("token").value_or(""));
    return tokens;
  }

  std::filesystem::path folder_;
  std::shared_ptr<platform::analytics::MemorySink> sink_;
  std::unique_ptr<client::NetworkFrames> network_;
  test_support::PacedFrames paced_{h_};
};

}  // namespace startup_test
