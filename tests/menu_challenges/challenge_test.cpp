// The challenge card and page over the real back end: the countdown, the help once per
// challenge, the leaderboard and the own standing, and play counting free tries before the fee.
#include <fstream>
#include <string>

#include "backend/helpers/Helper.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "menu/challenges/ChallengeRankingListCellView.h"
#include "menu/medals/MedalController.h"
#include "menu/minigames/GameCardController.h"
#include "tests/menu_challenges/challenge_fixture.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/temp_dir.h"

namespace challenge_test {
namespace {

using Cell = Controllers::Scrollers::GameList::ChallengeRankingListCellView;

// Drives the challenge card and page through taps and clock changes, and compares what they show
// with the session data, the requests sent and the back end's own records. A test usually prepares
// the back end, loads the menu, adjusts the session copy and only then opens the page, since the
// page fetches the challenge info when it opens. The wall clock decides how much time is left,
// while stepping frames lets the countdown notice it, so the countdown tests move both.
TEST_F(ChallengeTest, WithoutAChallengeTheCardIsHidden) {
  // The challenge has to end before the menu loads, so that the session receives none and keeps
  // the id 0.
  servers().admin({"end-challenge"});
  load_menu();
  EXPECT_EQ(DataManager::gameData().challenge.id, 0);
  EXPECT_FALSE(shown(kCard));
}

TEST_F(ChallengeTest, TwoHoursAndFiveSecondsLeftShowTheHoursOnTheCardAndEveryUnitOnThePage) {
  load_menu();
  open_page();
  // This leaves 7205 seconds: 2 hours, 0 minutes and 5 seconds. The card names only the largest
  // unit, "2" hours, while the page lists every unit as "2 : 0 : 5".
  h_.wall_clock().set(end_of_challenge() - engine::from_seconds(2 * 3600 + 5));
  // Called directly so the texts follow the moved clock at once, without waiting for the
  // countdown's next tick.
  challenge().setChallengeCardProperties();
  EXPECT_EQ(h_.text(kCard + "/Time"),
            std::string(ChallengeController::kUntilTheEnd) + ChallengeController::kHours + "2");
  EXPECT_EQ(h_.text(kPage + "TopCard/TimePill/Time"), "2 : 0 : 5");
  // 86400 - 7200 is 79200 seconds, or 22 hours. Added to the 2 hours and 5 seconds left, that
  // makes exactly one day and 5 seconds, hence "1 : 0 : 0 : 5".
  h_.wall_clock().advance_seconds(-(86'400 - 2 * 3600));  // 22 hours earlier: the days lead
  challenge().setChallengeCardProperties();
  EXPECT_EQ(h_.text(kPage + "TopCard/TimePill/Time"), "1 : 0 : 0 : 5");
}

TEST_F(ChallengeTest, AnEndedChallengeHidesCardAndPlayAndStopsTheCountdown) {
  load_menu();
  kind_unlocked(true);
  open_page();
  ASSERT_TRUE(shown(kPage + "Play"));
  h_.wall_clock().set(end_of_challenge() - engine::from_seconds(3));
  // Stepping frames leaves the wall clock where it was set, so after 1.1 seconds of frames the
  // text still reads 3 seconds. The extra tenth makes sure that a one-second tick falls inside the
  // step.
  h_.step_seconds(1.1);
  EXPECT_EQ(h_.text(kPage + "TopCard/TimePill/Time"), "0 : 0 : 3");
  h_.wall_clock().advance_seconds(2);
  h_.step_seconds(1.1);
  const std::string last = h_.text(kPage + "TopCard/TimePill/Time");
  EXPECT_EQ(last, "0 : 0 : 1");
  // One second past the end, the tick hides the card and the play button and leaves the last text,
  // "0 : 0 : 1", in place.
  h_.wall_clock().set(end_of_challenge() + engine::from_seconds(1));
  h_.step_seconds(1.1);
  EXPECT_FALSE(shown(kCard));
  EXPECT_FALSE(shown(kPage + "Play"));
  // Both clocks move on again, so a countdown that was still running would have rewritten the
  // text.
  h_.wall_clock().advance_seconds(3);
  h_.step_seconds(3);
  EXPECT_EQ(h_.text(kPage + "TopCard/TimePill/Time"), last);  // stopped
}

TEST_F(ChallengeTest, TheHelpOpensByItselfOncePerChallenge) {
  // Keeps open_page() from marking this challenge as seen, which would stop the help from opening
  // by itself.
  helpSeen = false;
  load_menu();
  const auto id = DataManager::gameData().challenge.id;
  open_page();
  EXPECT_FALSE(shown(kPage + "Help"));
  // The help comes up about a second after the page, not together with it, so it is checked on
  // both sides of the delay.
  h_.step_seconds(1.1);
  ASSERT_TRUE(shown(kPage + "Help"));
  EXPECT_EQ(h_.text(kPage + "Help/Card/Text"), *DataManager::gameData().challenge.help);
  // Opening the help stores the challenge's id. With helpSeen false the fixture writes nothing
  // here, so this stored id alone keeps the help closed on the second visit.
  EXPECT_EQ(DataManager::gameData().localData.lastChallengeSeen, id);
  h_.tap(kPage + "Help/Card/Close");
  EXPECT_FALSE(shown(kPage + "Help"));
  h_.back();
  settle(40);
  ASSERT_FALSE(shown("Menu/Pages/Challenge"));
  open_page();
  // Two seconds is well past the delay after which the help opened the first time.
  h_.step_seconds(2);
  EXPECT_FALSE(shown(kPage + "Help"));
  h_.tap(kPage + "TopCard/Info");  // the player can still ask for it
  EXPECT_TRUE(shown(kPage + "Help"));
}

TEST_F(ChallengeTest, RowsPastTheRewardsHaveNoPrizeAndTheOwnRowShowsThePlayersPlace) {
  const auto first = rival(90);
  rival(70);
  rival(50);
  rival(30);
  // The board becomes 90, 70, 50, 40, 30, which puts the player fourth, one place below the last
  // of the three rewards.
  servers().admin({"challenge-score", "--id", std::to_string(guest.id), "--score", "40"});
  load_menu();
  open_page();
  const auto& rewards = challenge().Shown().rewards;
  ASSERT_EQ(rewards.size(), 3u);
  for (int place = 1; place <= 5; ++place) {
    SCOPED_TRACE(place);
    const std::string row = kRows + "Row " + std::to_string(place);
    ASSERT_TRUE(shown(row));
    EXPECT_EQ(h_.text(row + "/Rank"), std::to_string(place) + ".");
    // Places count from 1 and rewards from 0, so place 3 reads rewards[2], and places 4 and 5 have
    // no reward to read.
    if (place <= 3)
      EXPECT_EQ(h_.text(row + "/Prize"), Kavlo::Helpers::Helper::GetPrizeText(rewards[place - 1]));
    else
      EXPECT_FALSE(shown(row + "/Prize"));
  }
  EXPECT_EQ(h_.text(kRows + "Row 1/Score"), "90");
  EXPECT_EQ(h_.text(kRows + "Row 4/Name"), *guest.username + Cell::kYou);  // 40 is fourth
  ASSERT_TRUE(shown(kPage + "OwnRow"));
  EXPECT_EQ(h_.text(kPage + "OwnRow/Rank"), "4.");
  EXPECT_EQ(h_.text(kPage + "OwnRow/Name"), ChallengeController::kYou);
  EXPECT_EQ(h_.text(kPage + "OwnRow/Score"), "40");
  EXPECT_FALSE(shown(kPage + "OwnRow/Prize"));

  // The fixture replaced the profile opener, so these taps only record the user id and the page
  // they came from.
  h_.tap(kRows + "Row 1");
  h_.tap(kPage + "OwnRow");
  ASSERT_EQ(opened_profiles().size(), 2u);
  EXPECT_EQ(opened_profiles()[0], std::make_pair(first.id, std::string("ChallengePage")));
  EXPECT_EQ(opened_profiles()[1].first, guest.id);
}

TEST_F(ChallengeTest, APlayerWhoNeverTriedHasNoOwnRow) {
  rival(10);
  load_menu();
  open_page();
  EXPECT_TRUE(shown(kRows + "Row 1"));
  EXPECT_FALSE(shown(kPage + "OwnRow"));
}

TEST_F(ChallengeTest, FreeTriesAreCountedThenEachTryCostsTheFee) {
  server_player(5, 100);
  load_menu();
  kind_unlocked(true);
  open_page();
  // Read from the config instead of being written here, so the test follows whatever allowance the
  // back end sends.
  const int free = DataManager::gameData().config.maxFreeTryChallenge;
  ASSERT_GT(free, 0);
  // The price text shows the tries used before this one. With an allowance of 3, used would run 0,
  // 1, 2, and the next play would be the first to cost coins.
  for (int used = 0; used < free; ++used) {
    SCOPED_TRACE(used);
    EXPECT_EQ(h_.text(kPage + "Play/Price/Text"), ChallengeController::PriceText(0, used, free));
    EXPECT_EQ(h_.text(kPage + "Play/Label"), ChallengeController::kSetARecord);
    play();
    EXPECT_EQ(challenge().Shown().numOfTry, used + 1);
    EXPECT_NE(toast().find(ChallengeController::kTryCountedEnd), std::string::npos);
  }
  // Coins are compared on the back end and in the session, since a fee taken on just one side
  // would leave the two apart.
  EXPECT_EQ(server_coins(), 100);
  EXPECT_EQ(DataManager::gameData().user.coin, 100);
  const int fee = challenge().Shown().coinRequired;
  ASSERT_GT(fee, 0);
  EXPECT_EQ(h_.text(kPage + "Play/Price/Text"), "<sprite=0>" + std::to_string(fee));
  EXPECT_EQ(h_.text(kPage + "Play/Label"), ChallengeController::kTryAgain);

  // The first try past the allowance still raises numOfTry, and takes the fee exactly once on both
  // sides.
  play();
  EXPECT_EQ(challenge().Shown().numOfTry, free + 1);
  EXPECT_EQ(server_coins(), 100 - fee);
  EXPECT_EQ(DataManager::gameData().user.coin, 100 - fee);
  EXPECT_FALSE(LoadingController::IsShowing());
  int starts = 0;
  // Each matching event adds 1. Free and paid tries are both reported, so the total is free + 1.
  for (const auto& e : analytics.sink->of("game", "design")) starts += e.text("event_id") == "Challenge:Start";
  EXPECT_EQ(starts, free + 1);
}

TEST_F(ChallengeTest, TooFewCoinsForTheFeeShowTheNotice) {
  // Every score entered this way also counts as a try, which is why numOfTry is already 3 when the
  // page opens.
  for (int i = 0; i < 3; ++i)  // the free tries are used up
    servers().admin({"challenge-score", "--id", std::to_string(guest.id), "--score", "5"});
  struct Case {
    const char* name;
    int serverCoins, sessionCoins;
    bool sent;  // the session thought it had enough; the back end knows better
  };
  load_menu();
  kind_unlocked(true);
  // With 10 coins in the session the client refuses by itself and sends nothing. With 500 in the
  // session but 10 on the back end, the request goes out and is refused there.
  for (const Case& c : {Case{"the phone knows", 10, 10, false}, Case{"the back end knows", 10, 500, true}}) {
    SCOPED_TRACE(c.name);
    server_player(5, c.serverCoins);
    // Set after the back end's value, so that the session can disagree with it.
    DataManager::gameData().user.coin = c.sessionCoins;
    open_page();
    const int sent = requests("POST", "/event/start_challenge/");
    play();
    EXPECT_EQ(requests("POST", "/event/start_challenge/") - sent, c.sent ? 1 : 0);
    EXPECT_TRUE(shown(home_test::kDialogs + "/NotEnoughCoinDialog"));
    EXPECT_FALSE(LoadingController::IsShowing());
    // In the second case the session has to drop from 500 to the back end's 10, so the refusal
    // also corrects the stale count.
    EXPECT_EQ(DataManager::gameData().user.coin, c.serverCoins);
    EXPECT_EQ(server_coins(), c.serverCoins);
    EXPECT_EQ(challenge().Shown().numOfTry, 3);
    h_.back();  // the notice, then the page
    settle(20);
    h_.back();
    settle(40);
  }
}

TEST_F(ChallengeTest, ALockedKindTellsTheLevelInsteadOfPlaying) {
  load_menu();
  // Locks the kind in the session only, with a level that the toast must repeat.
  kind_unlocked(false, 12);
  open_page();
  EXPECT_EQ(h_.text(kPage + "Play/Label"), ChallengeController::kLocked);
  EXPECT_EQ(h_.text(kPage + "Play/Price/Text"), "");
  const int sent = requests("POST", "/event/start_challenge/");
  h_.tap(kPage + "Play");
  EXPECT_EQ(toast(), std::string(ChallengeController::kLockedToastStart) + "12" + ChallengeController::kLockedToastEnd);
  // Gives a request time to reach the back end, so an unchanged count really means that none was
  // sent.
  settle(10);
  EXPECT_EQ(requests("POST", "/event/start_challenge/"), sent);
}

TEST_F(ChallengeTest, AFailedInfoRequestClosesThePage) {
  load_menu();
  test_support::ReplyDroppingProxy gateway(web_test::port_of(servers().api_url()));
  gateway.fault_replies_to("/event/get_challenge_info/", test_support::ReplyDroppingProxy::Fault::GatewayError);
  // The address changes only after the menu has loaded, so the menu itself came over the direct
  // connection. From here requests pass through the gateway, which spoils the replies to the
  // challenge info alone.
  DataManager::gameData().localData.DjangoServerAddress = gateway.url();
  h_.tap(kCard);
  ASSERT_TRUE(run_until([&] { return gateway.dropped() == 1 && !LoadingController::IsShowing(); }));
  // The page may take a moment to close after the loading screen has gone, hence the separate wait
  // of up to three seconds.
  EXPECT_TRUE(run_until([&] { return !shown("Menu/Pages/Challenge"); }, std::chrono::seconds(3)));
  EXPECT_TRUE(shown(home_test::kDialogs + "/No_Connection_Icon"));
  EXPECT_TRUE(shown(kCard));
}

TEST_F(ChallengeTest, AMiniGameChallengeWithoutANameShowsItsKindsCardAndLevelMedals) {
  const auto file = test_support::own_temp_dir("menu-challenges") / "unnamed.json";
  // There is no "name" here, so the titles have to come from mini-game kind 2. The card puts a
  // prefix before the kind's title, while the page shows the title alone.
  std::ofstream(file) << R"({"game": 2, "type": 1, "days": 3, "coin_required": 25, "front_color": "FFFFFF",
                             "back_color1": "8E44AD", "back_color2": "2C0F3A", "rewards": [{"coin": 400}]})";
  servers().admin({"challenge", "--file", file.string()});
  load_menu();
  const auto& data = DataManager::gameData();
  const auto* kind = Kavlo::Helpers::Helper::FindMiniGameByID(2);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(h_.text(kCard + "/Title"), std::string(ChallengeController::kChallengeOf) + *kind->persianTitle);
  ASSERT_TRUE(shown(kCard + "/GameCardSlot/GameCard"));
  EXPECT_FALSE(shown(kCard + "/Icon"));
  EXPECT_EQ(h_.text(kCard + "/GameCardSlot/GameCard/Card/Name"), kind->persianName.value_or(""));
  // The challenge brings no medals of its own, so the three on the page stand for the kind's
  // levels 1 to 3.
  EXPECT_EQ(data.challenge.medals.size(), 0u);

  open_page(kCard + "/GameCardSlot/GameCard");
  EXPECT_EQ(h_.text(kPage + "TopCard/Name"), *kind->persianTitle);
  EXPECT_TRUE(shown(kPage + "TopCard/GameCardSlot/GameCard"));
  EXPECT_FALSE(shown(kPage + "TopCard/Icon"));
  ASSERT_EQ(h_.node(kPage + "TopCard/Medals").child_count(), 3u);
  for (int level = 1; level <= 3; ++level) {
    auto* medal =
        h_.node(kPage + "TopCard/Medals/Medal " + std::to_string(level)).get_component<Controllers::MedalController>();
    EXPECT_EQ(medal->TooltipShown(), Controllers::MedalController::TooltipText(*kind->persianTitle, level));
  }
}

TEST_F(ChallengeTest, ACustomChallengeShowsItsColoursAndTheScoreOrTheGuideOnPlay) {
  const auto file = test_support::own_temp_dir("menu-challenges") / "custom.json";
  // A challenge without a game, so there is nothing to start from the page and the play button
  // takes on other roles. The colours come without a leading "#", which the expected values add
  // before parsing.
  std::ofstream(file) << R"({"type": 2, "days": 2, "name": "چالش عکس هفته", "help": "بهترین عکس را بفرست.",
                             "front_color": "FFE082", "back_color1": "FF5C8A", "back_color2": "6D1B7B"})";
  servers().admin({"challenge", "--file", file.string()});
  load_menu();
  auto* card = h_.node(kCard).get_component<engine::ui::Panel>();
  EXPECT_EQ(card->color, *engine::Color::parse("#FF5C8A"));
  EXPECT_EQ(card->gradient_to, *engine::Color::parse("#6D1B7B"));
  EXPECT_EQ(h_.text(kCard + "/Title"), "چالش عکس هفته");

  open_page();
  EXPECT_EQ(h_.text(kPage + "Play/Label"), ChallengeController::kGuide);
  // Without a score the play button itself opens the help, so the separate info button stays
  // hidden.
  EXPECT_FALSE(shown(kPage + "TopCard/Info"));
  h_.tap(kPage + "Play");
  EXPECT_TRUE(shown(kPage + "Help"));
  EXPECT_EQ(h_.text(kPage + "Help/Card/Text"), "بهترین عکس را بفرست.");
  h_.tap(kPage + "Help/Card/Close");
  h_.back();
  settle(40);

  servers().admin({"challenge-score", "--id", std::to_string(guest.id), "--score", "75"});
  // The page has to be opened again, because the score was entered on the back end and arrives
  // with the info request.
  open_page();
  EXPECT_EQ(h_.text(kPage + "Play/Label"), std::string("75") + ChallengeController::kYourScore);
  // Once there is a score the button only displays it and is disabled, so the info button returns
  // as the way to the help.
  EXPECT_FALSE(h_.node(kPage + "Play").get_component<engine::ui::Panel>()->enabled());
  EXPECT_TRUE(shown(kPage + "TopCard/Info"));
}

}  // namespace
}  // namespace challenge_test
