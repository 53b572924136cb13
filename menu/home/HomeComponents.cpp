/*
 * Ties four screen controllers to the text names that prefabs use for them; a name changed here no
 * longer matches a prefab that still holds the old one.
 */
#include "menu/home/HomeComponents.h"

#include "engine/core/component_type.h"
#include "menu/home/HomeController.h"
#include "menu/messages/ManagerMessagesController.h"
#include "menu/rules/ContactUsController.h"
#include "menu/rules/GameRuleController.h"

namespace Kavlo::Controllers {

void RegisterHomeComponents() {
  engine::register_component<HomeController>("HomeController");
  engine::register_component<ManagerMessagesController>("ManagerMessagesController");
  engine::register_component<GameRuleController>("GameRuleController");
  engine::register_component<ContactUsController>("ContactUsController");
}

}  // namespace Kavlo::Controllers
