// The round controller in the shipped game scene on the harness: the real canvas, recognition
// input and predictor, with the room held by the test (its state decoded from the real schema
// encoder's bytes: four players, three word pairs, then patches) or with no room (offline).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/ClientScenes.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/settings/ClientSettings.h"
#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "match/FinishDialogController.h"
#include "match/RivalBoardManager.h"
#include "match/TimerController.h"
#include "menu/adverts/ADController.h"
#include "menu/shop/ShopController.h"
#include "platform/analytics/emulated_analytics.h"
#include "platform/openers/desktop_openers.h"
#include "tests/match/match_fixture.h"
#include "tests/support/held_room.h"
#include "tests/support/reliable_adverts.h"
#include "tests/support/screenshots.h"
#include "tools/finger/SyntheticFinger.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/RoutineExecutor.h"
#include "ui/navigation/SceneController.h"

namespace {

using namespace match_test;
using test_support::HeldRoom;
using Kavlo::Helpers::PlatformServices;
using platform::room::MessageValue;
using Tensor = platform::inference::Tensor;

// Puts the round controller on the harness with a room the test feeds by hand. `Load` places the
// room in the matchmaking statics and then loads the scene. Tests apply patches or deliver
// messages to it, then read node texts, the messages in `room->sent` and the analytics events in
// `sink`.
class GameScene : public MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    client::register_client_scenes(h_.scenes());
    drawing::DrawingManager::isMobile = false;
    // The fixture keeps its own pointer to the sink, so tests can read the events after the
    // analytics object has been handed over.
    auto analytics = std::make_unique<platform::analytics::EmulatedAnalytics>(sink, PlatformServices::UtcNow);
    analytics->initialize();
    PlatformServices::UseAnalytics(std::move(analytics));
    // A static flag that outlives a scene. Left true by an earlier test, it would make the results
    // look open before the match ends.
    FinishDialogController::IsEnable = false;
    auto& data = DataManager::gameData();
    data.user.username = "بازیکن-0";  // the held room's own player
    data.user.coin = 100;
    data.user.level = 5;
  }
  void TearDown() override {
    // The fixture's own additions are undone before the base class takes down what they were built
    // on.
    PlatformServices::UseAnalytics(nullptr);
    Kavlo::Controllers::MessageController::ClearQueue();
    MatchFixture::TearDown();
  }
  // The game scene with the held room in a match already started (or offline without it).
  GameManager& Load(bool online = true) {
    // The previous match's scene goes first, as it does before a player's next match.
    if (h_.scenes().find_scene("game")) {
      h_.scenes().unload_async("game");
      // Unloading is asynchronous. The frames let the old scene go before the new one is looked up
      // by the same name.
      h_.step_frames(2);
    }
    // The room holds its full state and is published before the scene loads, so the controller
    // finds a match already under way. An offline load does not clear these statics, so it belongs
    // before any online load in a test.
    if (online) {
      room = std::make_shared<HeldRoom>("session0");
      room->Apply("full-state");
      MatchMakingController::_room = room;
      MatchMakingController::IsConnected = true;
      MatchMakingController::RoomID = "beginners";
    }
    // Coin changes are committed through the top bar. Without one the match runs on but pays
    // nothing, as a test further down shows.
    EnsureTopBar();
    h_.load_scene("game");
    h_.step_frames(3);
    // The reference belongs to the scene just loaded. After another `Load` an older one must not
    // be used.
    return *GameManager::Instance();
  }
  // The class names come from the predictor inside the game scene, so that scene must be loaded
  // before this, `Output` or an expected text is used.
  const std::vector<std::string>& Persian() {
    return engine::find_component_in_scene<drawing::DrawingPredictor>(*h_.scenes().find_scene("game"))->PersianClasses();
  }
  std::string Text(const std::string& path) { return h_.text(path); }
  // A network output whose best classes are `best` (best first); the rest far below.
  std::shared_ptr<Tensor> Output(const std::vector<int>& best, float top = 8) {
    // Scores fall by one per place: {50, 7, 3} with a top of 8 gives 8, 7 and 6, and all other
    // classes -5. The ranking is therefore the order of the list, without ties.
    std::vector<float> values(Persian().size(), -5.0f);
    for (std::size_t i = 0; i < best.size(); ++i) values[static_cast<std::size_t>(best[i])] = top - static_cast<float>(i);
    return std::make_shared<Tensor>(std::vector<int>{1, static_cast<int>(values.size())}, values);
  }
  static std::shared_ptr<Tensor> Input() {
    // A 32x32 single-channel picture, 1024 values, all 255 but one.
    std::vector<float> values(1024, 255.0f);
    values[5] = 0;
    return std::make_shared<Tensor>(std::vector<int>{1, 32, 32, 1}, values);
  }
  std::vector<std::string> Attributions() {
    std::vector<std::string> tokens;
    // Tokens come in the order the events were recorded. The token is dereferenced unchecked, so
    // every attribution event in the sink must carry one.
    for (const auto& r : sink->of("attribution", "event")) tokens.push_back(*r.text("token"));
    return tokens;
  }
  // Rivals count from 1, as in the node names. Lines already marked for destruction may still hang
  // in the tree and are left out.
  int BoardLines(int rival) {
    int lines = 0;
    for (engine::Node* line : h_.node("GameCanvas/PlayersBoards/Rival" + std::to_string(rival) + "/DrawingArea/Lines").children())
      if (!line->is_destroying()) ++lines;
    return lines;
  }

  // Null until an online match is set up. Tests use it to play the server's part.
  std::shared_ptr<HeldRoom> room;
  std::shared_ptr<platform::analytics::MemorySink> sink = std::make_shared<platform::analytics::MemorySink>();
};

TEST_F(GameScene, OfflineTheRoundShowsGuessesOfADrawingAndSendsNothing) {
  if (!finger::SyntheticFinger::HasDrawings()) GTEST_SKIP() << "no doodle folder to draw from";

  GameManager& round = Load(false);
  EXPECT_TRUE(round.OfflineMode());
  EXPECT_FALSE(h_.node("GameCanvas/StartingTimer").active_self());
  finger::SyntheticFinger hand;
  ASSERT_TRUE(hand.Prepare("clock")) << hand.Problem();
  while (hand.Feed(h_.input())) h_.step_frames();
  // The wait is bounded by real time, not by frames. If no guess comes within 20 seconds the loop
  // ends and the expectations below fail, rather than the test hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (round.PreviousDetectedClass() == GameManager::kBlankGuess && std::chrono::steady_clock::now() < deadline) {
    h_.step_frames();
    // A short real pause between frames, as stepping the harness alone would spin through them.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  EXPECT_GT(round.PointCount(), 0);
  // Class 76 is the clock. The question mark marks a guess that matches no offered word.
  EXPECT_EQ(Text("GameCanvas/Guess"), Persian()[76] + "؟") << "clock, a guess: offline no word is offered";
  // Offline, words given by the tutorial are judged; no room hears of it.
  round.CheckUserDrawing(Output({77}), Input(), 76, 77);
  // Class 77 is one of the two words passed in, so it is accepted and shown without a question
  // mark. In an online match the same result would set the sending state.
  EXPECT_FALSE(round.IsSending());
  EXPECT_EQ(Text("GameCanvas/Guess"), Persian()[77]);
}

TEST_F(GameScene, AStartedMatchShowsThePairWiresTheRivalsAndDrawsTheirStrokes) {
  GameManager& round = Load();
  EXPECT_FALSE(round.OfflineMode());
  EXPECT_EQ(round.RivalCount(), 3u);
  // The pair in the room's first state is classes 3 and 7. The judging tests below pass the same
  // two numbers.
  EXPECT_EQ(Text("GameCanvas/Words/Word1/Text"), Persian()[3]);
  EXPECT_EQ(Text("GameCanvas/Words/Word2/Text"), Persian()[7]);
  EXPECT_EQ(Text("GameCanvas/Words/Word1/Score/Text"), "4");
  EXPECT_EQ(Text("GameCanvas/Words/Word2/Score/Text"), "6");
  EXPECT_EQ(Text("GameCanvas/PlayersBoards/Rival1/Name"), "بازیکن-1");
  EXPECT_EQ(Text("GameCanvas/PlayersBoards/Rival3/Name"), "بازیکن-3");
  // What each rival drew before the scene came: one line of one point.
  for (int rival = 1; rival <= 3; ++rival) EXPECT_EQ(BoardLines(rival), 1);
  RivalBoardManager* board = round.RivalBoard("session1");
  ASSERT_NE(board, nullptr);
  // Looks the line up afresh on each call. Child 0 is enough because every board is expected to
  // hold a single line.
  auto lineOf = [&](int rival) {
    return h_.node("GameCanvas/PlayersBoards/Rival" + std::to_string(rival) + "/DrawingArea/Lines").child(0).get_component<drawing::Line>();
  };
  EXPECT_EQ(lineOf(1)->points().size(), 1u);
  // Sixty more points of each rival arrive: no line twice, no point lost.
  room->Apply("patch-append-points");
  for (int rival = 1; rival <= 3; ++rival) {
    EXPECT_EQ(BoardLines(rival), 1);
    // The one point drawn before plus the sixty of the patch. A replayed state would show up here
    // as extra points, or above as a second line.
    EXPECT_EQ(lineOf(rival)->points().size(), 61u);
  }
  // The own player scores and moves on; a rival leaves the room.
  room->Apply("patch-replace-and-remove");
  // Time for the change to reach the screen before the texts are read.
  h_.step_seconds(1);
  EXPECT_EQ(Text("GameCanvas/PlayersBoards/Me/Progress"), "9");
  EXPECT_EQ(round.WordCounter(), 1);
  EXPECT_EQ(Text("GameCanvas/Words/Word1/Text"), Persian()[11]);
}

TEST_F(GameScene, JudgingReportsTheBetterRankedOfferedWordOnceAndShowsOtherGuessesAsQuestions) {
  GameManager& round = Load();
  const auto& persian = Persian();
  struct Case {
    const char* what;
    std::vector<int> best;
    float top;
    int numOfBestGuesses;
    std::string reported;  // the "next" message, or "" for none
    std::string guess;
  };
  // Outputs in the first case are 8, 7 and 6: class 7 outranks class 3, so it is reported although
  // 3 is the first word of the pair. In the second, class 3 is fourth, outside the three looked
  // at, so the top class 50 is shown as a question. The third has its best class exactly on the
  // limit and keeps the blank "?".
  const std::vector<Case> cases = {
      {"both words among the best three: the better-ranked one", {50, 7, 3}, 8, 3, "7", persian[7]},
      {"an offered word fourth is not enough", {50, 51, 52, 3}, 8, 3, "", persian[50] + "؟"},
      {"a best guess at -1.0 or less is no guess", {50}, -1.0f, 3, "", "?"},
      {"no best guesses looked at: nothing is recognised", {3, 7}, 8, 0, "", persian[3] + "؟"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same room serves all cases, so earlier messages must go before this case's are counted.
    room->sent.clear();
    round.numOfBestGuesses = c.numOfBestGuesses;
    round.ShowNextWords();  // a fresh pair state: blank guess, not sending
    round.CheckUserDrawing(Output(c.best, c.top), Input(), 3, 7);
    const auto next = room->Sent("next");
    if (c.reported.empty()) {
      EXPECT_TRUE(next.empty());
      EXPECT_FALSE(round.IsSending());
    } else {
      ASSERT_EQ(next.size(), 1u);
      EXPECT_NE(next[0].find("\"word\":" + c.reported), std::string::npos) << next[0];
      EXPECT_NE(next[0].find("\"currentPaint\":0"), std::string::npos) << next[0];
      // Reporting stores the input picture, and all 1024 values of it are expected.
      EXPECT_EQ(round.AiInputArray().size(), 1024u);
      EXPECT_TRUE(round.IsSending());
      // While it is being reported, another prediction is not judged.
      round.CheckUserDrawing(Output({3}), Input(), 3, 7);
      // The second prediction names class 3, also an offered word, so it would have been reported
      // had the sending state not blocked it.
      EXPECT_EQ(room->Sent("next").size(), 1u);
    }
    // For the reported case this also shows that the ignored prediction did not overwrite the
    // text: it still reads class 7, not class 3.
    EXPECT_EQ(Text("GameCanvas/Guess"), c.guess);
  }
}

TEST_F(GameScene, TheSameGuessIsNotWrittenAgainNorItsSoundReplayed) {
  GameManager& round = Load();
  round.CheckUserDrawing(Output({50}), Input(), 3, 7);
  // Counted after the first guess, so its own sound is not part of the comparison.
  const int sounds = h_.audio().one_shots_played();
  round.CheckUserDrawing(Output({50}), Input(), 3, 7);
  EXPECT_EQ(h_.audio().one_shots_played(), sounds);
  round.CheckUserDrawing(Output({51}), Input(), 3, 7);
  EXPECT_EQ(h_.audio().one_shots_played(), sounds + 1);
}

TEST_F(GameScene, TheCountdownShowsOnlyThreeTwoOneAndSoundsAtTwo) {
  GameManager& round = Load();
  engine::Node& number = h_.node("GameCanvas/StartingTimer/Number");
  auto* text = number.get_component<engine::ui::Text>();
  // A marker that the countdown never writes. As long as it stands, the text was not touched.
  text->set_text("-");
  struct Step {
    std::uint8_t value;
    std::string shown;
    int sounds;
  };
  // The values that show nothing, 0 and 4, come first while the marker is still in place. After 3
  // is shown, an untouched text could no longer be told from the marker.
  const Step steps[] = {{0, "-", 0}, {4, "-", 0}, {3, "3", 0}, {2, "2", 1}, {1, "1", 0}};
  for (const auto& step : steps) {
    const int before = h_.audio().one_shots_played();
    round.OnReadyTimerChange(step.value);
    // Printed as an int because a `std::uint8_t` would come out as a character.
    EXPECT_EQ(text->text(), step.shown) << int(step.value);
    EXPECT_EQ(h_.audio().one_shots_played() - before, step.sounds) << int(step.value);
  }
}

TEST_F(GameScene, AttributionTokensGoOnlyForLevelsOneToTwenty) {
  const auto& tokens = Kavlo::Settings::ClientSettings::Current().matchLevelTokens;
  // The two ends of the counted range and the first level beyond each.
  for (int level : {1, 20, 21, 0}) {
    SCOPED_TRACE(level);
    // Loading the scene sends the first token itself, so the sink is emptied and the level set
    // before `Load`, not after.
    sink->clear();
    DataManager::gameData().user.level = level;
    GameManager& round = Load();
    round.OnClearClick(false);
    // One free skip, so that the skip goes through whatever the coins are.
    DataManager::gameData().user.skips = 1;
    round.OnSkipClick();
    const bool counted = level >= 1 && level <= 20;
    // Level 1 uses entry 0 and level 20 entry 19. The lookups sit inside the condition, so levels
    // 0 and 21 never index the tables.
    const std::vector<std::string> expected =
        counted ? std::vector<std::string>{tokens.load[level - 1], tokens.clear[level - 1], tokens.skip[level - 1]}
                : std::vector<std::string>{};
    EXPECT_EQ(Attributions(), expected);
  }
}

TEST_F(GameScene, ASkipNeedsAFreeSkipOrItsPriceAndIsPaidWhenTheServerAnswers) {
  struct Case {
    const char* what;
    int skips, coins;
    bool sent;
    int skipsAfter, coinsAfter;
  };
  // The last case is one coin short of the price of 12, so nothing is sent and nothing paid. With
  // a free skip in hand the coins are not touched.
  const Case cases[] = {
      {"a free skip", 2, 0, true, 1, 0},
      {"paid with coins", 0, 50, true, 0, 50 - 12},
      {"too few coins", 0, 11, false, 0, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& user = DataManager::gameData().user;
    user.skips = c.skips;
    user.coin = c.coins;
    MatchMakingController::SkipPrice = 12;
    GameManager& round = Load();
    round.OnSkipClick();
    // Each `Load` makes a new room, so the count covers this case alone.
    EXPECT_EQ(room->Sent("skip").size(), c.sent ? 1u : 0u);
    // Nothing is paid until the server moves the player on.
    EXPECT_EQ(user.skips, c.skips);
    EXPECT_EQ(user.coin, c.coins);
    if (c.sent) {
      // The button stays locked until the answer arrives, so one word cannot be skipped and paid
      // for twice.
      EXPECT_FALSE(h_.node("GameCanvas/Buttons/Skip").get_component<engine::ui::Button>()->interactable);
      room->Apply("patch-replace-and-remove");  // the answer: the next pair
      EXPECT_EQ(round.WordCounter(), 1);
      EXPECT_TRUE(h_.node("GameCanvas/Buttons/Skip").get_component<engine::ui::Button>()->interactable);
    }
    EXPECT_EQ(user.skips, c.skipsAfter);
    EXPECT_EQ(user.coin, c.coinsAfter);
  }
}

TEST_F(GameScene, ClearWipesTheBoardTellsTheRoomAndWaitsWhileADrawingIsReported) {
  GameManager& round = Load();
  round.OnClearClick(false);
  EXPECT_EQ(room->Sent("clear").size(), 1u);
  // Class 3 is an offered word, so this puts the round into the sending state, in which clear and
  // skip are both refused.
  round.CheckUserDrawing(Output({3}), Input(), 3, 7);
  ASSERT_TRUE(round.IsSending());
  round.OnClearClick(false);
  round.OnSkipClick();
  // Still the one message from the first clear.
  EXPECT_EQ(room->Sent("clear").size(), 1u);
  EXPECT_TRUE(room->Sent("skip").empty());
}

TEST_F(GameScene, APenRunOutFallsBackToTheDefaultPenAndAnUnlimitedOneNeverChanges) {
  auto& data = DataManager::gameData();
  auto pen = [](int id, int type, int color, int chargeType, int value) {
    Kavlo::Models::ProductModel p;
    p.id = id;
    p.penType = type;
    p.color = color;
    p.chargeType = chargeType;
    p.chargeValue = value;
    return p;
  };
  // The position in this list matters: pen 306 is at index 1, the value expected in
  // `chargePenIndex` when it runs out. Charge type 6 marks the unlimited pens.
  data.pencils = {pen(301, 0, 0, 6, 0), pen(306, 1, 1, 1, 30), pen(322, 5, 1, 6, 0)};
  data.config.defaultPenID = 301;
  struct Case {
    const char* what;
    int item, type, color, chargeType, charge;
    int expectedItem, expectedType;
    // The entry of `data.pencils` that ran out, or -1 when nothing did.
    int rechargeIndex;
  };
  // The unlimited pen is also told that its charge is 0 and must stay in hand all the same.
  const Case cases[] = {
      {"a charge left", 306, 1, 1, 1, 5, 306, 1, -1},
      {"run out", 306, 1, 1, 1, 0, 301, 0, 1},
      {"unlimited", 322, 5, 1, 6, 0, 322, 5, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Static, so a run-out pen from the case before would otherwise still be recorded.
    Kavlo::Controllers::ShopController::chargePenIndex = -1;
    data.user.pen = Kavlo::Models::PenModel{c.item, c.type, c.color, c.chargeType, 20};
    GameManager& round = Load();
    (void)round;
    // The server's message with the remaining charge. The pen in the user data changes in answer
    // to it.
    room->Deliver("update_user_pen", MessageValue::integer(c.charge));
    EXPECT_EQ(data.user.pen->item, c.expectedItem);
    EXPECT_EQ(data.user.pen->type, c.expectedType);
    EXPECT_EQ(Kavlo::Controllers::ShopController::chargePenIndex, c.rechargeIndex);
    // The canvas draws with the pen the session now names.
    auto* canvas = engine::find_component_in_scene<drawing::DrawingManager>(*h_.scenes().find_scene("game"));
    auto* pens = engine::find_component_in_scene<PensController>(*h_.scenes().find_scene("game"));
    // The pen catalogue is indexed by pen type, not by product id.
    EXPECT_EQ(canvas->currentTool, pens->Catalog()->pens[c.expectedType].tool);
  }
}

TEST_F(GameScene, TheResultsWaitForTheRewardsWhicheverComesFirstAndOpenOnce) {
  // The end of the match and the rewards may arrive in either order. Both passes must end in the
  // same state.
  for (bool rewardFirst : {true, false}) {
    SCOPED_TRACE(rewardFirst ? "reward before the end" : "reward after the end");
    FinishDialogController::IsEnable = false;
    GameManager& round = Load();
    const auto record = MessageValue::object({{"coin", MessageValue::integer(40)}, {"xp", MessageValue::integer(5)}});
    // The array is in finishing order, one object per player keyed by session, so the own player
    // comes first here.
    const auto reward = MessageValue::array({MessageValue::object({{"session0", record}}),
                                             MessageValue::object({{"session1", record}})});
    if (rewardFirst) room->Deliver("reward", reward);
    round.OnCompetitionEnd();
    h_.step_seconds(1);
    if (!rewardFirst) {
      // A second after the end, without rewards, the results must still be closed.
      EXPECT_FALSE(FinishDialogController::IsEnable);
      room->Deliver("reward", reward);
    }
    h_.step_seconds(4);
    EXPECT_TRUE(FinishDialogController::IsEnable);
    EXPECT_FALSE(room->is_connected()) << "the room is left once the rewards are in";
    EXPECT_FALSE(h_.node("GameCanvas").active_self());
    EXPECT_EQ(Text("FinishCanvas/Dialog/ScoreList/Row1/Name"), "بازیکن-0");
    // A second end changes nothing.
    const int coins = DataManager::gameData().user.coin;
    // Coins are noted after the results have opened. Equal coins after a second end mean the prize
    // is not paid again.
    round.OnCompetitionEnd();
    h_.step_seconds(4);
    EXPECT_EQ(DataManager::gameData().user.coin, coins);
  }
}

TEST_F(GameScene, EqualScoresShareARankAndTheNextPlayerTakesItsPlace) {
  GameManager& round = Load();
  // The patches have to be applied in this order: the first takes a rival out of the room, leaving
  // the three players whose scores the last one sets.
  room->Apply("patch-replace-and-remove");
  room->Apply("patch-replace-words");
  room->Apply("patch-equal-scores");  // 7, 7, 3
  const auto record = MessageValue::object({{"coin", MessageValue::integer(20)}, {"xp", MessageValue::integer(5)}});
  room->Deliver("reward", MessageValue::array({MessageValue::object({{"session1", record}}),
                                                MessageValue::object({{"session0", record}}),
                                                MessageValue::object({{"session2", record}})}));
  // Read before the match ends, as the prize is paid when the results open.
  const int coins = DataManager::gameData().user.coin;
  round.OnCompetitionEnd();
  h_.step_seconds(4);
  ASSERT_TRUE(FinishDialogController::IsEnable);
  EXPECT_EQ(Text("FinishCanvas/Dialog/ScoreList/Row1/Rank/Text"), "1");
  EXPECT_EQ(Text("FinishCanvas/Dialog/ScoreList/Row2/Rank/Text"), "1");
  // Two players share rank 1, so rank 2 is left out and the next player is third.
  EXPECT_EQ(Text("FinishCanvas/Dialog/ScoreList/Row3/Rank/Text"), "3");
  EXPECT_EQ(Text("FinishCanvas/Dialog/ScoreList/Row2/Score"), "7");
  // The row for a fourth player stays hidden, since one rival left.
  EXPECT_FALSE(h_.node("FinishCanvas/Dialog/ScoreList/Row4").active_self());
  // The own player is second in the list but shares first place: its coins, rank 1.
  EXPECT_EQ(DataManager::gameData().user.coin, coins + 20);
  EXPECT_EQ(FinishDialogController::Instance()->OwnRankText(), "1");
}

}  // namespace

namespace {

TEST_F(GameScene, FreezeTimeNeedsItsPriceInHandStopsOnlyThisClockAndChargesNothing) {
  auto& data = DataManager::gameData();
  data.config.CostHelpFreezeTime = 30;
  data.config.HelpFreezeTimeSecond = 5;
  struct Case {
    int coins;
    bool paused;
  };
  // The price is 30, so 29 coins are one short and 30 exactly enough.
  for (const Case c : {Case{29, false}, Case{30, true}}) {
    SCOPED_TRACE(c.coins);
    data.user.coin = c.coins;
    sink->clear();
    GameManager& round = Load();
    auto* clock = engine::find_component_in_scene<TimerController>(*h_.scenes().find_scene("game"));
    ASSERT_TRUE(clock->IsTimerOn());
    round.OnFreezeTimeClick();
    // Without enough coins the clock must run on, and with enough it must stand still.
    EXPECT_EQ(clock->IsTimerOn(), !c.paused);
    // The analytics event that reports too few coins has to appear in exactly the case where the
    // clock was not stopped.
    bool notice = false;
    for (const auto& r : sink->of("game", "design")) notice |= *r.text("event_id") == "Help:FreezeTime:NotEnoughCoin";
    EXPECT_EQ(notice, !c.paused);
    // Just past the five seconds of the freeze, so a paused clock has had time to start again.
    h_.step_seconds(5.2);
    EXPECT_TRUE(clock->IsTimerOn()) << "resumed after the freeze";
    EXPECT_EQ(data.user.coin, c.coins) << "the back end has no price for it: nothing is charged";
  }
}

}  // namespace

namespace {

TEST_F(GameScene, AFirstPlaceInvitesAnExperiencedPlayerToRateTheGame) {
  struct Case {
    const char* what;
    const char* winner;
    int startedGames, level;
    bool invited;
  };
  // The first two cases meet one condition each, games played or level. The third is first but
  // meets neither, and the last meets both without being first.
  const Case cases[] = {
      {"first place, three games played", "session0", 3, 1, true},
      {"first place, a higher level", "session0", 0, 3, true},
      {"first place, new to the game", "session0", 1, 2, false},
      {"second place", "session1", 3, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& data = DataManager::gameData();
    // Set again for every case, because accepting an invitation turns it off.
    data.localData.wantShowRatings = true;
    data.user.level = c.level;
    FinishDialogController::IsEnable = false;
    // The game scene over the menu, as a match has it: the dialogs go to the menu's container.
    UiNavigationManager::NavigationManager::LoadScene("menu", engine::LoadMode::Single);
    h_.step_frames(10);
    // Set up by hand rather than by `Load`, which puts no menu scene under the match.
    room = std::make_shared<HeldRoom>("session0");
    room->Apply("full-state");
    MatchMakingController::_room = room;
    MatchMakingController::IsConnected = true;
    UiNavigationManager::NavigationManager::LoadScene("game", engine::LoadMode::Additive);
    h_.step_frames(10);
    // Set after the game scene has loaded, so nothing done during loading can change the number
    // the case is about.
    data.localData.NumberOfStartedGames = c.startedGames;
    GameManager& round = *GameManager::Instance();
    const auto record = MessageValue::object({{"coin", MessageValue::integer(10)}, {"xp", MessageValue::integer(5)}});
    const std::string loser = std::string(c.winner) == "session0" ? "session1" : "session0";
    room->Deliver("reward", MessageValue::array({MessageValue::object({{c.winner, record}}),
                                                  MessageValue::object({{loser, record}})}));
    auto invitations = [] {
      int count = 0;
      for (engine::Node* dialog : UiNavigationManager::NavigationManager::DialogsContainer()->children())
        count += dialog->name().find("RatingDialog") != std::string::npos && !dialog->is_destroying();
      return count;
    };
    // Dialogs of earlier cases may still be in the container, so the difference is compared and
    // not the total.
    const int before = invitations();
    round.OnCompetitionEnd();
    // Time for the results to open, then the delay before the invitation, and half a second to
    // spare.
    h_.step_seconds(3 + FinishDialogController::kRatingDelay + 0.5);
    EXPECT_EQ(invitations() - before, c.invited ? 1 : 0);
    if (!c.invited) continue;
    // Rating hands the store app the game's comment page and asks no more.
    engine::Node* invitation = nullptr;
    for (engine::Node* dialog : UiNavigationManager::NavigationManager::DialogsContainer()->children())
      if (dialog->name().find("RatingDialog") != std::string::npos && !dialog->is_destroying()) invitation = dialog;
    ASSERT_NE(invitation, nullptr);
    auto openers = std::make_unique<platform::openers::DesktopOpeners>(std::nullopt);
    // The raw pointer is kept for reading the history. It is good until the openers are taken away
    // at the end of the case.
    auto* desktop = openers.get();
    Kavlo::Helpers::PlatformServices::UseOpeners(std::move(openers));
    // The tap finds its node by path, so the name has to be unique. It still contains
    // "RatingDialog", which keeps the counting above correct.
    invitation->set_name(std::string("RatingDialog ") + c.what);  // an earlier case's dialog has the name too
    h_.tap(invitation->path() + "/Dialog/Buttons/Rate");
    ASSERT_EQ(desktop->history().size(), 1u);
    EXPECT_EQ(desktop->history().back().data, "bazaar://details?id=ir.tramzo.game");
    EXPECT_EQ(desktop->history().back().package, "com.farsitel.bazaar");
    EXPECT_FALSE(data.localData.wantShowRatings);
    Kavlo::Helpers::PlatformServices::UseOpeners(nullptr);
  }
}

}  // namespace

namespace match_test {
namespace {

// Pictures of a match as the player sees it (see tests/support/screenshots.h): people's drawings
// on the rivals' boards beside the player's own judged drawing, and the results page.
class MatchScreenshots : public GameScene {
 protected:
  // A person's drawing of `word` on a rival's board, point by point as the room relays it.
  int RivalDraws(const std::string& key, const std::string& word) {
    finger::SyntheticFinger hand;
    RivalBoardManager* board = GameManager::Instance()->RivalBoard(key);
    // Zero points when the board or the doodle is missing, which the callers' checks for more than
    // zero turn into a failure.
    if (!board || !hand.Prepare(word, 1)) return 0;
    // The room's first state already put a line on the board, and the doodle replaces it.
    board->ClearBoard();
    int line = 0;
    for (const auto& stroke : hand.Strokes()) {
      // Line numbers start at 1, and the points that follow must name the line just made.
      board->MakeNewLine(++line);
      board->AddPointsToCurrentLine(line, stroke);
    }
    return board->pointsDrawn();
  }
  void Save(const std::string& name) { h_.screenshot(test_support::screenshot_folder("match") / (name + ".png")); }
};

TEST_F(MatchScreenshots, AMatchInPlayWithRivalDrawingsOnTheirBoards) {
  // A throwaway hand checks for doodles before a scene is loaded, so a machine without the folder
  // skips the test.
  if (!finger::SyntheticFinger().Prepare("cat", 1)) GTEST_SKIP() << "no doodle folder to draw from";
  GameManager& round = Load();
  EXPECT_GT(RivalDraws("session1", "cat"), 0);
  EXPECT_GT(RivalDraws("session2", "house"), 0);
  EXPECT_GT(RivalDraws("session3", "bicycle"), 0);
  finger::SyntheticFinger hand;
  ASSERT_TRUE(hand.Prepare("clock"));
  while (hand.Feed(h_.input())) h_.step_frames();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Same bounded wait as in the offline test, so the picture is taken once the drawing has been
  // judged, or after 20 seconds at the latest.
  while (round.PreviousDetectedClass() == GameManager::kBlankGuess && std::chrono::steady_clock::now() < deadline) {
    h_.step_frames();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  h_.step_frames(40);
  Save("game_in_play");
  EXPECT_NE(round.PreviousDetectedClass(), GameManager::kBlankGuess);  // the drawing was judged
}

TEST_F(MatchScreenshots, TheResultsPageWithASharedRank) {
  Load();
  room->Apply("patch-replace-and-remove");
  room->Apply("patch-replace-words");
  room->Apply("patch-equal-scores");
  auto reward = [](int coin, int xp) {
    return MessageValue::object({{"coin", MessageValue::integer(coin)}, {"xp", MessageValue::integer(xp)}});
  };
  // The own player is second in the list with the same score as the first, so its row must show
  // the shared rank.
  room->Deliver("reward", MessageValue::array({MessageValue::object({{"session1", reward(75, 10)}}),
                                              MessageValue::object({{"session0", reward(75, 10)}}),
                                              MessageValue::object({{"session2", reward(25, 5)}})}));
  GameManager::Instance()->OnCompetitionEnd();
  h_.step_seconds(6);
  Save("game_results");
  // A missing or dark results page would still give a picture. Checking the brightness at the
  // centre of the first row catches that.
  EXPECT_GT(test_support::brightness(test_support::pixel_at(h_, h_.centre("FinishCanvas/Dialog/ScoreList/Row1"))), 0.5f);
  EXPECT_EQ(Text("FinishCanvas/Dialog/ScoreList/Row2/Rank/Text"), "1");
}

}  // namespace
}  // namespace match_test

namespace {

// Every coin change of the match goes through the top bar: it commits the change and reports
// it to analytics with the flow's item type and id.
TEST_F(GameScene, ThePaidSkipAndThePrizeGoThroughTheTopBar) {
  // One line per resource event, such as "sink Auxiliary beginners.Skip 12.0": flow, item type,
  // item id, amount. The word "sink" there is the flow of coins going out, not the memory sink
  // being read.
  auto resources = [this] {
    std::vector<std::string> out;
    for (const auto& r : sink->of("game", "resource"))
      out.push_back(*r.text("flow") + " " + *r.text("item_type") + " " + *r.text("item_id") + " " + *r.text("amount"));
    return out;
  };
  auto& user = DataManager::gameData().user;
  // No free skips, so the skip has to be paid: 50 - 12 = 38 once the answer is in.
  user.skips = 0;
  user.coin = 50;
  MatchMakingController::SkipPrice = 12;
  GameManager& round = Load();
  round.OnSkipClick();
  room->Apply("patch-replace-and-remove");  // the server's answer: the next pair
  EXPECT_EQ(user.coin, 38);
  EXPECT_EQ(resources(), std::vector<std::string>{"sink Auxiliary beginners.Skip 12.0"});

  const auto record = MessageValue::object({{"coin", MessageValue::integer(40)}, {"xp", MessageValue::integer(5)}});
  room->Deliver("reward", MessageValue::array({MessageValue::object({{"session0", record}}),
                                               MessageValue::object({{"session1", record}})}));
  round.OnCompetitionEnd();
  h_.step_seconds(4);
  ASSERT_TRUE(FinishDialogController::IsEnable);
  // The 38 left after the skip plus the prize of 40.
  EXPECT_EQ(user.coin, 78);
  EXPECT_FLOAT_EQ(user.score, 40) << "the back end counts the coins won as score";
  EXPECT_EQ(resources(),
            (std::vector<std::string>{"sink Auxiliary beginners.Skip 12.0", "source Winning beginners.Rank1 40.0"}));
  // Loaded afresh from storage, so the change is shown to be written and not just held in memory.
  EXPECT_EQ(Kavlo::Helpers::GameData::Load().user.coin, 78) << "saved";
}

TEST_F(GameScene, WithoutATopBarNothingIsCommittedAndTheMatchGoesOn) {
  auto& user = DataManager::gameData().user;
  user.skips = 0;
  user.coin = 50;
  MatchMakingController::SkipPrice = 12;
  // The room is set up without `Load`, because `Load` would make sure of a top bar.
  room = std::make_shared<HeldRoom>("session0");
  room->Apply("full-state");
  MatchMakingController::_room = room;
  MatchMakingController::IsConnected = true;
  h_.load_scene("game");  // no menu under it, and so no top bar
  h_.step_frames(3);
  GameManager& round = *GameManager::Instance();
  // Capturing starts after the scene has loaded, so the message must come from the skip itself.
  engine::LogCapture log(false);
  round.OnSkipClick();
  room->Apply("patch-replace-and-remove");
  EXPECT_EQ(round.WordCounter(), 1) << "the next pair is shown all the same";
  EXPECT_EQ(user.coin, 50);
  EXPECT_TRUE(log.contains("no top bar is loaded"));
}

// The game scene over the menu, as the matchmaking page loads it, with a match already on.
class GameOverMenu : public GameScene {
 protected:
  void TearDown() override {
    // The banner is static and was made through the adverts service, so it goes before the service
    // is removed.
    Kavlo::Controllers::ADController::_bannerAd.reset();
    PlatformServices::UseAdverts(nullptr);
    GameScene::TearDown();
  }
  // The menu, as the player sees it before a match.
  void Menu() {
    UiNavigationManager::NavigationManager::LoadScene("menu", engine::LoadMode::Single);
    h_.step_frames(10);
  }
  GameManager& Play() {
    room = std::make_shared<HeldRoom>("session0");
    room->Apply("full-state");
    MatchMakingController::_room = room;
    MatchMakingController::IsConnected = true;
    MatchMakingController::RoomID = "beginners";
    // Takes the same asynchronous route as matchmaking, scene loading first and activation when it
    // is done, rather than the harness's direct load.
    Project::Common::Scripts::RoutineExecutor::Start(UiNavigationManager::ActivateWhenLoaded(
        GameManager::LoadGameScene(false, GameManager::QuestionMode::Competition, 60)));
    h_.step_frames(10);
    return *GameManager::Instance();
  }
  void ToResults(GameManager& round, int xp) {
    const auto record = MessageValue::object({{"coin", MessageValue::integer(10)}, {"xp", MessageValue::integer(xp)}});
    // The own player is always first here, with 10 coins, and only the experience varies.
    room->Deliver("reward", MessageValue::array({MessageValue::object({{"session0", record}}),
                                                 MessageValue::object({{"session1", record}})}));
    round.OnCompetitionEnd();
    h_.step_seconds(4);
    // A fatal assertion leaves just this helper. The calling test carries on and fails at its own
    // checks.
    ASSERT_TRUE(FinishDialogController::IsEnable);
  }
  bool InGame() { return h_.scenes().find_scene("game") != nullptr; }
};

TEST_F(GameOverMenu, ContinuingFromTheResultsBringsTheMenuBackAndCreditsTheExperienceThere) {
  struct Case {
    int xp;
    bool backKey;  // the back key on the results does what continue does
  };
  // The middle case wins no experience: the menu must still come back, with the value unchanged at
  // 10.
  for (const Case c : {Case{5, false}, Case{0, false}, Case{5, true}}) {
    SCOPED_TRACE(std::to_string(c.xp) + (c.backKey ? " back key" : " continue"));
    const int xp = c.xp;
    auto& user = DataManager::gameData().user;
    user.xp = 10;
    // Far above 10 + 5, so the gain does not raise the level and the total can be compared
    // directly.
    user.next_xp = 100;
    // The rating dialog would lie over the results and could take the tap or the back key.
    DataManager::gameData().localData.wantShowRatings = false;  // no invitation over the results
    sink->clear();
    Menu();
    GameManager& round = Play();
    ToResults(round, xp);
    EXPECT_EQ(user.xp, 10) << "not while the results show";
    h_.step_seconds(2);  // the rows have come in
    if (c.backKey)
      h_.back();
    else
      h_.tap("FinishCanvas/Dialog/Continue");
    h_.step_seconds(1);
    EXPECT_FALSE(InGame()) << "the results page closes and the match with it";
    // The top bar opens the level road and plays its fill before the experience counts, then
    // pauses: about five and a half seconds in all, over before the next case starts.
    h_.step_seconds(6);
    EXPECT_EQ(user.xp, 10 + xp);
    EXPECT_EQ(Kavlo::Helpers::GameData::Load().user.xp, 10 + xp) << "saved";
    bool back = false;
    for (const auto& r : sink->of("game", "design")) back |= *r.text("event_id") == "Game:GoBackToMenu";
    EXPECT_TRUE(back);
  }
}

TEST_F(GameOverMenu, TheBannerHiddenForTheMatchShowsAgainInTheMenuFromLevelThree) {
  test_support::UseAdvertsThatAlwaysLoad(0.2, 3);
  // One level on each side of the limit: with 2 the banner must stay hidden after the match, with
  // 3 it must return.
  for (const int level : {2, 3}) {
    SCOPED_TRACE(level);
    // Each level starts without a banner, so none is carried over from the case before.
    Kavlo::Controllers::ADController::_bannerAd.reset();
    DataManager::gameData().user.level = level;
    Menu();
    Kavlo::Controllers::ADController::ShowBannerAd(Kavlo::Controllers::ADController::MainMenuBottomPlacement);
    h_.step_seconds(0.5);
    // The banner has to be loaded before it is hidden, or its staying away later would prove
    // nothing.
    ASSERT_TRUE(Kavlo::Controllers::ADController::_bannerAd->is_loaded());
    Kavlo::Controllers::ADController::HideBanner();  // the player went into matchmaking
    Play();
    EXPECT_FALSE(Kavlo::Controllers::ADController::_bannerAd->is_shown());
    UiNavigationManager::NavigationManager::UnloadCurrentScene();  // the exit dialog's yes
    h_.step_seconds(1);
    ASSERT_FALSE(InGame());
    EXPECT_EQ(Kavlo::Controllers::ADController::_bannerAd->is_shown(), level >= 3);
  }
}

}  // namespace

namespace {

TEST_F(GameOverMenu, TheBackKeyAsksBeforeLeavingNoPlaysOnAndYesLeavesTheRoomForTheMenu) {
  Menu();
  Play();
  h_.step_seconds(1);  // the menu's page has come in
  std::vector<int> leaveCodes;
  // Records the code of every departure, so the test can tell none, one and several apart.
  room->on_leave([&](int code) { leaveCodes.push_back(code); });
  // The dialog appears in the menu's container, so this path exists only with the menu loaded
  // under the match.
  const std::string alert = "NavigationManager - main/Dialogs/MessageDialog/MessageController/Dialog";
  h_.back();
  // The dialog needs some frames to come in before its texts are read and its buttons tapped.
  h_.step_frames(40);
  EXPECT_EQ(h_.text(alert + "/Top/title"), GameManager::kExitTitle);
  EXPECT_EQ(h_.text(alert + "/Content/Message"), GameManager::kExitMessage);
  h_.tap(alert + "/Buttons/" + GameManager::kExitNo);
  h_.step_frames(1);
  h_.step_seconds(1);
  EXPECT_TRUE(InGame());
  EXPECT_TRUE(leaveCodes.empty()) << "the match goes on";

  // Asking again after a "no" shows that the first dialog left nothing behind that blocks the key.
  h_.back();
  h_.step_frames(40);
  h_.tap(alert + "/Buttons/" + GameManager::kExitYes);
  h_.step_seconds(1);
  EXPECT_FALSE(InGame());
  // Comparing the whole list also makes sure that the room was left once and not twice.
  EXPECT_EQ(leaveCodes, std::vector<int>{1000}) << "left with consent";
  EXPECT_FALSE(MatchMakingController::IsConnected);
}

TEST_F(GameScene, TheOwnPlaceDecidesTheCelebrationTheCoinsAndTheRankNamedInTheEvents) {
  struct Case {
    // Without an entry for the own player there is no prize and no confetti, yet the event still
    // names a rank.
    int place;  // of the own player, 0 first; -1 not among the rewards
    bool celebrated;
    int coinsWon;
    const char* rank;
  };
  // Scores 7, 7 and 3 for session0, session1 and session2: second with 7 shares the first rank.
  const Case cases[] = {{0, true, 40, "1"}, {1, true, 20, "1"}, {2, false, 10, "3"}, {-1, false, 0, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    FinishDialogController::IsEnable = false;
    sink->clear();
    GameManager& round = Load();
    room->Apply("patch-replace-and-remove");  // three players left, scores 0
    room->Apply("patch-replace-words");
    room->Apply("patch-equal-scores");
    std::vector<std::string> order = {"session1", "session2"};
    // Place 1 gives session1, session0, session2. With -1 the list stays as it is, without the own
    // player.
    if (c.place >= 0) order.insert(order.begin() + c.place, "session0");
    // Coins by position in the list, which is why place 1 earns 20 and place 2 earns 10.
    const int prizes[] = {40, 20, 10, 0};
    std::vector<MessageValue> rewards;
    for (std::size_t i = 0; i < order.size(); ++i) {
      rewards.push_back(MessageValue::object({{order[i], MessageValue::object({{"coin", MessageValue::integer(prizes[i])},
                                                                                {"xp", MessageValue::integer(5)}})}}));
    }
    room->Deliver("reward", MessageValue::array(rewards));
    // Noted again in every case, because prizes won earlier stay in the user data.
    const int coins = DataManager::gameData().user.coin;
    round.OnCompetitionEnd();
    h_.step_seconds(4);
    ASSERT_TRUE(FinishDialogController::IsEnable);
    // Second in the list with a shared first rank still gets the confetti. Third does not.
    EXPECT_EQ(h_.node("FinishCanvas/Confetti").active_self(), c.celebrated);
    EXPECT_EQ(DataManager::gameData().user.coin, coins + c.coinsWon);
    // Searches all design events of the case, as other events are recorded along with this one.
    bool named = false;
    for (const auto& r : sink->of("game", "design"))
      named |= *r.text("event_id") == std::string("FinishGame:beginners:Rank") + c.rank;
    EXPECT_TRUE(named) << "FinishGame:beginners:Rank" << c.rank;
  }
}

}  // namespace
