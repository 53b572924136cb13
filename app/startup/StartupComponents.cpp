/*
 * Binds three startup component types to the name strings prefabs use, so it has to run before a
 * prefab naming them is built.
 */
#include "app/startup/StartupComponents.h"

#include "app/startup/LogoSplashController.h"
#include "app/startup/RuntimeStatus.h"
#include "app/startup/WelcomeController.h"

namespace Project::Common::Scripts {

void RegisterStartupComponents() {
  engine::register_component<LogoSplashController>("LogoSplashController");
  engine::register_component<WelcomeController>("WelcomeController");
  engine::register_component<RuntimeStatus>("RuntimeStatus");
}

}  // namespace Project::Common::Scripts
