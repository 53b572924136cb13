#pragma once
#include "base/signal.h"
#include "engine/core/engine.h"

// What the phone's system shows around the game, drawn on the desktop: every frame the
// emulated notifications are polled, and each notification shown or intent handed over is
// logged and appears as a banner at the top of the screen for a few seconds. The services in
// use when it is made are the ones it shows.
class DesktopShell {
 public:
  static constexpr const char* BannerTemplate = "Common/DesktopBanner";
  static constexpr float BannerSeconds = 4;

  explicit DesktopShell(engine::Engine& engine);
  ~DesktopShell();
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;

  // The app was opened by a tap on the shown notification `id`; false when there is none.
  static bool OpenedFromNotification(int id);

 private:
  engine::Engine& engine_;
  base::ListenerId poll_ = 0;
};
