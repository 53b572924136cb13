#pragma once
#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "platform/notifications/notification_service.h"

// Reschedules the reminder notification at every start and reports a start from a
// notification.
class NotificationController : public engine::Component {
 public:
  static constexpr std::string_view ChannelId = "channel_id";
  static constexpr std::string_view ReminderTitle = "دلمون برات تنگ شده";
  static constexpr std::string_view ReminderText = "سلام دوست من. بیا تو بازی و به رقبات نشون بده مهارت کی بیشتره";
  static constexpr double ReminderFirstHours = 24;
  static constexpr double ReminderRepeatHours = 48;

  // The reminder channel every notification of the game goes on.
  static platform::notifications::Channel ReminderChannel();

  // A notification due `fireTimeInHours` from now, repeating every `repeatIntervalInHours`
  // when that is above 0.
  static platform::notifications::Notification CreatNotification(std::string_view title, std::string_view text,
                                                                 double fireTimeInHours, double repeatIntervalInHours);

  void start() override;

 private:
  engine::Routine RequestPermission();
};
