/*
 * Mirrors desktop notifications and intents into the log and a banner. The constructor hooks the
 * polling to the engine's before_update and listens to the two services, either of which may be
 * null. Listeners are registered with `this` as owner, and the destructor takes them off by that
 * owner.
 */
#include "app/services/DesktopShell.h"

#include "backend/helpers/PlatformServices.h"
#include "engine/core/log.h"
#include "ui/ScreenNotice.h"

using Kavlo::Helpers::PlatformServices;

namespace {

void banner(const std::string& text) {
  // The callers are signal listeners, so a banner that cannot be shown is logged here instead of
  // throwing through the signal. The event itself has already been logged by then.
  try {
    Kavlo::Controllers::ScreenNotice::Show(DesktopShell::BannerTemplate, text, DesktopShell::BannerSeconds);
  } catch (const std::exception& e) {
    engine::Log::exception(e, "desktop banner");
  }
}

}  // namespace

DesktopShell::DesktopShell(engine::Engine& engine) : engine_(engine) {
  poll_ = engine_.before_update.connect([] { PlatformServices::PollDesktop(); }, this);
  if (auto* notifications = PlatformServices::DesktopNotifications()) {
    notifications->shown.connect(
        [](const platform::notifications::ScheduledNotification& shown) {
          engine::Log::info("notification shown: " + shown.notification.title + " — " + shown.notification.text);
          banner(shown.notification.title + "\n" + shown.notification.text);
        },
        this);
  }
  if (auto* openers = PlatformServices::DesktopOpeners()) {
    openers->handed_over.connect(
        [](const platform::openers::Intent& intent) {
          engine::Log::info("intent: " + intent.describe());
          banner(intent.describe());
        },
        this);
  }
}

DesktopShell::~DesktopShell() {
  // The engine is held by reference, so it must outlive this object.
  engine_.before_update.disconnect(poll_);
  if (auto* notifications = PlatformServices::DesktopNotifications()) notifications->shown.disconnect_owner(this);
  if (auto* openers = PlatformServices::DesktopOpeners()) openers->handed_over.disconnect_owner(this);
}

bool DesktopShell::OpenedFromNotification(int id) {
  auto* notifications = PlatformServices::DesktopNotifications();
  return notifications != nullptr && notifications->open_from(id);
}
