/*
 * Holds the process's four platform services, each in a Held slot that starts empty. The public
 * getters go through a slot, which runs its make function the first time a service is needed. The
 * Use functions replace what a slot holds, and the Desktop functions give the same object under
 * its emulation type. Both clocks ask for the current engine at each call, and the emulations
 * receive them as functions, so they follow whichever engine is running.
 */
#include "backend/helpers/PlatformServices.h"

#include <chrono>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "platform/analytics/emulated_analytics.h"

namespace Kavlo::Helpers {

namespace {

namespace analytics = platform::analytics;
namespace notifications = platform::notifications;
namespace openers = platform::openers;
namespace adverts = platform::adverts;

// One service of the process: the emulation made on first use, or the one put in place.
template <class Service, class Emulation>
class Held {
 public:
  using Make = std::unique_ptr<Emulation> (*)();
  explicit Held(Make make) : make_(make) {}

  // Makes the emulation if the slot is empty, either at first use or after use(nullptr).
  Service& get() {
    if (!service_) {
      auto made = make_();
      // The typed pointer is taken before the move, which leaves `made` empty.
      emulation_ = made.get();
      service_ = std::move(made);
    }
    return *service_;
  }
  // Destroys the service held so far, so references and pointers got from this slot earlier must
  // not be used afterwards. Null empties the slot, and the next get() makes a fresh emulation.
  void use(std::unique_ptr<Service> service) {
    service_ = std::move(service);
    // The cast recognises a replacement that is itself an emulation, such as one built with other
    // settings; for another kind it gives null.
    emulation_ = service_ ? dynamic_cast<Emulation*>(service_.get()) : nullptr;
  }
  // Calls get() first, so asking for the emulation also creates it. Null therefore means that a
  // different kind of service is in place, not that nothing was made yet.
  Emulation* emulation() {
    get();
    return emulation_;
  }

 private:
  Make make_;
  std::unique_ptr<Service> service_;
  // Does not own; points into service_ or is null, and has to change together with it.
  Emulation* emulation_ = nullptr;
};

std::unique_ptr<analytics::EmulatedAnalytics> make_analytics() {
  const auto data = engine::persistent_data_path();
  analytics::RemoteValues remote;
  // Remote values that cannot be read do not stop analytics: the error is logged and `remote`
  // stays empty.
  try {
    remote = analytics::read_remote_values(data / "remote_config.json");
  } catch (const std::exception& e) {
    engine::Log::error(std::string(e.what()) + "; remote configuration starts empty");
  }
  // The log's path is worked out from the time of this call, so a service made again later asks
  // for a path with a later time.
  auto sink = std::make_shared<analytics::JsonLinesSink>(
      analytics::run_log_path(data / "analytics", PlatformServices::UtcNow()));
  // Logged before the next line moves `sink` away.
  engine::Log::info("analytics events go to " + sink->file().string());
  return std::make_unique<analytics::EmulatedAnalytics>(std::move(sink), PlatformServices::UtcNow, std::move(remote));
}

std::unique_ptr<notifications::DesktopNotifications> make_notifications() {
  auto made = std::make_unique<notifications::DesktopNotifications>(
      engine::persistent_data_path() / "notifications.json", PlatformServices::UtcNow);
  // A load problem is reported, but the service is still used.
  if (!made->load_problem().empty()) engine::Log::error(made->load_problem());
  return made;
}

std::unique_ptr<openers::DesktopOpeners> make_openers() {
  return std::make_unique<openers::DesktopOpeners>(openers::find_desktop_opener());
}

std::unique_ptr<adverts::EmulatedAdvertNetwork> make_adverts() {
  // Adverts are timed by the steady clock, unlike analytics and notifications, which take the wall
  // clock.
  return std::make_unique<adverts::EmulatedAdvertNetwork>(PlatformServices::SteadyNow);
}

// A local static is built at the first call, so the slot exists whenever other start-up code
// reaches for it. The three functions below work the same way.
Held<adverts::AdvertNetwork, adverts::EmulatedAdvertNetwork>& adverts_held() {
  static Held<adverts::AdvertNetwork, adverts::EmulatedAdvertNetwork> held(make_adverts);
  return held;
}

Held<analytics::AnalyticsService, analytics::EmulatedAnalytics>& analytics_held() {
  static Held<analytics::AnalyticsService, analytics::EmulatedAnalytics> held(make_analytics);
  return held;
}

Held<notifications::NotificationService, notifications::DesktopNotifications>& notifications_held() {
  static Held<notifications::NotificationService, notifications::DesktopNotifications> held(make_notifications);
  return held;
}

Held<openers::OpenerService, openers::DesktopOpeners>& openers_held() {
  static Held<openers::OpenerService, openers::DesktopOpeners> held(make_openers);
  return held;
}

}  // namespace

// The engine's frame clock and the system's steady clock need not count from the same origin, so
// compare only readings taken from the same one.
std::int64_t PlatformServices::SteadyNow() {
  engine::Engine* running = engine::Engine::current();
  if (running) return running->frame_clock().now();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t PlatformServices::UtcNow() {
  engine::Engine* running = engine::Engine::current();
  return running ? running->utc_now() : engine::system_clock().now();
}

analytics::AnalyticsService& PlatformServices::Analytics() { return analytics_held().get(); }
notifications::NotificationService& PlatformServices::Notifications() { return notifications_held().get(); }
openers::OpenerService& PlatformServices::Openers() { return openers_held().get(); }
adverts::AdvertNetwork& PlatformServices::Adverts() { return adverts_held().get(); }
void PlatformServices::UseAdverts(std::unique_ptr<adverts::AdvertNetwork> network) {
  adverts_held().use(std::move(network));
}
adverts::EmulatedAdvertNetwork* PlatformServices::DesktopAdverts() { return adverts_held().emulation(); }

void PlatformServices::UseAnalytics(std::unique_ptr<analytics::AnalyticsService> service) {
  analytics_held().use(std::move(service));
}
void PlatformServices::UseNotifications(std::unique_ptr<notifications::NotificationService> service) {
  notifications_held().use(std::move(service));
}
void PlatformServices::UseOpeners(std::unique_ptr<openers::OpenerService> service) {
  openers_held().use(std::move(service));
}

notifications::DesktopNotifications* PlatformServices::DesktopNotifications() {
  return notifications_held().emulation();
}
openers::DesktopOpeners* PlatformServices::DesktopOpeners() { return openers_held().emulation(); }

void PlatformServices::PollDesktop() {
  // Goes through emulation(), so the first poll creates the notification service if nothing has
  // used it yet.
  if (auto* desktop = DesktopNotifications()) {
    try {
      desktop->poll();
    } catch (const std::exception& e) {
      // An exception from the poll is logged and ends here, so it does not break the frame.
      engine::Log::exception(e, "showing due notifications");
    }
  }
}

}  // namespace Kavlo::Helpers
