/*
 * Schedules notifications on a fake clock and closes and reopens the service over one JSON file to
 * see what survives a run. A channel has to be registered before anything is sent on it, and due
 * notifications come out only when poll() is called. Pending and delivered notifications, channels
 * and the id counter are all carried by the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "platform/notifications/desktop_notifications.h"
#include "tests/support/temp_dir.h"

namespace platform::notifications {
namespace {

namespace fs = std::filesystem;
// 3.6 billion microseconds do not fit a 32-bit int, so the LL keeps the multiplication in 64 bits.
constexpr std::int64_t kHour = 3600LL * 1'000'000;

class Notifications : public ::testing::Test {
 protected:
  // Each test has a file under its own name, so tests do not see each other's notifications. The
  // set-aside copy is removed too, otherwise one from an earlier run could satisfy the damaged
  // file test.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    file_ = test_support::temp_dir() / "notifications" / (std::string(info->name()) + ".json");
    fs::remove_all(file_.parent_path() / (std::string(info->name()) + ".json.unreadable"));
    fs::remove(file_);
  }

  // A new service over the same file, as a new run of the app would make.
  std::unique_ptr<DesktopNotifications> open() {
    return std::make_unique<DesktopNotifications>(file_, [this] { return clock_.now(); });
  }
  // The time is taken from the clock at the moment of the call, so two calls give equal
  // notifications only while the clock stands still. A repeat of 0 hours means shown once.
  Notification due_in(std::int64_t hours, std::int64_t repeat_hours = 0) const {
    return {"title", "text", "icon_0", "icon_1", clock_.now() + hours * kHour, repeat_hours * kHour};
  }

  fs::path file_;
  engine::FakeClock clock_{1'700'000'000'000'000};
  Channel channel_{"channel_id", "Reminder Channel", "Reminder notifications", Importance::High, true, false, false};
};

TEST_F(Notifications, ScheduledOnesOutliveTheRunAndCancelledOnesDoNot) {
  int kept = 0;
  int cancelled = 0;
  {
    auto service = open();
    service->register_channel(channel_);
    kept = service->send_notification(due_in(24), "channel_id");
    cancelled = service->send_notification(due_in(2), "channel_id");
    EXPECT_GT(kept, 0);
    EXPECT_NE(kept, cancelled);
    service->cancel_notification(cancelled);
    // Ids given out are above 0, so this names no notification and must leave the kept one alone.
    service->cancel_notification(0);
  }
  auto again = open();
  ASSERT_EQ(again->pending().size(), 1u);
  EXPECT_EQ(again->pending()[0].id, kept);
  EXPECT_EQ(again->pending()[0].notification, due_in(24));
  ASSERT_EQ(again->channels().size(), 1u);
  EXPECT_EQ(again->channels()[0], channel_);
  // Ids go on from where the last run stopped.
  EXPECT_GT(again->send_notification(due_in(1), "channel_id"), cancelled);
}

TEST_F(Notifications, AnUnregisteredChannelIsRefused) {
  auto service = open();
  EXPECT_THROW(service->send_notification(due_in(1), "other"), std::invalid_argument);
  EXPECT_TRUE(service->pending().empty());
}

// The first is due at hour 1, the second at hour 24 and then every 48 hours. The clock goes to 1,
// then 24, where a second poll must show nothing more.
TEST_F(Notifications, DueOnesAreShownOnceAndRepeatingOnesMoveOn) {
  auto service = open();
  service->register_channel(channel_);
  const int once = service->send_notification(due_in(1), "channel_id");
  const int repeating = service->send_notification(due_in(24, 48), "channel_id");
  std::vector<int> shown;
  service->shown.connect([&](const ScheduledNotification& s) { shown.push_back(s.id); });

  service->poll();
  EXPECT_TRUE(shown.empty());
  clock_.advance(kHour);
  service->poll();
  EXPECT_EQ(shown, std::vector<int>{once});
  clock_.advance(23 * kHour);
  service->poll();
  service->poll();
  EXPECT_EQ(shown, (std::vector<int>{once, repeating}));
  ASSERT_EQ(service->pending().size(), 1u);
  EXPECT_EQ(service->pending()[0].notification.fire_time_us, clock_.now() + 48 * kHour);

  // Asleep for three periods: shown once, next time after now.
  clock_.advance(3 * 48 * kHour + kHour);
  service->poll();
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(service->pending()[0].notification.fire_time_us, clock_.now() + 47 * kHour);
  // A second service over the same file counts what was stored: the single one and two showings of
  // the repeating one.
  EXPECT_EQ(open()->delivered().size(), 3u);
}

TEST_F(Notifications, ThePermissionIsAnsweredAtTheNextPoll) {
  auto service = open();
  const auto request = service->request_permission();
  EXPECT_EQ(request->status(), PermissionStatus::RequestPending);
  service->poll();
  EXPECT_EQ(request->status(), PermissionStatus::Allowed);
}

TEST_F(Notifications, OpeningFromAShownNotificationGivesItsIntent) {
  auto service = open();
  service->register_channel(channel_);
  // Due at this very moment, which already counts as due at the poll below.
  const int id = service->send_notification(due_in(0), "channel_id");
  const int later = service->send_notification(due_in(5), "channel_id");
  service->poll();
  auto next_run = open();
  EXPECT_FALSE(next_run->last_notification_intent());
  // This one is still waiting, and only a notification that has been shown can be opened.
  EXPECT_FALSE(next_run->open_from(later));
  ASSERT_TRUE(next_run->open_from(id));
  ASSERT_TRUE(next_run->last_notification_intent());
  EXPECT_EQ(next_run->last_notification_intent()->notification.title, "title");
  EXPECT_EQ(next_run->last_notification_intent()->channel_id, "channel_id");
}

TEST_F(Notifications, ADamagedFileIsKeptAsideAndTheServiceStartsEmpty) {
  fs::create_directories(file_.parent_path());
  // The JSON itself is valid, but the scheduled entry has nothing besides its id. One bad entry is
  // enough for the whole file to be set aside.
  std::ofstream(file_) << R"({"next_id": 3, "channels": [], "scheduled": [{"id": 1}], "delivered": []})";
  auto service = open();
  EXPECT_TRUE(service->pending().empty());
  EXPECT_NE(service->load_problem().find(file_.string()), std::string::npos) << service->load_problem();
  EXPECT_TRUE(fs::exists(file_.string() + ".unreadable"));
}

}  // namespace
}  // namespace platform::notifications
