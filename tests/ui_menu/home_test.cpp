// The home page's start-up against the real back end: what the game information brings into
// the session, how often it loads, the version alerts, the shortcuts of new players, the
// messages mark, and the three ways a load can fail.
#include <algorithm>

#include "app/ClientScenes.h"
#include "app/accounts/ForgetPasswordFormController.h"
#include "app/accounts/LoginFormController.h"
#include "app/accounts/PasswordSubmitController.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "menu/home/HomeController.h"
#include "tests/support/reliable_adverts.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/ui_menu/home_fixture.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/PageController.h"

namespace home_test {
namespace {

using Kavlo::Controllers::HomeController;

TEST_F(HomeTest, TheGameInformationFillsTheSessionAndASecondVisitDoesNotLoadItAgain) {
  // Both figures come back below: level 5 as the first of the last two analytics dimensions, and
  // 1200 coins as the bucket that starts at 1,000 and ends before 5,000.
  server_player(5, 1200);
  load_menu();
  const auto& data = DataManager::gameData();
  EXPECT_EQ(status().Value(), "initialized");
  EXPECT_EQ(data.user.level, 5);
  EXPECT_EQ(data.user.token, guest.token);  // the reply's user keeps the stored token
  EXPECT_FALSE(data.Products.empty());
  EXPECT_FALSE(data.Rooms.empty());
  EXPECT_FALSE(data.adminMessages.empty());
  // Sent by the back end and read by the rules page, the challenge card and the mini-games.
  EXPECT_FALSE(data.gameRules.empty());
  EXPECT_FALSE(data.miniGameTypes.empty());
  EXPECT_NE(data.challenge.id, 0);
  EXPECT_EQ(h_.text(kContent + "PlayerCard/Score/Value"), std::to_string(static_cast<int>(data.user.score)));
  EXPECT_FALSE(shown(kContent + "Featured/Spinner"));
  const auto dimensions = analytics.sink->of("game", "custom_dimension");
  // Stops the test here when fewer than two came, because the index size() - 2 on an unsigned size
  // would wrap round.
  ASSERT_GE(dimensions.size(), 2u);
  EXPECT_EQ(dimensions[dimensions.size() - 2].text("value"), "5");
  EXPECT_EQ(dimensions.back().text("value"), "Between 1,000 and 5,000");

  // The request count is taken from the back end and loads() from the client, so a second load
  // would show on either side. The status is still "initialized" when the scene opens again, and
  // that keeps the page from asking.
  const int initialRequests = requests("GET", "/app/v2/initial/");
  h_.load_scene("menu");
  settle(60);
  EXPECT_EQ(requests("GET", "/app/v2/initial/"), initialRequests);
  EXPECT_EQ(loads(), 1);
  EXPECT_TRUE(shown(kContent + "Featured/Challenge"));  // the challenge the session holds
  EXPECT_FALSE(shown(kContent + "Featured/HouseAdvert"));
  EXPECT_EQ(h_.text(kContent + "Featured/Challenge/Title"), *data.challenge.name);
}

TEST_F(HomeTest, ALoginDayIsCountedOncePerDate) {
  load_menu();
  // A reference into the session, so each check below reads the values as the latest load left
  // them.
  const auto& local = DataManager::gameData().localData;
  EXPECT_EQ(local.numberOfDaysLoggedIn, 1);
  EXPECT_EQ(local.lastLoginDate, HomeController::TodayText());
  // Two more loads on the same date must leave the counter at 1. Calling GetGameInfo directly
  // loads even though the status is already "initialized", and waiting for loads() to rise makes
  // sure the reply has been handled before the counter is read.
  for (int again = 0; again < 2; ++again) {
    const int before = loads();
    home().GetGameInfo();
    ASSERT_TRUE(run_until([&] { return loads() > before; }));
  }
  EXPECT_EQ(local.numberOfDaysLoggedIn, 1);
  // TodayText() is evaluated again after the date moves, so the last check compares the stored
  // date with the new day and not with the one the test began on.
  next_day();
  const int before = loads();
  home().GetGameInfo();
  ASSERT_TRUE(run_until([&] { return loads() > before; }));
  EXPECT_EQ(local.numberOfDaysLoggedIn, 2);
  EXPECT_EQ(local.lastLoginDate, HomeController::TodayText());
}

TEST_F(HomeTest, AnOptionalUpdateIsOfferedOncePerDateAndCanBeDeclined) {
  // The server's 1.1.0 differs from the app's 1.0.0 while the minimum of 0.0.1 lies below it,
  // which makes the update optional: it can be put off.
  servers().admin({"version", "--current", "1.1.0", "--minimum", "0.0.1"});
  load_menu();
  ASSERT_EQ(alerts("بروزرسانی"), 1);
  EXPECT_NE(alert_text("بروزرسانی").find("ترامزو منتشر شده است. لطفا در صورت امکان"), std::string::npos);
  // This stored date is what holds back a second offer on the same day; the check after the alert
  // closes depends on it.
  EXPECT_EQ(DataManager::gameData().localData.lastDateOfShowingUpdateDialog, HomeController::TodayText());
  tap_alert_button("بروزرسانی", HomeController::UpdateButton);
  h_.step_seconds(0.5);
  EXPECT_EQ(opened_addresses(), std::vector<std::string>{HomeController::StoreLink()});
  EXPECT_EQ(alerts("بروزرسانی"), 1);  // the store opened, the offer stays
  tap_alert_button("بروزرسانی", HomeController::NotNowButton);
  h_.step_seconds(1);
  EXPECT_EQ(alerts("بروزرسانی"), 0);

  // The version still differs here, so the stored date alone accounts for the missing alert. Once
  // next_day() has moved the date, the same call offers the update again.
  check_version();
  EXPECT_EQ(alerts("بروزرسانی"), 0);  // once a day
  next_day();
  check_version();
  EXPECT_EQ(alerts("بروزرسانی"), 1);
  h_.back();
  h_.step_seconds(1);
  EXPECT_EQ(alerts("بروزرسانی"), 0);  // closable
}

TEST_F(HomeTest, AMandatoryUpdateShowsEveryTimeAndCannotBeClosed) {
  // The minimum of 2.0.0 lies above the app's 1.0.0, so the update is mandatory and the alert has
  // a quit button where the optional one has "not now".
  servers().admin({"version", "--current", "2.0.0", "--minimum", "2.0.0"});
  load_menu();
  ASSERT_EQ(alerts("بروزرسانی"), 1);
  EXPECT_NE(alert_text("بروزرسانی").find("اجباریست"), std::string::npos);
  // The back key, a tap beside the card and the update button are tried in a row, and the single
  // count after them shows that none of the three closed the alert.
  h_.back();
  h_.tap({540, 120});  // the dimmed screen around the card
  tap_alert_button("بروزرسانی", HomeController::UpdateButton);
  h_.step_seconds(1);
  EXPECT_EQ(alerts("بروزرسانی"), 1);
  EXPECT_EQ(opened_addresses(), std::vector<std::string>{HomeController::StoreLink()});
  // No date limit applies to a mandatory update: the second check on the same day puts another
  // alert on top of the first, hence 2.
  check_version();
  EXPECT_EQ(alerts("بروزرسانی"), 2);
  // Checked before the quit button is tapped, so that a quit caused by the back key further up
  // would not pass as the button's work.
  EXPECT_FALSE(h_.engine().quit_requested());
  tap_alert_button("بروزرسانی", HomeController::QuitGameButton);
  EXPECT_TRUE(h_.engine().quit_requested());
}

TEST_F(HomeTest, AVersionDifferingInEitherDirectionIsNew) {
  load_menu();
  // `offered` follows from the versions being unequal, not from the server's being newer: 0.9.9 is
  // offered to an app at 1.0.0 too, and 10.0 counts as different with its two parts.
  struct Case {
    const char* server;
    bool offered;
  };
  // The app is 1.0.0.
  for (const Case c : {Case{"1.0.1", true}, Case{"0.9.9", true}, Case{"1.0.0", false}, Case{"10.0", true}}) {
    SCOPED_TRACE(c.server);
    servers().admin({"version", "--current", c.server, "--minimum", "0.0.1"});
    // Every case runs on the same date, so without clearing the stored date the first offer would
    // suppress the later ones.
    DataManager::gameData().localData.lastDateOfShowingUpdateDialog.reset();
    // Alerts from earlier cases stay open, so each case is judged by the difference: 1 more when
    // offered, 0 more when not.
    const int before = alerts("بروزرسانی");
    check_version();
    EXPECT_EQ(alerts("بروزرسانی") - before, c.offered ? 1 : 0);
  }
}

TEST_F(HomeTest, NewPlayersSeeNoShopRankingOrMessagesButtons) {
  struct Case {
    int startedGames, level;
    bool seasoned;
  };
  // Reaching either limit is enough, three started games or level 3. The case with 2 games and
  // level 2 sits just below both, and the last two cases each reach one limit with the other
  // figure at its lowest.
  for (const Case c : {Case{0, 1, false}, Case{2, 2, false}, Case{3, 1, true}, Case{0, 3, true}}) {
    SCOPED_TRACE(std::to_string(c.startedGames) + " games, level " + std::to_string(c.level));
    server_player(c.level, 100);
    DataManager::gameData().localData.NumberOfStartedGames = c.startedGames;
    // A visit with the status at "initialized" does not load again, so the status is set back to
    // let the level just given to the server reach the session.
    status().Value(std::string(InitializingStatus::NotStarted));
    load_menu();
    for (const char* tile : {"Shop", "Ranking", "Messages"})
      EXPECT_EQ(shown(kContent + "Shortcuts/" + tile), c.seasoned) << tile;
    // The rules shortcut and the play button do not depend on experience, so they are expected in
    // all four cases.
    EXPECT_TRUE(shown(kContent + "Shortcuts/Rules"));
    EXPECT_TRUE(shown(kContent + "Hero/Play"));
  }
}

TEST_F(HomeTest, TheMessagesButtonIsMarkedAsSoonAsOneMessageIsUnread) {
  server_player(3, 100);
  const std::string mark = kContent + "Shortcuts/Messages/" + std::string(MessageController::RedMarkName);
  load_menu();
  EXPECT_TRUE(shown(mark));  // nothing read yet

  auto& local = DataManager::gameData().localData;
  // The mark compares message ids with this list, so adding the id of each loaded message makes
  // the whole set read. The next visit loads again and must come up without the mark.
  for (const auto& message : DataManager::gameData().adminMessages) local.readedMessages.push_back(message.id);
  status().Value(std::string(InitializingStatus::NotStarted));
  load_menu();
  EXPECT_FALSE(shown(mark));

  // The new message gets an id that is not in the read list, so one unread message among read ones
  // brings the mark back.
  servers().admin({"message", "--title", "جایزه تازه", "--description", "یه هدیه برات داریم"});
  status().Value(std::string(InitializingStatus::NotStarted));
  load_menu();
  EXPECT_TRUE(shown(mark));
  // The menu has been opened three times by now and the mark was due twice, so a mark added anew
  // on each load would push the count above 3.
  EXPECT_EQ(h_.node(kContent + "Shortcuts/Messages").child_count(), 3);  // badge, label and one mark
}

TEST_F(HomeTest, ARefusedTokenResetsTheSessionAndOpensTheWelcomeScene) {
  // The client's own scenes: the welcome screen, which makes a new guest in place of the
  // refused one and opens the tutorial for it.
  client::register_client_scenes(h_.scenes());
  // The back end does not know this token and refuses it, which is the one failure that throws the
  // session away. The connection and server failures further down keep it.
  DataManager::gameData().user.token = "not-a-session";
  // An arbitrary count that no load here would produce; finding 0 afterwards, in memory and in the
  // file, proves the reset.
  DataManager::gameData().localData.numberOfDaysLoggedIn = 9;
  load_menu(false);
  // Only the welcome screen opens the tutorial, once it has signed the new guest up.
  ASSERT_TRUE(run_until([&] { return h_.scenes().active_scene_name() == "tutorial"; }));
  EXPECT_EQ(h_.scenes().find_scene("menu"), nullptr);
  // The reset also puts the status back, so the next visit to the menu loads the information for
  // the new guest.
  EXPECT_EQ(status().Value(), "notStarted");
  EXPECT_EQ(DataManager::gameData().localData.numberOfDaysLoggedIn, 0);
  // Load() reads the saved file and not the session in memory. With no token saved, value_or gives
  // an empty string and the size check fails cleanly.
  const auto token = Kavlo::Helpers::GameData::Load().user.token.value_or("");
  EXPECT_EQ(token.size(), 40u) << "a new guest's token, saved";
  EXPECT_EQ(Kavlo::Helpers::GameData::Load().localData.numberOfDaysLoggedIn, 0);  // the file too
}

TEST_F(HomeTest, WithoutAConnectionTheGameIsDisconnectedUntilARequestGetsThroughAndThenLoadsAgain) {
  Kavlo::Controllers::DeveloperMode::SetSource([] { return true; });  // no address refresh
  auto& local = DataManager::gameData().localData;
  // Copied by value, because the session's address is overwritten on the next line and has to be
  // put back later.
  const std::string backEnd = *local.DjangoServerAddress;
  // Nothing is expected to listen on this local port, so the request fails at the connection,
  // without any reply from a server.
  local.DjangoServerAddress = "http://127.0.0.1:1";
  load_menu(false);
  ASSERT_TRUE(run_until([&] { return status().Value() == "disconnected"; }));
  settle(10);
  EXPECT_TRUE(shown(kDialogs + "/NoConnectionDialog"));  // with a try-again: nothing is cached yet
  EXPECT_FALSE(shown(kContent + "Featured/Spinner"));

  // Restoring the address changes nothing by itself; the status stays "disconnected" until some
  // request succeeds.
  local.DjangoServerAddress = backEnd;
  web_test::Outcome<Kavlo::Models::UserModel> rank;
  // The rank is not looked at. A reply getting through is what moves the status to "connected",
  // and that in turn starts the load the next line waits for.
  Kavlo::Api::ServerApi::GetUserRank(&home(), rank.on_success(), rank.on_error());  // any request
  ASSERT_TRUE(run_until([&] { return loads() == 1; }));
  // The order matters as much as the values: "connected" has to come before "initialized", since
  // the renewed load follows from it.
  const std::vector<std::string> expected{"disconnected", "connected", "initialized"};
  EXPECT_EQ(statuses, expected);
  EXPECT_FALSE(DataManager::gameData().Products.empty());
}

TEST_F(HomeTest, WithCachedProductsTheConnectionProblemOffersNoTryAgain) {
  // This first load fills Products, which makes the difference to the test before: with data to
  // play on, losing the connection shows a small icon and no dialog.
  load_menu();
  Kavlo::Controllers::DeveloperMode::SetSource([] { return true; });
  DataManager::gameData().localData.DjangoServerAddress = "http://127.0.0.1:1";
  // Called directly because the status is "initialized" and a plain visit to the menu would send
  // no request that could fail.
  home().GetGameInfo();
  ASSERT_TRUE(run_until([&] { return status().Value() == "disconnected"; }));
  settle(10);
  EXPECT_FALSE(shown(kDialogs + "/NoConnectionDialog"));
  EXPECT_TRUE(shown(kDialogs + "/No_Connection_Icon"));
  EXPECT_FALSE(DataManager::gameData().Products.empty());  // the cached data stays in use
}

TEST_F(HomeTest, AServerFailureBlocksTheGameBehindAnAlertWhoseOnlyButtonQuits) {
  // The proxy stands in front of the real back end and replaces the replies to this one path with
  // a gateway error. The server is reachable, so the page must treat this as a server failure and
  // not as a lost connection.
  test_support::ReplyDroppingProxy gateway(web_test::port_of(servers().api_url()));
  gateway.fault_replies_to("/app/v2/initial/", test_support::ReplyDroppingProxy::Fault::GatewayError);
  DataManager::gameData().localData.DjangoServerAddress = gateway.url();
  Kavlo::Controllers::DeveloperMode::SetSource([] { return true; });
  load_menu(false);
  ASSERT_TRUE(run_until([&] { return alerts(std::string(HomeController::InitialErrorTitle)) == 1; }));
  EXPECT_EQ(alert_text(std::string(HomeController::InitialErrorTitle)), HomeController::InitialErrorText);
  const auto errors = analytics.sink->of("game", "error");
  // One failed load must be reported once, and the index used below needs the entry to exist.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text("severity"), "critical");
  // rfind with position 0 is a prefix test: the status code 500 must follow the fixed words, while
  // the rest of the message is left open.
  EXPECT_EQ(errors[0].text("message")->rfind("Game Initializing failed: 500 ", 0), 0u);
  h_.back();
  h_.tap({540, 120});
  h_.step_seconds(1);
  EXPECT_EQ(alerts(std::string(HomeController::InitialErrorTitle)), 1);
  tap_alert_button(std::string(HomeController::InitialErrorTitle), HomeController::ExitButton);
  EXPECT_TRUE(h_.engine().quit_requested());
}

TEST_F(HomeTest, PlayChecksTheEntryFeeBeforeMatchmaking) {
  // With 5 coins against a fee of 20 the play button leads to the dialog; the 100 coins in the
  // second half cover the fee and lead to matchmaking.
  server_player(3, 5);  // the fee is 20
  load_menu();
  h_.tap(kContent + "Hero/Play");
  h_.step_seconds(1);
  EXPECT_TRUE(shown(kDialogs + "/NotEnoughCoinDialog"));
  EXPECT_FALSE(shown("Menu/Pages/MatchMaking"));
  const auto designs = analytics.sink->of("game", "design");
  ASSERT_FALSE(designs.empty());
  // The event names the room that was too dear, here the first in the session's list.
  EXPECT_EQ(designs.back().text("event_id"), "Game:NotEnoughCoin:" + *DataManager::gameData().Rooms.front().RoomID);
  // Closes the dialog, so the second half taps the play button on an uncovered home page.
  NavigationManager::GoBack();
  h_.step_seconds(1);

  server_player(3, 100);
  status().Value(std::string(InitializingStatus::NotStarted));
  load_menu();
  h_.tap(kContent + "Hero/Play");
  h_.step_seconds(1);
  EXPECT_TRUE(shown("Menu/Pages/MatchMaking"));
}

TEST_F(HomeTest, TheBackKeyOnHomeAsksBeforeQuittingWithTheNativeAdvertInTheDialog) {
  // A failed native load shows no advert, by design: here the advert always comes.
  test_support::UseAdvertsThatAlwaysLoad(0.2, 17);
  load_menu();
  // The back key waits while a page moves.
  auto still = [] { return !MorvaneEssentials::UiNavigationManager::PageAnimation::IsPlayingAnimation; };
  // Pressing back during the page's opening animation would not open the dialog at once, and the
  // fixed wait after it could then be too short.
  ASSERT_TRUE(run_until(still));
  h_.back();
  h_.step_seconds(1.5);
  ASSERT_TRUE(shown("MenuDialogs/Exit/Frame"));
  // The advert arrives on its own schedule, later than the dialog, so its flag is awaited before
  // the headline is expected in place of the placeholder.
  ASSERT_TRUE(run_until([&] { return home().nativeAdLoaded; }));
  h_.step_frames(2);
  EXPECT_TRUE(shown("MenuDialogs/Exit/Frame/Advert/Headline"));
  EXPECT_FALSE(shown("MenuDialogs/Exit/Frame/Advert/Placeholder"));
  EXPECT_EQ(h_.text("MenuDialogs/Exit/Frame/Advert/Headline"), home().nativeAd->headline());
  home().Exit();  // already open: nothing more
  h_.tap("MenuDialogs/Exit/Frame/Stay");
  h_.step_seconds(1);
  EXPECT_FALSE(shown("MenuDialogs/Exit/Frame"));
  EXPECT_FALSE(h_.engine().quit_requested());
  ASSERT_TRUE(run_until(still));
  // Opening the dialog a second time shows that staying left it usable, and this time the other
  // button is taken.
  h_.back();
  h_.step_seconds(1.5);
  h_.tap("MenuDialogs/Exit/Frame/Quit");
  EXPECT_TRUE(h_.engine().quit_requested());
}

TEST_F(HomeTest, AnAccountThatMustChangeItsPasswordIsShownThePasswordFormOnTheProfilePage) {
  load_menu();
  // Set in the session after the load, so the next visit finds the flag without the back end
  // having to send it.
  DataManager::gameData().information.must_change_password = true;
  load_menu(false);  // back in the menu within the same run
  auto* page = h_.node(std::string(HomeController::ProfilePagePath))
                   .get_component<MorvaneEssentials::UiNavigationManager::PageController>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->node().active_in_hierarchy());
  auto* form = h_.node("Menu/Profile/List/Content/Password").get_component<Project::EditProfile::PasswordSubmitController>();
  ASSERT_NE(form, nullptr);
  // The form itself must know that the change is compulsory; reaching the profile page alone would
  // not tell it so.
  EXPECT_TRUE(form->MustChangePass);
  auto* dialog = h_.node("MenuDialogs/GuestPassword").get_component<Kavlo::Controllers::MessageController>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsOpen());
}

TEST_F(HomeTest, LoggingInFromTheProfileFormsLoadsTheGameInformationAgain) {
  load_menu();
  auto* login = h_.node("Menu/Profile/List/Content/Login").get_component<Project::EditProfile::LoginFormController>();
  auto* recovery =
      h_.node("Menu/Profile/List/Content/Login").get_component<Project::EditProfile::ForgetPasswordFormController>();
  ASSERT_NE(login, nullptr);
  ASSERT_NE(recovery, nullptr);
  // Both forms sit on the same node and each has its own callback. Pointers are used so that the
  // callbacks the page has installed are called, and an unset one fails the assertion before it is
  // called.
  for (auto* onLogin : {&login->OnLogin, &recovery->OnLogin}) {
    ASSERT_TRUE(*onLogin);
    const int before = loads();
    (*onLogin)();
    EXPECT_TRUE(run_until([&] { return loads() > before; }));
  }
}

}  // namespace
}  // namespace home_test

namespace home_test {
namespace {

TEST_F(HomeTest, TheAgeAndInstagramFormsSendTheirAnswersAndCloseOnSuccess) {
  load_menu();
  home().ShowAgeDialog();
  h_.step_seconds(1);
  ASSERT_TRUE(shown("MenuDialogs/Age/Frame"));
  h_.tap("MenuDialogs/Age/Frame/Range3");
  // The session takes the new range once the request has gone through, so this waits for the
  // reply; the file is checked separately below.
  ASSERT_TRUE(run_until([&] { return DataManager::gameData().user.ageRange == 3; }));
  h_.step_seconds(1);
  EXPECT_FALSE(shown("MenuDialogs/Age/Frame"));
  EXPECT_EQ(Kavlo::Helpers::GameData::Load().user.ageRange, 3);
  // The request may carry the changed field alone, so that an answer in this form does not send
  // other user details along.
  EXPECT_EQ(test_support::logged_fields(servers().wait_for_request("POST", "/user_management/change_user_info/")),
            std::vector<std::string>{"age_range"});

  auto& insta = *h_.node("MenuDialogs/Instagram").get_component<Kavlo::Controllers::MessageController>();
  insta.Load();
  h_.step_seconds(1);
  // The capture begins before the tap, since the message for an empty name is read from the log.
  // The empty form must also stay open.
  engine::LogCapture log;
  h_.tap("MenuDialogs/Instagram/Frame/Send");
  EXPECT_EQ(log.count(engine::LogLevel::Info, std::string(HomeController::EmptyInstagram)), 1);
  EXPECT_TRUE(shown("MenuDialogs/Instagram/Frame"));
  h_.tap("MenuDialogs/Instagram/Frame/Input");
  h_.type("painter.77");
  h_.tap("MenuDialogs/Instagram/Frame/Send");
  ASSERT_TRUE(run_until([&] { return !shown("MenuDialogs/Instagram/Frame"); }));
  EXPECT_FALSE(MorvaneEssentials::LoadingController::IsShowing());
}

}  // namespace
}  // namespace home_test

namespace home_test {
namespace {

TEST_F(HomeTest, WithoutAChallengeTheHouseAdvertShowsItsPictureAndOpensItsLink) {
  load_menu();
  auto& data = DataManager::gameData();
  // The featured place prefers a challenge; with this one emptied, the advert from the
  // configuration takes its turn.
  data.challenge = {};
  // The picture is served by the test's own back end, so it goes through a real download and the
  // sprite stays null until that ends.
  data.config.NativeUrl = servers().api_url() + "/media/banner/house_advert.png";
  data.config.NativeLink = "https://tramzo.example/";
  h_.load_scene("menu");  // back in the menu: no new load, the session decides
  settle(40);
  EXPECT_FALSE(shown(kContent + "Featured/Challenge"));
  ASSERT_TRUE(shown(kContent + "Featured/HouseAdvert"));
  auto* picture = h_.node(kContent + "Featured/HouseAdvert/Picture").get_component<engine::ui::Image>();
  ASSERT_TRUE(run_until([&] { return picture->sprite != nullptr; }));
  h_.step_seconds(1);
  EXPECT_EQ(picture->color, engine::Color{});  // opaque, untinted
  h_.tap(kContent + "Featured/HouseAdvert");
  EXPECT_EQ(opened_addresses(), std::vector<std::string>{"https://tramzo.example/"});
}

TEST_F(HomeTest, TheRankingShortcutRefreshesTheRankAndGoToRankingTapsItHalfASecondLater) {
  server_player(3, 100);
  load_menu();
  const int before = requests("GET", "/user_management/get_user_rank/");
  // Nothing may happen at 0.4 seconds, and the tap must have come after another 0.2, which
  // brackets the half second. Settling before the first check gives a request sent too early the
  // time to be counted.
  home().GoToRanking(false);
  h_.step_seconds(0.4);
  settle(5);
  EXPECT_EQ(requests("GET", "/user_management/get_user_rank/"), before);
  h_.step_seconds(0.2);
  ASSERT_TRUE(run_until([&] { return requests("GET", "/user_management/get_user_rank/") > before; }));
  // More time after the first request, so that a second one, sent by a repeated tap, would break
  // the exact count below.
  settle(10);
  EXPECT_EQ(requests("GET", "/user_management/get_user_rank/"), before + 1);
  EXPECT_EQ(h_.text(kContent + "PlayerCard/Rank/Value"), std::to_string(DataManager::gameData().user.rank));
}

}  // namespace
}  // namespace home_test

namespace menu_test {
namespace {

using HomeCard = MenuTest;

TEST_F(HomeCard, AScoreFromTheResultsIsAddedSavedAndWrittenOnTheCard) {
  DataManager::gameData().user.score = 40;
  load_menu();
  // Called on the class without a page instance: 40 + 25 gives 65, which must appear on the card
  // and in the saved file.
  Kavlo::Controllers::HomeController::UpdateScore(25);
  EXPECT_EQ(h_.text("Menu/Pages/Home/Content/PlayerCard/Score/Value"), "65");
  EXPECT_EQ(Kavlo::Helpers::GameData::Load().user.score, 65);
}

TEST_F(HomeCard, TheDueHintIsShownOnItsButtonOverTheHomePage) {
  // Three started games are enough for the ranking shortcut to be shown, and the hint needs that
  // button to stand beside.
  DataManager::gameData().localData.NumberOfStartedGames = 3;
  // The key lives in the device's preferences and not in the session, so it is cleared before the
  // test for a hint that counts as new, and again at the end for the tests that follow.
  engine::Preferences::device().delete_key("ranking");
  load_menu();
  h_.step_seconds(1);
  // Beside its button, in the first holder that lays nothing out.
  ASSERT_TRUE(shown("Menu/Pages/Home/Content/Tooltip"));
  EXPECT_EQ(h_.text("Menu/Pages/Home/Content/Tooltip/Bubble/Text"), " اینجا ببین چندم شدی");
  EXPECT_EQ(engine::Preferences::device().get_int("ranking", 0), 1);  // shown, not yet tapped
  engine::Preferences::device().delete_key("ranking");
}

struct BucketCase {
  int coins;
  const char* bucket;
};

TEST(CoinBucket, EachRoundNumberOpensTheBucketAboveIt) {
  // The lower bound belongs to the bucket: 99 is still "Under 100" while 100 opens the next one.
  // The values sit on both sides of most limits, and 100000 falls into the last bucket, which has
  // no upper end.
  for (const BucketCase c : {BucketCase{0, "Under 100"}, BucketCase{99, "Under 100"},
                             BucketCase{100, "Between 100 and 1,000"}, BucketCase{999, "Between 100 and 1,000"},
                             BucketCase{1000, "Between 1,000 and 5,000"}, BucketCase{5000, "Between 5,000 and 10,000"},
                             BucketCase{9999, "Between 5,000 and 10,000"}, BucketCase{10000, "Between 10,000 and 100,000"},
                             BucketCase{99999, "Between 10,000 and 100,000"}, BucketCase{100000, "On 100,000"}})
    EXPECT_EQ(Kavlo::Controllers::HomeController::CoinBucket(c.coins), c.bucket) << c.coins;
}

}  // namespace

}  // namespace menu_test
