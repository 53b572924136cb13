// Profile changes sent by the menu controller to the real substitute back end.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/backend_web/web_fixture.h"
#include "tests/support/test_servers.h"
#include "ui/menu/MenuController.h"

namespace {

using Project::Menu::Common::MenuController;

class UpdateUserInfo : public web_test::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    sign_up();
    menu = &h_.scene().create_node("Menu").add_component<MenuController>();
    // The log is shared, so earlier changes are counted by the lines that begin with kRequest;
    // rfind with position 0 matches only at the start. If two are there already, logged() waits
    // for the third. The count is taken last in SetUp, after sign_up.
    for (const std::string& line : servers().request_log()) sentBefore += line.rfind(kRequest, 0) == 0;
  }
  // The log line of this test's change (the servers serve the whole suite).
  std::string logged() { return servers().wait_for_request("POST", kPath, sentBefore + 1); }

  static constexpr const char* kPath = "/user_management/change_user_info/";
  static constexpr const char* kRequest = "POST /user_management/change_user_info/ ";
  MenuController* menu = nullptr;
  int sentBefore = 0;
};

TEST_F(UpdateUserInfo, SendsThePairsAsTheFormAndRunsSuccessOnceTheyAreTaken) {
  int successes = 0;
  menu->UpdateUserInfo({{"insta_id", "painter.77"}, {"age_range", "3"}}, [&] { ++successes; });
  ASSERT_TRUE(run_until([&] { return successes > 0; }));
  // The extra settling gives a second callback time to arrive, so the count of one below means
  // once and not merely at least once.
  settle(5);
  EXPECT_EQ(successes, 1);
  const std::string line = logged();
  EXPECT_NE(line.find(" 200 "), std::string::npos) << line;
  const auto fields = test_support::logged_fields(line);
  EXPECT_EQ(fields, (std::vector<std::string>{"age_range", "insta_id"}));
}

// The failure message in the log is what ends the wait, because a refused change runs no callback.
// The expected warning is the constant followed directly by the HTTP status, here 400.
TEST_F(UpdateUserInfo, ARefusedChangeIsOnlyLogged) {
  engine::LogCapture log;
  int successes = 0;
  menu->UpdateUserInfo({{"insta_id", "not a valid id!"}}, [&] { ++successes; });
  ASSERT_TRUE(run_until([&] { return log.contains(MenuController::kChangeUserInfoFailed); }));
  settle(5);
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, std::string(MenuController::kChangeUserInfoFailed) + "400"), 1);
  const std::string line = logged();
  EXPECT_NE(line.find(" 400 "), std::string::npos) << line;
}

}  // namespace
