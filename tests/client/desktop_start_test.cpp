/*
 * Covers a client start that names a notification: the option accepts only a usable id, and the
 * runner goes ahead only if that notification was shown earlier.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/ClientOptions.h"
#include "app/ClientRunner.h"
#include "platform/notifications/desktop_notifications.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace notifications = platform::notifications;

TEST(ClientOptions, AStartFromANotificationNamesItsId) {
  EXPECT_EQ(client::parse_client_options({"--from-notification", "12"}).from_notification, 12);
  // Zero and negative numbers are no ids, and the last value is too large for a 32-bit int, so it
  // must be refused instead of wrapping round.
  for (const char* bad : {"0", "x", "-3", "99999999999"}) {
    EXPECT_THROW(client::parse_client_options({"--from-notification", bad}), client::OptionError) << bad;
  }
}

TEST(ClientRunner, StartsFromAShownNotificationAndRefusesOneNeverShown) {
  const fs::path data = test_support::temp_dir() / "client-from-notification";
  // Clears what an earlier run may have left, since old records could make the wrong id look
  // shown.
  fs::remove_all(data);
  int shown = 0;
  {
    // This instance is gone before the client starts, so the shown id can reach the client only
    // through the file in the data folder.
    notifications::DesktopNotifications earlier(data / "notifications.json", [] { return std::int64_t{100}; });
    earlier.register_channel({"channel_id", "Reminder Channel", "Reminder notifications"});
    shown = earlier.send_notification({"title", "text", "icon_0", "icon_1", 50, 0}, "channel_id");
    earlier.poll();
  }
  std::ostringstream out, err;
  client::ClientOptions options;
  options.headless = true;
  options.frames = 2;
  options.data_folder = data.string();
  options.from_notification = shown + 1;
  EXPECT_EQ(client::run_client(options, out, err), 2);
  EXPECT_NE(err.str().find("no notification " + std::to_string(shown + 1) + " has been shown"), std::string::npos)
      << err.str();
  options.from_notification = shown;
  EXPECT_EQ(client::run_client(options, out, err), 0) << err.str();
}

}  // namespace
