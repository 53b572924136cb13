/*
 * Binds the game card component and its two visual effects to the type names that prefabs use to
 * refer to them.
 */
#include "menu/minigames/GameCardComponents.h"

#include "engine/core/component_type.h"
#include "menu/minigames/GameCardController.h"
#include "menu/minigames/GreyOutEffect.h"

namespace Controllers {

void RegisterGameCardComponents() {
  engine::register_component<GameCardController>("GameCardController");
  engine::register_component<GreyOutEffect>("GreyOutEffect");
  engine::register_component<ShineEffect>("ShineEffect");
}

}  // namespace Controllers
