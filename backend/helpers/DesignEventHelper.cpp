#include "backend/helpers/DesignEventHelper.h"

#include "backend/helpers/AnalyticsHelper.h"

namespace Kavlo::Helpers {

void DesignEventHelper::ButtonDesignEvent(std::string_view designEventID) {
  AnalyticsHelper::DesignEvent("Click:" + std::string(designEventID));
}

void DesignEventHelper::reflect(engine::Reflection<DesignEventHelper>& r) {
  r.field("designEventID", &DesignEventHelper::designEventID)
      .method("ButtonDesignEvent", static_cast<void (DesignEventHelper::*)()>(&DesignEventHelper::ButtonDesignEvent));
}

void RegisterAnalyticsComponents() { engine::register_component<DesignEventHelper>("DesignEventHelper"); }

}  // namespace Kavlo::Helpers
