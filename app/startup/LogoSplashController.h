#pragma once
#include "engine/core/core.h"
#include "engine/ui/canvas.h"

// The splash scene: the logo shows for a second, then the welcome scene takes over.
class LogoSplashController : public engine::Component {
 public:
  static constexpr const char* kNextScene = "welcome";
  static constexpr float kLogoSeconds = 1;
  static constexpr float kLogoInSeconds = 0.45f;

  // The logo pops in and fades up while the second runs (either may be left unset).
  engine::Node* logo = nullptr;
  engine::ui::CanvasGroup* logoGroup = nullptr;

  void start() override;
  // Loads the welcome scene in the background and switches to it once it is loaded.
  void GoNextScene();

  static void reflect(engine::Reflection<LogoSplashController>& r);

 private:
  engine::Routine ShowLogo();
};
