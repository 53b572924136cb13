#include "app/startup/LogoSplashController.h"

#include "app/startup/StartupPreload.h"
#include "app/startup/WelcomeController.h"
#include "drawing/DrawingPredictor.h"
#include "drawing/tutorial/TutorialController.h"
#include "engine/core/engine.h"

namespace {

std::string SceneResource(const std::string& scene) { return "Scenes/" + scene; }

}  // namespace

void LogoSplashController::start() {
  // The screens after the logo are read off the frame thread while it shows: the welcome screen,
  // then the menu for a returning player, or the tutorial and its network for a new one.
  const bool returning = WelcomeController::IsReturningPlayer();
  if (!returning) drawing::DrawingPredictor::PreloadModel();
  Project::Common::Scripts::StartupPreload::Start(
      {SceneResource(kNextScene),
       SceneResource(returning ? WelcomeController::kMenuScene : Project::Tutorial::TutorialController::kSceneName)});
  auto& tweens = engine().tweens();
  if (logo) {
    logo->transform().set_local_scale({0.72f, 0.72f});
    tweens.scale(*logo, 1.0f, kLogoInSeconds).set_ease(engine::Ease::OutBack).link(*logo);
  }
  if (logoGroup) {
    logoGroup->alpha = 0;
    tweens.fade(*logoGroup, 1, kLogoInSeconds * 0.8f).link(*logoGroup);
  }
  start_routine(ShowLogo());
}

engine::Routine LogoSplashController::ShowLogo() {
  co_await engine::wait_seconds(kLogoSeconds);
  GoNextScene();
}

void LogoSplashController::GoNextScene() { engine().scene_manager().load_async(kNextScene, engine::LoadMode::Single); }

void LogoSplashController::reflect(engine::Reflection<LogoSplashController>& r) {
  r.field("logo", &LogoSplashController::logo)
      .field("logoGroup", &LogoSplashController::logoGroup)
      .method("GoNextScene", &LogoSplashController::GoNextScene);
}
