/*
 * Registers the engine components of a match, each under a text name equal to its class name. One
 * call covers the whole set.
 */
#include "match/MatchComponents.h"

#include "app/images/RemoteImage.h"
#include "engine/core/component_type.h"
#include "match/FinishDialogController.h"
#include "match/GameManager.h"
#include "match/MatchMakingController.h"
#include "match/PensCatalog.h"
#include "match/PensController.h"
#include "match/TimerController.h"

namespace Project::Game::Scripts {

void RegisterMatchComponents() {
  // The waiting screen and the results show players' pictures.
  client::register_image_components();
  // The name is a string of its own, so renaming a class leaves it as it was; change it only
  // together with the data that refers to the component by it.
  engine::register_component<FinishDialogController>("FinishDialogController");
  engine::register_component<FinishPageAnimation>("FinishPageAnimation");
  engine::register_component<GamePageAnimation>("GamePageAnimation");
  engine::register_component<GameManager>("GameManager");
  engine::register_component<MatchMakingController>("MatchMakingController");
  engine::register_component<PensCatalog>("PensCatalog");
  engine::register_component<PensController>("PensController");
  engine::register_component<TimerController>("TimerController");
  engine::register_component<TimesUpController>("TimesUpController");
}

}  // namespace Project::Game::Scripts
