#pragma once
// A harness with the app services of a fresh data folder: the session file, the notifications
// file and the preferences there, analytics into memory, and the desktop shell polling and
// drawing what the phone's system would show.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/services/AppServiceComponents.h"
#include "app/services/DesktopShell.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui_components.h"
#include "platform/analytics/emulated_analytics.h"
#include "tests/support/temp_dir.h"

namespace app_services_test {

inline constexpr std::int64_t kHour = 3600LL * 1'000'000;

class AppServicesTest : public ::testing::Test {
 protected:
  using PlatformServices = Kavlo::Helpers::PlatformServices;
  using DataManager = Project::Common::Controllers::DataManager;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = test_support::temp_dir() / "app_services" / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    engine::set_persistent_data_path(folder_);
    Kavlo::Helpers::GameData::path = folder_ / "data.xml";
    DataManager::Forget();
    engine::ui::register_ui_components();
    RegisterAppServiceComponents();
    auto analytics = std::make_unique<platform::analytics::EmulatedAnalytics>(sink_, PlatformServices::UtcNow);
    analytics->initialize();
    PlatformServices::UseAnalytics(std::move(analytics));
    new_run();
  }

  void TearDown() override {
    shell_.reset();
    PlatformServices::UseNotifications(nullptr);
    PlatformServices::UseAnalytics(nullptr);
    DataManager::Forget();
  }

  // What the next start of the app finds: the notifications and the session read from their files.
  void new_run() {
    shell_.reset();
    PlatformServices::UseNotifications(std::make_unique<platform::notifications::DesktopNotifications>(
        folder_ / "notifications.json", PlatformServices::UtcNow));
    DataManager::Forget();
    shell_ = std::make_unique<DesktopShell>(h.engine());
  }

  platform::notifications::DesktopNotifications& notifications() { return *PlatformServices::DesktopNotifications(); }

  std::vector<std::string> design_events() const {
    std::vector<std::string> names;
    for (const auto& r : sink_->of("game", "design")) names.push_back(*r.text("event_id"));
    return names;
  }

  engine::LogCapture log_;
  engine::testing::Harness h;
  std::filesystem::path folder_;
  std::shared_ptr<platform::analytics::MemorySink> sink_ = std::make_shared<platform::analytics::MemorySink>();
  std::unique_ptr<DesktopShell> shell_;
};

}  // namespace app_services_test
