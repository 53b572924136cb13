/*
 * Registers the profile components under the text names by which prefabs refer to them. Each
 * string equals its class name, and changing one breaks the prefabs that use it.
 */
#include "menu/profiles/ProfileComponents.h"

#include "engine/core/component_type.h"
#include "menu/profiles/PersonalPageController.h"
#include "menu/profiles/ProfileController.h"
#include "menu/profiles/UsersSearchingController.h"

namespace Kavlo::Controllers {

void RegisterProfileComponents() {
  engine::register_component<PersonalPageController>("PersonalPageController");
  engine::register_component<UsersSearchingController>("UsersSearchingController");
  engine::register_component<ProfileController>("ProfileController");
}

}  // namespace Kavlo::Controllers
