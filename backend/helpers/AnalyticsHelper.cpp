#include "backend/helpers/AnalyticsHelper.h"

#include "backend/helpers/DesignEventName.h"
#include "backend/helpers/PlatformServices.h"
#include "engine/core/log.h"

namespace Kavlo::Helpers {

namespace {

void check_name(std::string_view name) {
  if (!DesignEventName::IsValid(name)) {
    engine::Log::warning("design event \"" + std::string(name) + "\" breaks the naming rule");
  }
}

}  // namespace

void AnalyticsHelper::DesignEvent(std::string_view name) {
  check_name(name);
  PlatformServices::Analytics().design_event(name);
}

void AnalyticsHelper::DesignEvent(std::string_view name, double value) {
  check_name(name);
  PlatformServices::Analytics().design_event(name, value);
}

}  // namespace Kavlo::Helpers
