#pragma once
#include <cstdint>
#include <memory>

#include "platform/adverts/advert_network.h"
#include "platform/adverts/emulated_advert_network.h"
#include "platform/analytics/analytics_service.h"
#include "platform/notifications/desktop_notifications.h"
#include "platform/notifications/notification_service.h"
#include "platform/openers/desktop_openers.h"
#include "platform/openers/opener_service.h"

namespace Kavlo::Helpers {

// The phone's services as the whole game reaches them: one of each per process, made on first
// use. On the desktop they are the emulations, kept in the data folder (the analytics log of
// each run, the scheduled notifications) and timed by the running engine's wall clock. A test
// or the phone build puts its own in place with Use…; null goes back to the emulation.
struct PlatformServices {
  static platform::analytics::AnalyticsService& Analytics();
  static platform::notifications::NotificationService& Notifications();
  static platform::openers::OpenerService& Openers();
  static platform::adverts::AdvertNetwork& Adverts();

  static void UseAnalytics(std::unique_ptr<platform::analytics::AnalyticsService> service);
  static void UseNotifications(std::unique_ptr<platform::notifications::NotificationService> service);
  static void UseOpeners(std::unique_ptr<platform::openers::OpenerService> service);
  static void UseAdverts(std::unique_ptr<platform::adverts::AdvertNetwork> network);

  // The emulation in use, or null when another service was put in place; the client shows
  // what they hand over.
  static platform::notifications::DesktopNotifications* DesktopNotifications();
  static platform::openers::DesktopOpeners* DesktopOpeners();
  static platform::adverts::EmulatedAdvertNetwork* DesktopAdverts();

  // Now, UTC, in microseconds since the Unix epoch: the running engine's wall clock (a test's
  // fake one), else the system's.
  static std::int64_t UtcNow();
  // A clock that only moves forward, in microseconds: the running engine's frame clock (a
  // test's fake one), else the system's steady clock. For waits that a change of the phone's
  // date must not stretch.
  static std::int64_t SteadyNow();

  // Once per frame on the desktop: answers notification permission requests and shows the
  // notifications that are due (nothing when no emulation is in use).
  static void PollDesktop();
};

}  // namespace Kavlo::Helpers
