#pragma once
// What game code hands to the analytics services of the phone: game analytics (events,
// custom dimensions, timers, remote configuration), attribution, revenue analytics and session
// recording. The real services are vendor packages on the phone; the emulation beside this file
// writes what they would be told to a sink (a JSON-lines file per run, or memory for tests).

#include <cstdint>
#include <string>
#include <string_view>

#include "base/signal.h"

namespace platform::analytics {

enum class FlowType { Source, Sink };
enum class AdAction { Loaded, FailedShow, Show, RewardReceived, Clicked };
enum class AdType { RewardedVideo, Banner };
enum class ErrorSeverity { Debug, Info, Warning, Error, Critical };

struct ResourceEvent {
  FlowType flow = FlowType::Source;
  std::string currency;  // "Coin"
  double amount = 0;
  std::string item_type;
  std::string item_id;
};

struct AdEvent {
  AdAction action = AdAction::Loaded;
  AdType type = AdType::RewardedVideo;
  std::string network;
  std::string placement;
  std::int64_t duration_ms = -1;  // how long a video was watched; -1 when not measured
};

struct BusinessEvent {
  std::string currency;  // "IRR"
  std::int64_t amount = 0;
  std::string item_type;  // "IAP"
  std::string item_id;
  std::string cart_type;  // "Shop"
};

// What a purchase's attribution event carries besides its token.
struct AttributionRevenue {
  double revenue = 0;
  std::string currency;  // "USD"
  std::string transaction_id;
};

struct RevenueEvent {
  std::string name;
  double price = 0;
  std::string currency;
  std::string purchase_token;
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;

  // --- game analytics ---
  // Starts the service; the remote configuration arrives after it (remote_configs_updated).
  virtual void initialize() = 0;
  virtual void design_event(std::string_view event_id) = 0;
  virtual void design_event(std::string_view event_id, double value) = 0;
  virtual void progression_start(std::string_view progression) = 0;
  virtual void resource_event(const ResourceEvent& event) = 0;
  virtual void ad_event(const AdEvent& event) = 0;
  virtual void business_event(const BusinessEvent& event) = 0;
  virtual void error_event(ErrorSeverity severity, std::string_view message) = 0;
  // Slots 1 to 3; a value stays on every later event of the run.
  virtual void set_custom_dimension(int slot, std::string_view value) = 0;

  // Named timers; stop gives the milliseconds the timer ran (pauses excluded), or -1 for a
  // timer that was never started.
  virtual void start_timer(std::string_view name) = 0;
  virtual void pause_timer(std::string_view name) = 0;
  virtual void resume_timer(std::string_view name) = 0;
  virtual std::int64_t stop_timer(std::string_view name) = 0;

  // Remote configuration: raised on the main thread once values have arrived.
  base::Signal<> remote_configs_updated;
  virtual bool remote_configs_ready() const = 0;
  virtual std::string remote_config_value(std::string_view key, std::string_view fallback) const = 0;

  // --- attribution: one event per tracked moment, named by a 6-character token ---
  virtual void attribution_event(std::string_view token) = 0;
  virtual void attribution_event(std::string_view token, const AttributionRevenue& revenue) = 0;

  // --- revenue analytics ---
  virtual void revenue_event(const RevenueEvent& event) = 0;

  // --- session recording ---
  virtual void start_session_recording(std::string_view api_key) = 0;
  virtual void set_recording_user(std::string_view user_id) = 0;
  virtual void recording_event(std::string_view name) = 0;
};

}  // namespace platform::analytics
