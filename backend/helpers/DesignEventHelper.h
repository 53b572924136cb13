#pragma once
#include <string>
#include <string_view>

#include "engine/core/core.h"

namespace Kavlo::Helpers {

// Put on a button's node: each tap of that button sends "Click:" + the identifier the scene
// sets here. Scene events may also call "ButtonDesignEvent".
class DesignEventHelper : public engine::Component {
 public:
  // The identifier the scene binds to this button's event.
  std::string designEventID;

  // Sends the design event "Click:" + `designEventID`.
  static void ButtonDesignEvent(std::string_view designEventID);
  void ButtonDesignEvent() { ButtonDesignEvent(designEventID); }

  void start() override;

  static void reflect(engine::Reflection<DesignEventHelper>& r);
};

void RegisterAnalyticsComponents();

}  // namespace Kavlo::Helpers
