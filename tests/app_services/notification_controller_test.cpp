/*
 * Follows the reminder through starts of the app: scheduled, replaced by the next start, shown,
 * repeated and opened. The wall clock is moved by hand, and new_run() stands for a restart that
 * keeps nothing but the files. The id of the pending reminder travels in the saved session, which
 * is how a later start finds the one to cancel.
 */
#include "app/services/NotificationController.h"

#include "tests/app_services/app_services_fixture.h"

namespace app_services_test {
namespace {

class RemindersTest : public AppServicesTest {
 protected:
  // One start of the app: the controller's node made, started, and gone again.
  void start_app() {
    engine::Node& node = h.scene().create_node("Notifications");
    node.add_component<NotificationController>();
    h.step_frames(2);
    node.destroy();
    h.step_frames(1);
  }
};

TEST_F(RemindersTest, TwoStartsAnHourApartLeaveOneReminderDueADayAfterTheSecond) {
  start_app();
  h.wall_clock().advance(kHour);
  new_run();
  // Read before the start, because the due time is counted from that moment.
  const std::int64_t second_start = h.engine().utc_now();
  start_app();

  // Two starts, one reminder: the second start cancelled the first one's.
  ASSERT_EQ(notifications().pending().size(), 1u);
  const auto& reminder = notifications().pending()[0];
  EXPECT_EQ(reminder.channel_id, "channel_id");
  EXPECT_EQ(reminder.notification.title, "دلمون برات تنگ شده");
  EXPECT_EQ(reminder.notification.text, "سلام دوست من. بیا تو بازی و به رقبات نشون بده مهارت کی بیشتره");
  EXPECT_EQ(reminder.notification.small_icon, "icon_0");
  EXPECT_EQ(reminder.notification.large_icon, "icon_1");
  // A day after the second start is 25 hours after the first, so a reminder left from the first
  // would show up here.
  EXPECT_EQ(reminder.notification.fire_time_us, second_start + 24 * kHour);
  EXPECT_EQ(reminder.notification.repeat_interval_us, 48 * kHour);
  ASSERT_EQ(notifications().channels().size(), 1u);
  EXPECT_EQ(notifications().channels()[0], NotificationController::ReminderChannel());

  // The id is in the saved session, so the next start cancels this one.
  DataManager::Forget();
  EXPECT_EQ(DataManager::gameData().localData.CallBackNotification, reminder.id);
}

TEST_F(RemindersTest, TheReminderShowsADayLaterThenEveryTwoDays) {
  start_app();
  // One second short of a day, in microseconds; the step after it reaches the due time exactly.
  h.wall_clock().advance(24 * kHour - 1'000'000);
  h.step_frames(1);
  EXPECT_TRUE(notifications().delivered().empty());
  h.wall_clock().advance(1'000'000);
  h.step_frames(1);
  ASSERT_EQ(notifications().delivered().size(), 1u);
  // Shown on the desktop as the phone would show it.
  EXPECT_EQ(h.text("DesktopBanner/Panel/Text"),
            "دلمون برات تنگ شده\nسلام دوست من. بیا تو بازی و به رقبات نشون بده مهارت کی بیشتره");
  EXPECT_TRUE(log_.contains("notification shown: دلمون برات تنگ شده"));
  h.wall_clock().advance(48 * kHour);
  h.step_frames(1);
  EXPECT_EQ(notifications().delivered().size(), 2u);
  // Once shown, the reminder stays pending and moves on by its interval of 48 hours.
  EXPECT_EQ(notifications().pending()[0].notification.fire_time_us, h.engine().utc_now() + 48 * kHour);
}

TEST_F(RemindersTest, TheFirstFrameAnswersThePermissionAndItsRoutineEnds) {
  engine::Node& node = h.scene().create_node("Notifications");
  node.add_component<NotificationController>();
  h.step_frames(1);  // started: the routine waits for the answer
  // Other routines may be running too, so the end is checked as one fewer than this count, not as
  // zero.
  const std::size_t waiting = h.engine().routines().count();
  EXPECT_GE(waiting, 1u);
  h.step_frames(2);  // the shell's poll answers; the routine sees it and ends
  EXPECT_EQ(h.engine().routines().count(), waiting - 1);
}

TEST_F(RemindersTest, AStartFromTheReminderSendsItsDesignEvent) {
  start_app();
  EXPECT_TRUE(design_events().empty());
  h.wall_clock().advance(24 * kHour);
  h.step_frames(1);
  ASSERT_EQ(notifications().delivered().size(), 1u);
  // The id is kept now because new_run() replaces the notifications object.
  const int tapped = notifications().delivered()[0].id;

  new_run();
  // Has to come before start_app(), as the controller looks during its start for the notification
  // that opened the app.
  ASSERT_TRUE(notifications().open_from(tapped));
  start_app();
  EXPECT_EQ(design_events(), std::vector<std::string>{"Welcome:Notification:دلمون برات تنگ شده"});
}

TEST(CreatNotification, FiresFromNowAndRepeatsOnlyForAPositiveInterval) {
  // No fixture is needed; the harness supplies the clock that the due time is counted from.
  engine::testing::Harness h;
  const auto once = NotificationController::CreatNotification("t", "x", 1.5, 0);
  // One and a half hours, 5,400,000,000 microseconds, written in whole numbers to compare exactly.
  EXPECT_EQ(once.fire_time_us, h.engine().utc_now() + kHour * 3 / 2);
  EXPECT_EQ(once.repeat_interval_us, 0);
  // A negative interval means no repeat, just as zero does.
  EXPECT_EQ(NotificationController::CreatNotification("t", "x", 2, -1).repeat_interval_us, 0);
  EXPECT_EQ(NotificationController::CreatNotification("t", "x", 2, 12).repeat_interval_us, 12 * kHour);
}

}  // namespace
}  // namespace app_services_test
