/*
 * Registers the general UI components and then the navigation ones, each under the string name
 * that prefab data uses for it.
 */
#include "ui/navigation/NavigationComponents.h"

#include "engine/ui/ui_components.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/PageAnimation.h"
#include "ui/navigation/PageController.h"
#include "ui/navigation/RoutineExecutor.h"

namespace UiNavigationManager {

// Has to run before a prefab using these names is instantiated, such as the template
// LoadingController::Live falls back on. Changing a name here means changing it in the prefabs
// too.
void RegisterNavigationComponents() {
  engine::ui::register_ui_components();
  engine::register_component<NavigationItem>("NavigationItem");
  engine::register_component<NavigationManager>("NavigationManager");
  engine::register_component<MorvaneEssentials::UiNavigationManager::PageController>("PageController");
  engine::register_component<MorvaneEssentials::UiNavigationManager::PageAnimation>("PageAnimation");
  engine::register_component<MorvaneEssentials::LoadingController>("LoadingController");
  engine::register_component<Project::Common::Scripts::RoutineExecutor>("RoutineExecutor");
}

}  // namespace UiNavigationManager
