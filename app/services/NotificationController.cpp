/*
 * Replaces the pending reminder with a new one at every start, so it comes due a fixed time after
 * the latest start. The id of the scheduled reminder is kept in the saved local data, which is how
 * the next start can cancel it. A start from a notification is then reported to analytics.
 */
#include "app/services/NotificationController.h"

#include <memory>

#include "backend/helpers/AnalyticsHelper.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"

using Kavlo::Helpers::PlatformServices;
using Project::Common::Controllers::DataManager;
namespace notifications = platform::notifications;

namespace {

constexpr double kMicrosecondsPerHour = 3600.0 * 1e6;

// Adding 0.5 before the cast rounds to the nearest microsecond for hours of 0 or more; 24 hours
// give 86400000000.
std::int64_t hours_to_us(double hours) { return static_cast<std::int64_t>(hours * kMicrosecondsPerHour + 0.5); }

}  // namespace

notifications::Channel NotificationController::ReminderChannel() {
  notifications::Channel channel;
  channel.id = ChannelId;
  channel.name = "Reminder Channel";
  channel.description = "Reminder notifications";
  channel.importance = notifications::Importance::High;
  channel.enable_lights = true;
  channel.can_bypass_dnd = false;
  channel.can_show_badge = false;
  return channel;
}

notifications::Notification NotificationController::CreatNotification(std::string_view title, std::string_view text,
                                                                      double fireTimeInHours,
                                                                      double repeatIntervalInHours) {
  notifications::Notification notification;
  notification.small_icon = "icon_0";
  notification.large_icon = "icon_1";
  notification.title = title;
  notification.text = text;
  notification.fire_time_us = PlatformServices::UtcNow() + hours_to_us(fireTimeInHours);
  // At 0 or below the field is left untouched, so the notification keeps its default repeat
  // setting.
  if (repeatIntervalInHours > 0) notification.repeat_interval_us = hours_to_us(repeatIntervalInHours);
  return notification;
}

void NotificationController::start() {
  start_routine(RequestPermission());
  auto& service = PlatformServices::Notifications();
  // A failure in here is logged, and the check for an opened notification below still runs.
  try {
    // The channel comes before the notification that is sent on it.
    service.register_channel(ReminderChannel());
    auto& localData = DataManager::gameData().localData;
    // Takes back the reminder of the previous start; otherwise each start would add one more
    // repeating reminder. For example, a start on Monday noon plans Tuesday noon, then Thursday
    // noon; another start on Tuesday morning moves the first to Wednesday morning.
    service.cancel_notification(localData.CallBackNotification);
    const auto reminder = CreatNotification(ReminderTitle, ReminderText, ReminderFirstHours, ReminderRepeatHours);
    localData.CallBackNotification = service.send_notification(reminder, ChannelId);
    // Without saving, the new id would be lost when the app closes and the next start could not
    // cancel this reminder.
    DataManager::gameData().Save();
  } catch (const std::exception& e) {
    engine::Log::exception(e, "scheduling the reminder notification");
  }
  // Empty unless a notification opened the app; its title becomes part of the event's name.
  if (const auto opened = service.last_notification_intent()) {
    Kavlo::Helpers::AnalyticsHelper::DesignEvent("Welcome:Notification:" + opened->notification.title);
  }
}

engine::Routine NotificationController::RequestPermission() {
  // Only waited for: a denied permission changes nothing, the reminders are scheduled anyway.
  const std::shared_ptr<const notifications::PermissionRequest> request =
      PlatformServices::Notifications().request_permission();
  // The wait holds a plain pointer: g++ 12 loses count of a shared_ptr copied into a
  // co_await's temporary. `request` outlives the wait in this frame.
  const notifications::PermissionRequest* asked = request.get();
  co_await engine::wait_while([asked] { return asked->status() == notifications::PermissionStatus::RequestPending; });
}
