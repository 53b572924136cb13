#pragma once
#include <string>
#include <string_view>

#include "engine/core/core.h"

namespace Kavlo::Helpers {

// Put on a button's node: its click listener in the scene calls "ButtonDesignEvent", which
// sends "Click:" + the identifier the scene sets here.
class DesignEventHelper : public engine::Component {
 public:
  // The identifier the scene binds to this button's event.
  std::string designEventID;

  // Sends the design event "Click:" + `designEventID`.
  static void ButtonDesignEvent(std::string_view designEventID);
  void ButtonDesignEvent() { ButtonDesignEvent(designEventID); }

  static void reflect(engine::Reflection<DesignEventHelper>& r);
};

void RegisterAnalyticsComponents();

}  // namespace Kavlo::Helpers
