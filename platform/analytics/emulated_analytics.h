#pragma once
// The desktop's analytics services: every call becomes one record in a sink, checked as the
// phone's services check it (a call they would drop becomes a "rejected" record saying why).
// Remote configuration values are the ones given; they arrive at initialize().

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/analytics/analytics_event.h"
#include "platform/analytics/analytics_service.h"

namespace platform::analytics {

using RemoteValues = std::map<std::string, std::string, std::less<>>;

// Reads remote configuration values from a JSON object of texts and numbers; a missing file
// gives none. Raises std::runtime_error naming the file when it is not such an object.
RemoteValues read_remote_values(const std::filesystem::path& file);

class EmulatedAnalytics final : public AnalyticsService {
 public:
  using UtcNow = std::function<std::int64_t()>;  // microseconds since the Unix epoch

  EmulatedAnalytics(std::shared_ptr<AnalyticsSink> sink, UtcNow utc_now, RemoteValues remote_values = {});

  void initialize() override;
  void design_event(std::string_view event_id) override;
  void design_event(std::string_view event_id, double value) override;
  void progression_start(std::string_view progression) override;
  void resource_event(const ResourceEvent& event) override;
  void ad_event(const AdEvent& event) override;
  void business_event(const BusinessEvent& event) override;
  void error_event(ErrorSeverity severity, std::string_view message) override;
  void set_custom_dimension(int slot, std::string_view value) override;

  void start_timer(std::string_view name) override;
  void pause_timer(std::string_view name) override;
  void resume_timer(std::string_view name) override;
  std::int64_t stop_timer(std::string_view name) override;

  bool remote_configs_ready() const override { return initialized_; }
  std::string remote_config_value(std::string_view key, std::string_view fallback) const override;

  void attribution_event(std::string_view token) override;
  void attribution_event(std::string_view token, const AttributionRevenue& revenue) override;
  void revenue_event(const RevenueEvent& event) override;

  void start_session_recording(std::string_view api_key) override;
  void set_recording_user(std::string_view user_id) override;
  void recording_event(std::string_view name) override;

  static constexpr int kCustomDimensions = 3;
  static constexpr std::size_t kLongestEventPart = 64;
  static constexpr int kMostEventParts = 5;
  static constexpr std::size_t kAttributionTokenLength = 6;

 private:
  struct Timer {
    std::int64_t started_us = 0;
    std::int64_t ran_us = 0;
    bool paused = false;
  };

  AnalyticsRecord record(std::string service, std::string kind) const;
  void design(std::string_view event_id, std::optional<double> value);
  void game_event(AnalyticsRecord record);
  void reject(std::string service, std::string_view what, std::string reason);
  bool check_started(std::string_view what);

  std::shared_ptr<AnalyticsSink> sink_;
  UtcNow utc_now_;
  RemoteValues remote_values_;
  bool initialized_ = false;
  bool recording_ = false;
  std::array<std::optional<std::string>, kCustomDimensions> dimensions_;
  std::map<std::string, Timer, std::less<>> timers_;
};

}  // namespace platform::analytics
