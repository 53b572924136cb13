/*
 * Sends behaviour events to the running back end and checks that they arrive with the right
 * fields, survive the loss of the scene that sent them, and fail quietly. The sending call takes
 * no callbacks, so the tests follow it from outside: through the captured log, the server's
 * request log and the engine's count of running routines.
 */
#include "backend/helpers/AnalyticsHelper.h"

#include "engine/core/log.h"
#include "tests/backend_web/web_fixture.h"

namespace web_test {
namespace {

using Kavlo::Helpers::AnalyticsHelper;
using UserBehaviour = WebTest;

TEST_F(UserBehaviour, ReachesTheBackEndWithTheFieldsItHasAndIsLogged) {
  sign_up();
  engine::LogCapture log;
  AnalyticsHelper::SendUserBehavior("Welcome:Enter", std::nullopt);
  AnalyticsHelper::SendUserBehavior("Game:Created", std::string("room id: 7"));
  // The log line is the sign of a completed send, so both must appear before the server's log is
  // read.
  ASSERT_TRUE(run_until([&] { return log.count(engine::LogLevel::Info, "SendUserBehavior") == 2; }));
  const std::string first = servers().wait_for_request("POST", "/app/submit_user_behavior/", 1);
  const std::string second = servers().wait_for_request("POST", "/app/submit_user_behavior/", 2);
  EXPECT_NE(first.find(" 200 "), std::string::npos) << first;
  // A missing detail leaves event_detail out of the form altogether instead of sending it empty.
  EXPECT_NE(first.find("fields=event_main,client_coin"), std::string::npos) << first;
  EXPECT_NE(second.find("fields=event_main,event_detail,client_coin"), std::string::npos) << second;
  EXPECT_TRUE(log.contains("SendUserBehavior eventMain:Welcome:Enter eventDetail:"));
  EXPECT_TRUE(log.contains("SendUserBehavior eventMain:Game:Created eventDetail:room id: 7"));
}

TEST_F(UserBehaviour, OutlivesTheSceneThatSentIt) {
  sign_up();
  engine::LogCapture log;
  AnalyticsHelper::SendUserBehavior("Game:Started", std::string("room id: 9"));
  // No frame has been stepped since the send, so the event is still under way when its scene
  // object goes. It must therefore not depend on that object.
  host->node().destroy();  // the screen that raised it goes away at once
  ASSERT_TRUE(run_until([&] { return log.contains("SendUserBehavior eventMain:Game:Started"); }));
}

TEST_F(UserBehaviour, AFailureIsDroppedWithoutAWord) {
  sign_up();
  // A back end that refuses the connection, and no address list to move elsewhere.
  DataManager::gameData().localData.DjangoServerAddress = "http://127.0.0.1:9";
  Kavlo::Settings::ClientSettings settings;
  settings.backendUrl = "http://127.0.0.1:9";
  settings.makerSiteUrl = "http://127.0.0.1:9";
  Kavlo::Settings::ClientSettings::Install(settings);
  engine::LogCapture log;
  const std::size_t before = h_.engine().routines().count();
  AnalyticsHelper::SendUserBehavior("Welcome:Enter", std::nullopt);
  EXPECT_GT(h_.engine().routines().count(), before);
  // A silent failure leaves no message to wait for. The routine count rises on sending and falls
  // back once the attempt is over, and only then does an empty log prove anything.
  ASSERT_TRUE(run_until([&] { return h_.engine().routines().count() == before; }));
  EXPECT_FALSE(log.contains("SendUserBehavior"));
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
  EXPECT_EQ(log.count(engine::LogLevel::Exception), 0);
}

}  // namespace
}  // namespace web_test
