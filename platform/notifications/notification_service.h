#pragma once
// Local notifications as the phone gives them: a permission request, channels, notifications
// scheduled for a time (optionally repeating), cancelled by id, and the notification whose tap
// opened the app. The emulation beside this file keeps them in a file and shows due ones on
// the desktop.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::notifications {

enum class Importance { Low, Default, High };

struct Channel {
  std::string id;
  std::string name;
  std::string description;
  Importance importance = Importance::Default;
  bool enable_lights = false;
  bool can_bypass_dnd = false;
  bool can_show_badge = true;
  bool operator==(const Channel&) const = default;
};

struct Notification {
  std::string title;
  std::string text;
  std::string small_icon;
  std::string large_icon;
  std::int64_t fire_time_us = 0;        // UTC, microseconds since the Unix epoch
  std::int64_t repeat_interval_us = 0;  // 0: shown once
  bool operator==(const Notification&) const = default;
};

// A notification the service knows by id, with its channel.
struct ScheduledNotification {
  int id = 0;
  std::string channel_id;
  Notification notification;
  bool operator==(const ScheduledNotification&) const = default;
};

enum class PermissionStatus { RequestPending, Allowed, Denied };

class PermissionRequest {
 public:
  virtual ~PermissionRequest() = default;
  virtual PermissionStatus status() const = 0;
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;

  // Asks the player to allow notifications; the answer comes in a later frame.
  virtual std::shared_ptr<const PermissionRequest> request_permission() = 0;
  // Registering a channel again replaces its settings.
  virtual void register_channel(const Channel& channel) = 0;
  // Schedules `notification` and returns its id (above 0). Raises std::invalid_argument for a
  // channel that was never registered.
  virtual int send_notification(const Notification& notification, std::string_view channel_id) = 0;
  // Forgets a scheduled notification; an unknown id (0 included) does nothing.
  virtual void cancel_notification(int id) = 0;
  // The notification the player tapped to open the app, when that is how it was opened.
  virtual std::optional<ScheduledNotification> last_notification_intent() const = 0;
};

}  // namespace platform::notifications
