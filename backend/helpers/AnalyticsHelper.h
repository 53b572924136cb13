#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Kavlo::Helpers {

// What the game tells its analytics: behaviour events to its own back end, design events to
// game analytics.
struct AnalyticsHelper {
  // Records a behaviour event at the back end ("/app/submit_user_behavior/") with the player's
  // coins, from a host that outlives the screens. A failure is dropped without a word; success
  // is logged.
  static void SendUserBehavior(const std::string& eventMain, const std::optional<std::string>& eventDetail);

  // A game-analytics design event. A name off the naming rule (DesignEventName) is sent all the
  // same and logged as a warning, so the mistake shows in development.
  static void DesignEvent(std::string_view name);
  static void DesignEvent(std::string_view name, double value);
};

}  // namespace Kavlo::Helpers
