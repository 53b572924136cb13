/*
 * Binds the mini-games list component to the type name by which prefabs refer to it.
 */
#include "menu/minigames/MiniGamesComponents.h"

#include "engine/core/component_type.h"
#include "menu/minigames/MiniGamesListController.h"

namespace Kavlo::Controllers {

void RegisterMiniGamesComponents() { engine::register_component<MiniGamesListController>("MiniGamesListController"); }

}  // namespace Kavlo::Controllers
