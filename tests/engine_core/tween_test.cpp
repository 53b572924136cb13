/*
 * Steps the engine's tweens through a test harness in quarter-second frames and compares
 * positions, scales, callback counts and liveness with values worked out by hand. The easing test
 * stands apart: it calls the curve functions directly and needs no engine. The others share one
 * pattern: make a node, start a tween on it, step frames, then read the node back. Linear easing
 * is set wherever a halfway value is checked, so a move from 0 to 100 over one second gains 25 a
 * frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine_core/test_support.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine_test::RecordingTest;

struct EaseCase {
  Ease ease;
  float t;
  double expected;  // worked out by hand from the standard formulas
};

// Checks inner points against the table within 2e-6, then the two ends of each curve exactly. As a
// worked row, InBack at 0.5 is 2.70158 × 0.125 − 1.70158 × 0.25 = −0.0876975, below zero because
// the curve first pulls back.
TEST(Easing, MatchesTheStandardFormulasAtFixedPoints) {
  const EaseCase cases[] = {
      {Ease::Linear, 0.25f, 0.25},          {Ease::InSine, 0.5f, 0.29289322},
      {Ease::OutSine, 0.5f, 0.70710678},    {Ease::InOutSine, 0.25f, 0.14644661},
      {Ease::InQuad, 0.5f, 0.25},           {Ease::OutQuad, 0.5f, 0.75},
      {Ease::InOutQuad, 0.25f, 0.125},      {Ease::InOutQuad, 0.75f, 0.875},
      {Ease::InCubic, 0.5f, 0.125},         {Ease::OutCubic, 0.5f, 0.875},
      {Ease::InOutCubic, 0.25f, 0.0625},    {Ease::InQuart, 0.5f, 0.0625},
      {Ease::OutQuart, 0.5f, 0.9375},       {Ease::InOutQuart, 0.25f, 0.03125},
      {Ease::InQuint, 0.5f, 0.03125},       {Ease::OutQuint, 0.5f, 0.96875},
      {Ease::InOutQuint, 0.75f, 0.984375},  {Ease::InExpo, 0.5f, 0.03125},
      {Ease::OutExpo, 0.5f, 0.96875},       {Ease::InCirc, 0.5f, 0.13397460},
      {Ease::OutCirc, 0.5f, 0.86602540},    {Ease::InOutCirc, 0.25f, 0.06698730},
      {Ease::InBack, 0.5f, -0.0876975},     {Ease::OutBack, 0.5f, 1.0876975},
      {Ease::InOutBack, 0.25f, -0.09968184}, {Ease::InElastic, 0.5f, -0.015625},
      {Ease::OutElastic, 0.5f, 1.015625},   {Ease::InOutElastic, 0.25f, 0.01196944},
      {Ease::OutBounce, 0.5f, 0.765625},    {Ease::InBounce, 0.5f, 0.234375},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(engine::ease_name(c.ease)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(engine::evaluate_ease(c.ease, c.t), c.expected, 2e-6);
  }
  // Walks the enum by number, so it relies on the values running from 0 without gaps and on
  // InOutBounce being the last; an ease added after it would not be visited.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    const auto ease = static_cast<Ease>(e);
    SCOPED_TRACE(std::string(engine::ease_name(ease)));
    // Exact equality, not nearness: a curve that ends at 0.999999 would leave a finished tween
    // short of its target.
    EXPECT_EQ(engine::evaluate_ease(ease, 0.0f), 0.0f);
    EXPECT_EQ(engine::evaluate_ease(ease, 1.0f), 1.0f);
    Ease parsed;
    // ASSERT rather than EXPECT, because parsed has no value to compare if the name is not
    // recognised.
    ASSERT_TRUE(engine::parse_ease(engine::ease_name(ease), parsed));
    EXPECT_EQ(parsed, ease);
  }
}

class Tweens : public RecordingTest {
 protected:
  engine::Node& node(const char* name = "n") { return h.scene().create_node(name); }
  float x(engine::Node& n) { return n.transform().local_position().x; }
  // 0.25 s has an exact binary value, so whole seconds add up from four frames without rounding
  // drift.
  static constexpr engine::Microseconds kQuarter = 250'000;
};

// The delay takes two frames and the move four, so the tween ends on the sixth frame, at 1.5 s.
// The last two frames run past the end to show that on_complete does not fire again.
TEST_F(Tweens, MoveRunsFromTheValueAtItsStartAndCompletesOnce) {
  engine::Node& n = node();
  int completed = 0, updates = 0;
  h.engine().tweens()
      .local_move(n, {100, 0}, 1.0f)
      .set_ease(Ease::Linear)
      .set_delay(0.5f)
      .on_update([&] { ++updates; })
      .on_complete([&] { ++completed; });
  h.step_frames(2, kQuarter);
  EXPECT_EQ(x(n), 0);
  EXPECT_EQ(updates, 1);  // the delay ended exactly now: shown at its start
  n.transform().set_local_position({20, 0});  // the start is taken when the delay ends...
  h.step_frames(1, kQuarter);
  EXPECT_FLOAT_EQ(x(n), 25);  // ...which was before this move: 0 → 100, a quarter through
  h.step_frames(3, kQuarter);
  EXPECT_FLOAT_EQ(x(n), 100);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(h.engine().tweens().is_tweening(&n));
  h.step_frames(2, kQuarter);
  EXPECT_EQ(completed, 1);
}

// One row of the loop table: each loop is a one-second move from 0 to 100, so quarters / 4 gives
// the loops gone by and the remainder the place within the current one.
struct LoopCase {
  int loops;
  LoopType type;
  int quarters;       // time stepped, in quarter seconds
  float expected_x;
  bool still_running;
};

// Yoyo runs its odd loops backwards: five quarters are 1.25 s, a quarter into the way back, so 75.
// Incremental starts each loop where the last one ended: six quarters give 100 + 50 = 150. An
// endless Yoyo after 22 quarters is halfway through its sixth loop, at 50.
TEST_F(Tweens, LoopsRestartBounceOrAddUp) {
  const LoopCase cases[] = {
      {3, LoopType::Restart, 5, 25, true},      {3, LoopType::Restart, 12, 100, false},
      {2, LoopType::Yoyo, 5, 75, true},         {2, LoopType::Yoyo, 8, 0, false},
      {3, LoopType::Yoyo, 12, 100, false},      {2, LoopType::Incremental, 6, 150, true},
      {2, LoopType::Incremental, 8, 200, false}, {engine::kEndless, LoopType::Yoyo, 22, 50, true},
      {engine::kEndless, LoopType::Restart, 41, 25, true},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(i++));
    engine::Node& n = node();
    h.engine().tweens().local_move(n, {100, 0}, 1.0f).set_ease(Ease::Linear).set_loops(c.loops, c.type);
    h.step_frames(c.quarters, kQuarter);
    EXPECT_NEAR(x(n), c.expected_x, 1e-3);
    EXPECT_EQ(h.engine().tweens().is_tweening(&n), c.still_running);
    // The endless rows would otherwise keep running in the shared engine while later rows are
    // stepped.
    h.engine().tweens().kill(&n);
  }
}

struct FirstFrameCase {
  bool made_in_update;  // made by a component during a frame rather than between frames
  float delay;
  int quarters;  // time stepped after the frame that made it, in quarter seconds
  float expected_x;
};

// A tween made inside a frame gets none of that frame's time: with no further frames x is still 0,
// with one it is 25. A delay of 0.25 s uses up the next frame as well, so 25 is reached only after
// two.
TEST_F(Tweens, CountingStartsWithTheFrameAfterTheOneThatMadeIt) {
  const FirstFrameCase cases[] = {
      {false, 0, 1, 25}, {true, 0, 0, 0}, {true, 0, 1, 25}, {true, 0.25f, 1, 0}, {true, 0.25f, 2, 25},
  };
  int made_for = -1;  // the latest case whose tween was made; older nodes' makers stay quiet
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const FirstFrameCase& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    engine::Node& n = node();
    const auto make = [this, &n, &c] {
      h.engine().tweens().local_move(n, {100, 0}, 1.0f).set_ease(Ease::Linear).set_delay(c.delay);
    };
    if (c.made_in_update) {
      // A Recorder built without an event list notes nothing and serves here only as an update
      // hook.
      n.add_component<engine_test::Recorder>().on_update = [&made_for, i, make] {
        // Update runs again in the frames stepped below; without this return each of them would
        // start another move on the node.
        if (made_for >= i) return;
        made_for = i;
        make();
      };
      h.step_frames(1, kQuarter);
      // The expected positions count from the frame that made the tween, so they mean nothing
      // unless it was made in this one.
      ASSERT_EQ(made_for, i);
    } else {
      make();
    }
    h.step_frames(c.quarters, kQuarter);
    EXPECT_FLOAT_EQ(x(n), c.expected_x);
    h.engine().tweens().kill(&n);
  }
}

TEST_F(Tweens, KillByTargetStopsOnlyThatTargetsTweens) {
  engine::Node& a = node("a");
  engine::Node& b = node("b");
  int a_completed = 0;
  h.engine().tweens().local_move(a, {100, 0}, 1.0f).set_ease(Ease::Linear).on_complete([&] { ++a_completed; });
  h.engine().tweens().rotate(a, 90, 1.0f);
  h.engine().tweens().local_move(b, {100, 0}, 1.0f).set_ease(Ease::Linear);
  h.step_frames(1, kQuarter);
  // Two, since the move and the rotation both have a as their target; b's move is left alone.
  EXPECT_EQ(h.engine().tweens().kill(&a), 2);
  EXPECT_FALSE(h.engine().tweens().is_tweening(&a));
  EXPECT_TRUE(h.engine().tweens().is_tweening(&b));
  h.step_frames(1, kQuarter);
  EXPECT_FLOAT_EQ(x(a), 25);
  EXPECT_FLOAT_EQ(x(b), 50);
  EXPECT_EQ(a_completed, 0);

  int b_completed = 0;
  h.engine().tweens().scale(b, 2.0f, 1.0f).on_complete([&] { ++b_completed; });
  // With true, both of b's tweens jump to their end values, the move from 50 to 100 and the scale
  // without having been stepped at all, and on_complete is called.
  h.engine().tweens().kill(&b, true);  // jump to the end
  EXPECT_FLOAT_EQ(x(b), 100);
  EXPECT_EQ(b.transform().local_scale(), (engine::Vec2{2, 2}));
  EXPECT_EQ(b_completed, 1);
}

TEST_F(Tweens, ATweenWhoseNodeIsDestroyedEndsSilently) {
  engine::Node& n = node();
  int completed = 0;
  h.engine().tweens().local_move(n, {100, 0}, 1.0f).on_complete([&] { ++completed; });
  h.step_frames(1, kQuarter);
  n.destroy();
  // Together with the first frame this passes the tween's one-second end, so a completion would
  // have shown up by now.
  h.step_frames(4, kQuarter);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(h.engine().tweens().count(), 0u);
}

TEST_F(Tweens, SequencesChainIntervalsCallbacksAndJoins) {
  engine::Node& n = node();
  std::vector<std::string> calls;
  auto& tweens = h.engine().tweens();
  auto& seq = tweens.sequence();
  seq.append(tweens.local_move_x(n, 100, 1.0f).set_ease(Ease::Linear))
      .join(tweens.scale(n, 3.0f, 0.5f).set_ease(Ease::Linear))
      .append_interval(0.5f)
      .append_callback([&] { calls.push_back("mid"); })
      .append(tweens.local_move_x(n, 0, 1.0f).set_ease(Ease::Linear));  // starts from 100
  seq.on_complete([&] { calls.push_back("done"); });
  EXPECT_EQ(tweens.count(), 1u);  // the parts belong to the sequence
  EXPECT_FLOAT_EQ(seq.duration(), 2.5f);

  h.step_frames(2, kQuarter);
  EXPECT_FLOAT_EQ(x(n), 50);
  EXPECT_FLOAT_EQ(n.transform().local_scale().x, 3);
  // Now at exactly 1.5 s: the callback is due and the way back has not moved anything yet.
  h.step_frames(4, kQuarter);
  EXPECT_EQ(calls, (std::vector<std::string>{"mid"}));
  EXPECT_FLOAT_EQ(x(n), 100);
  h.step_frames(2, kQuarter);
  EXPECT_FLOAT_EQ(x(n), 50);  // half way back from 100
  h.step_frames(2, kQuarter);
  EXPECT_FLOAT_EQ(x(n), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"mid", "done"}));
}

TEST_F(Tweens, RestartingSequencesReplayFromTheStart) {
  engine::Node& n = node();
  int mid = 0;
  auto& tweens = h.engine().tweens();
  auto& seq = tweens.sequence();
  seq.append(tweens.local_move_x(n, 100, 1.0f).set_ease(Ease::Linear))
      .append_callback([&] { ++mid; })
      .append(tweens.local_move_x(n, 50, 1.0f).set_ease(Ease::Linear));
  seq.set_loops(2, LoopType::Restart);
  engine::TweenHandle handle = seq.handle();  // the sequence itself goes when it ends
  h.step_frames(9, kQuarter);  // 2.25 s: a quarter into the second loop
  // The second loop starts again from 0. Had it started from 50, where the first loop ended, x
  // would be 62.5 here.
  EXPECT_FLOAT_EQ(x(n), 25);
  h.step_frames(7, kQuarter);
  EXPECT_FLOAT_EQ(x(n), 50);
  EXPECT_EQ(mid, 2);
  // The handle outlives the sequence and is the way to ask about it now; the seq reference must
  // not be used any more.
  EXPECT_FALSE(handle.is_active());
  EXPECT_EQ(handle.get(), nullptr);
}

// A stand-in alpha target, as canvas groups, images and texts are.
class Alpha : public engine::Component, public engine::Fadeable {
 public:
  float fade_alpha() const override { return alpha_; }
  void set_fade_alpha(float a) override { alpha_ = a; }
  float alpha_ = 1.0f;
};

// Two frames at half speed are 0.5 s of real time but 0.25 s of game time. The fade follows game
// time, 1 − 0.25 = 0.75, while the unscaled colour tween is already halfway.
TEST_F(Tweens, FadesValueTweensUnscaledTimeAndDelayedCalls) {
  auto& alpha = node().add_component<Alpha>();
  h.engine().tweens().fade(alpha, 0.0f, 1.0f).set_ease(Ease::Linear);
  engine::Color colour;
  h.engine().tweens()
      .value(engine::Color{0, 0, 0, 1}, engine::Color{1, 1, 1, 1}, 1.0f,
             [&](const engine::Color& c) { colour = c; })
      .set_ease(Ease::Linear)
      .set_unscaled();
  int called = 0;
  h.engine().tweens().delayed_call(0.6f, [&] { ++called; });
  h.engine().set_time_scale(0.5f);
  h.step_frames(2, kQuarter);
  EXPECT_FLOAT_EQ(alpha.fade_alpha(), 0.75f);  // half a second of real time, a quarter of game time
  EXPECT_FLOAT_EQ(colour.r, 0.5f);
  EXPECT_TRUE(h.engine().tweens().is_tweening(&alpha));
  // Alpha has two bases, and the cast names the Component one as the target. Only the fade goes;
  // the delayed call is still pending.
  EXPECT_EQ(h.engine().tweens().kill(static_cast<engine::Component*>(&alpha)), 1);
  h.engine().set_time_scale(1.0f);
  // Game time reaches 0.25 + 0.5 = 0.75 s, past the 0.6 s of the delayed call.
  h.step_frames(2, kQuarter);
  EXPECT_EQ(called, 1);
}

}  // namespace
