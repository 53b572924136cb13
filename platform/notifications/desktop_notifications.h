#pragma once
// Notifications on the desktop: kept in a JSON file (so they outlive the run as the phone
// keeps them), shown when due by poll() (once per frame) through `shown`, which the client
// turns into a log line and a banner. The permission is granted at the first poll after it
// is asked for.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/signal.h"
#include "platform/notifications/notification_service.h"

namespace platform::notifications {

class DesktopNotifications final : public NotificationService {
 public:
  using UtcNow = std::function<std::int64_t()>;  // microseconds since the Unix epoch

  // Reads `file` when it exists. A damaged file is kept aside (".unreadable") and the service
  // starts empty; load_problem() says why.
  DesktopNotifications(std::filesystem::path file, UtcNow utc_now);

  std::shared_ptr<const PermissionRequest> request_permission() override;
  void register_channel(const Channel& channel) override;
  int send_notification(const Notification& notification, std::string_view channel_id) override;
  void cancel_notification(int id) override;
  std::optional<ScheduledNotification> last_notification_intent() const override { return opened_from_; }

  // Answers pending permission requests and shows every notification that is due; a
  // repeating one moves to its next time after now. Raises std::system_error when the file
  // cannot be written.
  void poll();

  // The app was opened by a tap on the shown notification `id` (the client's command line);
  // false when no such notification was shown.
  bool open_from(int id);

  // Raised for each notification shown.
  base::Signal<const ScheduledNotification&> shown;

  const std::vector<ScheduledNotification>& pending() const { return scheduled_; }
  const std::vector<ScheduledNotification>& delivered() const { return delivered_; }
  const std::vector<Channel>& channels() const { return channels_; }
  const std::string& load_problem() const { return load_problem_; }

  static constexpr std::size_t kDeliveredKept = 32;

 private:
  class Request;

  void load();
  void save() const;
  bool has_channel(std::string_view id) const;

  std::filesystem::path file_;
  UtcNow utc_now_;
  int next_id_ = 1;
  std::vector<Channel> channels_;
  std::vector<ScheduledNotification> scheduled_;
  std::vector<ScheduledNotification> delivered_;
  std::vector<std::shared_ptr<Request>> asking_;
  std::optional<ScheduledNotification> opened_from_;
  std::string load_problem_;
};

}  // namespace platform::notifications
