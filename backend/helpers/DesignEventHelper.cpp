/*
 * Turns taps on a button into "Click:" design events: start() connects to the button on the same
 * node, and the tap handler passes the scene's identifier to AnalyticsHelper.
 */
#include "backend/helpers/DesignEventHelper.h"

#include "backend/helpers/AnalyticsHelper.h"
#include "engine/ui/widgets.h"

namespace Kavlo::Helpers {

void DesignEventHelper::ButtonDesignEvent(std::string_view designEventID) {
  AnalyticsHelper::DesignEvent("Click:" + std::string(designEventID));
}

void DesignEventHelper::start() {
  if (auto* button = node().get_component<engine::ui::Button>()) {
    // A weak handle, so a tap after this component is gone does nothing.
    button->on_click.connect([self = engine::Weak<DesignEventHelper>(this)] {
      if (auto* helper = self.get()) helper->ButtonDesignEvent();
    });
  }
}

void DesignEventHelper::reflect(engine::Reflection<DesignEventHelper>& r) {
  // The cast picks the overload without arguments.
  r.field("designEventID", &DesignEventHelper::designEventID)
      .method("ButtonDesignEvent", static_cast<void (DesignEventHelper::*)()>(&DesignEventHelper::ButtonDesignEvent));
}

void RegisterAnalyticsComponents() { engine::register_component<DesignEventHelper>("DesignEventHelper"); }

}  // namespace Kavlo::Helpers
