/*
 * Puts an analytics emulation in place for the lifetime of one object. The constructor initializes
 * it on a memory sink before handing it to PlatformServices, and the destructor takes it out
 * again. The sink is shared, so a test can read it meanwhile.
 */
#pragma once
// The analytics emulation, recording into memory, in place for one test.
#include <memory>

#include "backend/helpers/PlatformServices.h"
#include "platform/analytics/analytics_event.h"
#include "platform/analytics/emulated_analytics.h"

namespace menu_test {

struct RecordedAnalytics {
  using PlatformServices = Kavlo::Helpers::PlatformServices;

  std::shared_ptr<platform::analytics::MemorySink> sink = std::make_shared<platform::analytics::MemorySink>();

  RecordedAnalytics() {
    auto analytics = std::make_unique<platform::analytics::EmulatedAnalytics>(sink, PlatformServices::UtcNow);
    analytics->initialize();
    PlatformServices::UseAnalytics(std::move(analytics));
  }
  ~RecordedAnalytics() { PlatformServices::UseAnalytics(nullptr); }
  // A copy would take the analytics out on its own destruction, while the first object is still in
  // use.
  RecordedAnalytics(const RecordedAnalytics&) = delete;
  RecordedAnalytics& operator=(const RecordedAnalytics&) = delete;
};

}  // namespace menu_test
