#include "app/ClientScenes.h"

#include "app/DemoComponents.h"
#include "app/images/RemoteImage.h"
#include "app/common/AppServices.h"
#include "app/services/AppServiceComponents.h"
#include "app/startup/StartupComponents.h"
#include "drawing/debug/DrawDebugScene.h"
#include "drawing/tutorial/TutorialController.h"
#include "match/MatchComponents.h"
#include "engine/gallery/gallery.h"
#include "engine/ui/ui_components.h"
#include "menu/topbar/TopBarController.h"
#include "ui/menu/MenuComponents.h"
#include "ui/navigation/NavigationComponents.h"

namespace client {

void register_client_scenes(engine::SceneManager& scenes) {
  engine::ui::register_ui_components();
  register_demo_components();
  RegisterAppServiceComponents();
  register_image_components();
  Project::Common::Scripts::RegisterAppServiceComponents();
  // The first seconds: splash, welcome and the guest sign-up.
  Project::Common::Scripts::RegisterStartupComponents();
  engine::gallery::register_gallery_components();
  UiNavigationManager::RegisterNavigationComponents();
  Project::Menu::Common::RegisterMenuComponents();
  Kavlo::Controllers::RegisterTopBarComponents();
  // The drawing board with the network's input and guesses, for trying the recognizer.
  drawing::RegisterDrawDebugComponents();
  // The match: matchmaking page, the game scene's round, boards, clock, results and pens.
  Project::Game::Scripts::RegisterMatchComponents();
  // The first drawings of a new player, judged offline by the round.
  Project::Tutorial::RegisterDrawingTutorialComponents();
}

}  // namespace client
