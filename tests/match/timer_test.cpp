// The match clock on the wall clock: pauses, the final read-out, the two-second tick only in a
// live match, the shrinking bar and the one finished event; and the time's-up banner.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/text.h"
#include "match/TimerController.h"
#include "tests/support/held_room.h"
#include "tests/match/match_fixture.h"

namespace {

using namespace match_test;
using test_support::HeldRoom;

// The tests drive a timer by moving the harness's wall clock and then running a frame, so no real
// time passes. The timer sits on an 800 wide node whose first child is the bar, and the bar's
// width is read back as the share of time left. Room status and connection live in static members
// of MatchMakingController; JoinRoom fills them for the test that needs a live match, while the
// others run the clock without calling it.
class MatchClock : public MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    engine::Node& node = canvas->create_child("Timer");
    node.add_component<engine::ui::RectTransform>().place({0.5f, 0.5f}, {800, 40});
    engine::Node& fill = node.create_child("Fill");
    auto& bar = fill.add_component<engine::ui::RectTransform>();
    // Both horizontal anchors sit on the left edge, so size_delta.x is the bar's full width, which
    // BarWidth relies on. The vertical anchors span the parent, and the left pivot keeps that edge
    // still while the bar shrinks.
    bar.anchor_min = {0, 0};
    bar.anchor_max = {0, 1};
    bar.pivot = {0, 0.5f};
    bar.size_delta = {800, 0};
    timer = &node.add_component<TimerController>();
    timer->clockTickTok = engine::Resources::instance().load<engine::audio::AudioClip>("Sounds/Effects/clock_tick");
    h_.step_frames();  // laid out: the timer knows its width
  }
  // Wall-clock time passes, then one frame runs.
  void Pass(double seconds) {
    // The clock counts whole microseconds: Pass(1.5) moves it by 1,500,000. Pass(0) just runs a
    // frame.
    h_.wall_clock().advance(static_cast<engine::Microseconds>(seconds * 1'000'000));
    h_.step_frames();
  }
  float BarWidth() { return timer->node().child(0).get_component<engine::ui::RectTransform>()->size_delta.x; }
  void JoinRoom(GameStatus status) {
    room = std::make_shared<HeldRoom>();
    room->state().gameStatus = static_cast<std::uint8_t>(status);
    MatchMakingController::_room = room;
    MatchMakingController::IsConnected = true;
  }

  TimerController* timer = nullptr;
  std::shared_ptr<HeldRoom> room;
};

TEST_F(MatchClock, ThePauseOfFreezeTimeMovesTheEndBackByItsLength) {
  timer->SetTimerOn(60, {});
  Pass(10);
  EXPECT_NEAR(timer->Remaining(), 50, 1e-3);
  EXPECT_NEAR(BarWidth(), 800 * 50.0 / 60, 0.01);
  timer->PauseTime();
  Pass(5);
  EXPECT_NEAR(timer->Remaining(), 50, 1e-3);
  timer->ResumeTime();
  Pass(0);
  EXPECT_NEAR(timer->Remaining(), 50, 1e-3);
  Pass(20);
  EXPECT_NEAR(timer->Remaining(), 30, 1e-3);
  // Read last, because this call also closes the clock for good, as the next test shows. 35
  // seconds went by on the wall, and the 5 paused ones are left out.
  EXPECT_NEAR(timer->GetTotalTime(), 30, 1e-3);  // ten before, twenty after the pause
}

TEST_F(MatchClock, AClockReadOutAsFinalCannotBeStartedOrResumedAgain) {
  timer->SetTimerOn(60, {});
  Pass(3);
  // The result is dropped on purpose: the call itself makes the clock final, and every later start
  // or resume must be ignored.
  timer->GetTotalTime();
  timer->PauseTime();
  timer->ResumeTime();
  EXPECT_FALSE(timer->IsTimerOn());
  timer->SetTimerOn(60, {});
  EXPECT_FALSE(timer->IsTimerOn());
}

TEST_F(MatchClock, AddedDelayTakesTimeOff) {
  timer->SetTimerOn(30, {});
  timer->AddDelay(4);
  // No time passes and no frame runs here, so the delay counts at once: 30 - 4 = 26.
  EXPECT_NEAR(timer->Remaining(), 26, 1e-3);
  EXPECT_FLOAT_EQ(timer->GetTotalDelay(), 4);
}

TEST_F(MatchClock, TheTickPlaysOnceUnderTwoSecondsOnlyInAConnectedMatchThatHasNotEnded) {
  struct Case {
    const char* what;
    bool room;
    GameStatus status;
    bool connected;
    int ticks;
  };
  const std::vector<Case> cases = {
      {"a running match", true, GameStatus::Started, true, 1},
      {"the server has ended it", true, GameStatus::Ended, true, 0},
      {"the connection is lost", true, GameStatus::Started, false, 0},
      {"no room at all", false, GameStatus::Unknown, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetMatchContext();
    if (c.room) JoinRoom(c.status);
    // Must follow JoinRoom, which sets the connection to true and would undo the lost-connection
    // case.
    MatchMakingController::IsConnected = c.connected;
    // A fresh clock for each case, since the played flag belongs to the clock. It has no bar
    // child, so it also has to run without one.
    engine::Node& node = canvas->create_child(std::string("Timer ") + c.what);
    node.add_component<engine::ui::RectTransform>().place({0.5f, 0.5f}, {800, 40});
    auto& clock = node.add_component<TimerController>();
    clock.clockTickTok = timer->clockTickTok;
    h_.step_frames();
    const int before = h_.audio().one_shots_played();
    clock.SetTimerOn(10, {});
    h_.wall_clock().advance(7'000'000);
    h_.step_frames();
    EXPECT_EQ(h_.audio().one_shots_played(), before);  // three seconds left: not yet
    // From 3 seconds left to 1.5, which is under the limit; the next step leaves 1.0, still under
    // it, and must not play a second tick.
    h_.wall_clock().advance(1'500'000);
    h_.step_frames();
    h_.wall_clock().advance(500'000);
    h_.step_frames();
    // Expected in the silent cases too: the flag says the moment has been handled, not that a
    // sound was heard.
    EXPECT_TRUE(clock.IsTickTockPlayed());
    EXPECT_EQ(h_.audio().one_shots_played() - before, c.ticks);
  }
}

TEST_F(MatchClock, RunningOutHidesTheBarAndRaisesTheEventOnce) {
  int finished = 0;
  timer->SetTimerOn(5, [&] { ++finished; });
  Pass(4);
  EXPECT_EQ(finished, 0);
  // 5.5 seconds in all, half a second past the end; the width must still stop at 0 and not go
  // negative.
  Pass(1.5);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(timer->node().child(0).active_self());
  EXPECT_FALSE(timer->IsTimerOn());
  EXPECT_FLOAT_EQ(BarWidth(), 0);
  Pass(3);
  EXPECT_EQ(finished, 1);
}

TEST_F(MatchClock, TheTimesUpBannerWritesIntoTheGuessTextAndSaysHowLongToWait) {
  engine::Node& guess = canvas->create_child("Guess");
  guess.add_component<engine::ui::RectTransform>();
  auto& text = guess.add_component<engine::ui::Text>();
  engine::Node& banner = canvas->create_child("TimesUp");
  banner.add_component<engine::ui::RectTransform>();
  auto& timesUp = banner.add_component<TimesUpController>();
  timesUp.guessText = &guess;
  timesUp.timeToWait = 2.5f;
  // Starts hidden, so the active check below proves that the call itself shows the banner.
  banner.set_active(false);
  EXPECT_FLOAT_EQ(timesUp.ShowTimesUpAnim(), 2.5f);
  EXPECT_TRUE(timesUp.isPlayed);
  EXPECT_TRUE(banner.active_self());
  EXPECT_EQ(text.text(), "وقت تمومه");
  // No frame has run yet: the banner starts at scale zero and has grown to full size 0.6 seconds
  // later.
  EXPECT_EQ(banner.transform().local_scale(), (engine::Vec2{0, 0}));
  h_.step_seconds(0.6);
  EXPECT_NEAR(banner.transform().local_scale().x, 1, 1e-3);
}

}  // namespace
