// The first seconds of the client against the real back end: splash, welcome, guest sign-up
// and the hand-over to the tutorial or the menu.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/startup/WelcomeController.h"
#include "backend/settings/ClientSettings.h"
#include "tests/startup/startup_fixture.h"
#include "ui/ScreenNotice.h"

namespace startup_test {
namespace {

// Used both to build the request address and to find sign-ups in the servers' request log, so the
// two have to stay the same.
constexpr const char* kSignUp = "/user_management/create_account/";

bool Contains(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// The servers are started once for the whole suite and their log is shared by its tests. Sign-ups
// are therefore compared with a count taken earlier in the same test, never with a fixed total.
class Welcome : public StartupFixture, public test_support::SuiteServers<class WelcomeServers> {
 protected:
  static void SetUpTestSuite() { StartServers(); }
  static void TearDownTestSuite() { StopServers(); }
  void SetUp() override {
    StartupFixture::SetUp();
    UseBackEnd(servers().api_url());
  }
  static int SignUps() {
    int count = 0;
    // The space after the path ends the match there, so a request to a longer path with the same
    // beginning isn't counted.
    for (const auto& line : servers().request_log())
      if (line.starts_with(std::string("POST ") + kSignUp + " ")) ++count;
    return count;
  }
  // The back end logs a request after its reply has gone: the count once the `nth` sign-up's
  // line is in (or the wait has given up).
  static int SignUpsOnceLogged(int nth) {
    servers().wait_for_request("POST", kSignUp, nth);
    return SignUps();
  }
  // A real account's token, as an earlier run would have kept it; its sign-up counted.
  static std::string MadeAccountToken() {
    // The expected total is worked out before the request goes out; counted afterwards, it might
    // or might not include the new line.
    const int made = SignUps() + 1;
    std::optional<std::string> token;
    platform::net::HttpRequest request;
    request.method = "POST";
    request.url = servers().api_url() + kSignUp;
    platform::net::process_http_client().send(request, [&](platform::net::HttpResponse reply) {
      // The marker is nine characters long, so the token begins at + 9, and 40 characters are
      // taken. A reply without the marker sets an empty string, which still ends the wait below,
      // so only a reply that never comes runs into the 20 s limit.
      const auto at = reply.body.find("\"token\":\"");
      token = at == std::string::npos ? "" : reply.body.substr(at + 9, 40);
    });
    EXPECT_TRUE(platform::net::IoPump::shared().run_until([&] { return token.has_value(); }, 20s));
    // Waiting for the log line here keeps this sign-up from turning up late and being counted
    // against the caller's own.
    EXPECT_EQ(SignUpsOnceLogged(made), made);
    return token.value_or("");
  }
};

TEST_F(Welcome, AFirstLaunchSignsUpAGuestAndOpensTheTutorialWithTheTokenSaved) {
  // No session file is what makes this a first launch.
  ASSERT_FALSE(std::filesystem::exists(GameData::path));
  const int before = SignUps();
  h_.load_scene("splash");
  // Thirty frames at 60 a second are half a second, well inside the second the logo is shown.
  Frames(30);
  EXPECT_EQ(ActiveScene(), "splash") << "the logo shows for a second";
  ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "welcome"; }));
  ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "tutorial"; }));
  EXPECT_EQ(h_.scenes().find_scene("welcome"), nullptr);
  EXPECT_EQ(SignUpsOnceLogged(before + 1), before + 1);

  // Read back from disk, not from the session in memory, so this shows that the token was really
  // saved.
  const GameData saved = SessionOnDisk();
  ASSERT_EQ(saved.user.token.value_or("").size(), 40u);
  EXPECT_TRUE(saved.user.isguest);
  const auto events = DesignEvents();
  const std::vector<std::string> expected = {"Welcome:RemoteConfigReceived", "Welcome:EnteredFirstTime",
                                             "Welcome:LoginAsGuest:LoadTutorial", "Welcome:Tutorial:Loaded",
                                             "Welcome:LoginAsGuest:Tried", "Welcome:LoginAsGuest:Successful",
                                             "Welcome:Completed"};
  // The expected events must appear next to each other and in this order, though others may come
  // before or after. The order has the tutorial loaded before the sign-up is tried, and completion
  // reported last.
  EXPECT_TRUE(std::search(events.begin(), events.end(), expected.begin(), expected.end()) != events.end())
      << ::testing::PrintToString(events);
  const auto& tokens = Kavlo::Settings::ClientSettings::Current().attributionTokens;
  // Calling front() on an empty vector is undefined, so the test has to stop here if nothing was
  // recorded.
  ASSERT_FALSE(AttributionTokens().empty());
  EXPECT_EQ(AttributionTokens().front(), tokens.firstStart);
  EXPECT_FALSE(Contains(AttributionTokens(), tokens.returningStart));
  servers().wait_for_request("POST", "/app/submit_user_behavior/");
}

TEST_F(Welcome, ATokenWithoutAFinishedTutorialIsReplacedByANewGuest) {
  const std::string old = MadeAccountToken();
  SaveSession(old, /*tutorialIsCompleted=*/false);
  // Taken after MadeAccountToken, which makes a sign-up itself; the client is then expected to add
  // exactly one more.
  const int before = SignUps();
  h_.load_scene("welcome");
  ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "tutorial"; }));
  EXPECT_EQ(SignUpsOnceLogged(before + 1), before + 1);
  const GameData saved = SessionOnDisk();
  EXPECT_EQ(saved.user.token.value_or("").size(), 40u);
  // Length alone can't tell the tokens apart, as a kept old one could have 40 characters too.
  EXPECT_NE(saved.user.token.value_or(""), old);
  EXPECT_TRUE(saved.user.isguest);
}

TEST_F(Welcome, AReturningPlayerGoesStraightToTheMenuWithoutASignUp) {
  // The same kind of token as in the test above, but with the tutorial finished: that flag alone
  // decides between the menu and a new guest.
  SaveSession(MadeAccountToken(), /*tutorialIsCompleted=*/true);
  const int before = SignUps();
  h_.load_scene("welcome");
  ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "menu"; }));
  servers().wait_for_request("POST", "/app/submit_user_behavior/");
  // An absence can't be waited for, so after the behaviour request has arrived another half second
  // is given for an unwanted sign-up to show itself.
  Frames(30);
  EXPECT_EQ(SignUps(), before);
  EXPECT_TRUE(h_.scenes().find_node("NavigationManager - main/TopBar/ResourceBar")->active_self())
      << "the menu brings back the bar the welcome screen hid";
  EXPECT_FALSE(Contains(DesignEvents(), "Welcome:EnteredFirstTime"));
  const auto& tokens = Kavlo::Settings::ClientSettings::Current().attributionTokens;
  EXPECT_TRUE(Contains(AttributionTokens(), tokens.returningStart));
  EXPECT_FALSE(Contains(AttributionTokens(), tokens.firstStart));
}

TEST_F(Welcome, AFailedSignUpOffersARetryAndHoldsTheTutorialUntilAnAccountExists) {
  UseBackEnd("http://127.0.0.1:9");  // nothing listens there
  h_.load_scene("welcome");
  // The wait is allowed 40 s, twice the default, before the missing dialog counts as a failure.
  ASSERT_TRUE(RunUntil([&] { return h_.scenes().find_node("NavigationManager - main/Dialogs/NoConnectionDialog") != nullptr; }, 40s));
  EXPECT_EQ(ActiveScene(), "welcome");
  EXPECT_FALSE(MorvaneEssentials::LoadingController::IsShowing());
  EXPECT_EQ(SessionOnDisk().user.token.value_or(""), "");

  // The address changes while the dialog is open, so the retry succeeds only if it uses the
  // current settings. The attempts before this went to the closed port and left nothing in the
  // servers' log, which is why the count can start here.
  UseBackEnd(servers().api_url());
  const int before = SignUps();
  h_.step_seconds(0.5);  // the dialog pops in
  h_.tap("NavigationManager - main/Dialogs/NoConnectionDialog/Dialog/Buttons/Retry");
  ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "tutorial"; }));
  EXPECT_EQ(SignUpsOnceLogged(before + 1), before + 1);
  EXPECT_EQ(SessionOnDisk().user.token.value_or("").size(), 40u);
}

// A back end whose quota lets no account in answers every sign-up with 400.
class RefusedSignUp : public StartupFixture, public test_support::SuiteServers<class RefusedSignUpServers> {
 protected:
  // The quota is given to the servers as they start and applies to the whole suite, so the refused
  // case needs servers apart from those of Welcome.
  static void SetUpTestSuite() {
    test_support::ServerOptions options;
    options.env = {{"TRAMZO_SIGNUP_QUOTA", "0"}};
    StartServers(options);
  }
  static void TearDownTestSuite() { StopServers(); }
};

TEST_F(RefusedSignUp, ShowsTheToastAndQuitsThreeSecondsLater) {
  UseBackEnd(servers().api_url());
  h_.load_scene("welcome");
  Kavlo::Controllers::ScreenNotice* toast = nullptr;
  // The assignment is itself the condition: the wait ends at the first non-null pointer, which is
  // kept for the checks that follow.
  ASSERT_TRUE(RunUntil([&] { return (toast = h_.scenes().find_component<Kavlo::Controllers::ScreenNotice>()); }));
  ASSERT_NE(toast->message, nullptr);
  EXPECT_EQ(toast->message->text(), WelcomeController::kTooManyAccountsText);
  // The two steps bracket the three seconds: no quit at 2.9, but one by 3.1.
  h_.step_seconds(2.9);
  EXPECT_FALSE(h_.engine().quit_requested());
  h_.step_seconds(0.2);
  EXPECT_TRUE(h_.engine().quit_requested());
  EXPECT_EQ(ActiveScene(), "welcome");
  // A refused sign-up must not leave a token behind, or the next start would find an account that
  // was never made.
  EXPECT_EQ(SessionOnDisk().user.token.value_or(""), "");
}

}  // namespace
}  // namespace startup_test
