/*
 * Registers the app services' component types under the names given here, then lets the analytics
 * and message modules register their own, so that one call covers them all.
 */
#include "app/services/AppServiceComponents.h"

#include "app/services/DeveloperOptions.h"
#include "app/services/ExceptionLogger.h"
#include "app/services/NotificationController.h"
#include "backend/helpers/DesignEventHelper.h"
#include "ui/dialogs/MessageController.h"

void RegisterAppServiceComponents() {
  engine::register_component<NotificationController>("NotificationController");
  engine::register_component<ExceptionLogger>("ExceptionLogger");
  engine::register_component<DeveloperOptions>("DeveloperOptions");
  Kavlo::Helpers::RegisterAnalyticsComponents();
  Kavlo::Controllers::RegisterMessageComponents();
}
