/*
 * Steps coroutine routines frame by frame and checks when each wait resumes, what destroys a
 * suspended routine, where its exceptions go, and how delayed calls and end-of-frame callbacks
 * fire. Host collects marks stamped with the frame count, and Sentinel reports when the coroutine
 * frame holding it goes away. Tests start routines or callbacks, step frames and compare what was
 * collected, so the expected strings fix both order and timing.
 */
#include <gtest/gtest.h>

#include "tests/engine_core/test_support.h"

namespace {

using engine_test::RecordingTest;

// Writes "what@frame" marks; late_update marks show where end-of-frame waits resume.
class Host : public engine::Component {
 public:
  std::vector<std::string> marks;
  bool go = false;
  bool mark_late = false;
  void late_update() override {
    if (mark_late) mark("late");
  }
  void mark(const std::string& what) { marks.push_back(what + "@" + std::to_string(engine().frame_count())); }
};

// Sets a flag when the routine frame holding it is destroyed.
struct Sentinel {
  // Points at a flag in the test body, which can still be read once the routine's frame is gone.
  bool* destroyed;
  ~Sentinel() { *destroyed = true; }
};

engine::Routine child_steps(Host* host, bool* child_destroyed) {
  Sentinel sentinel{child_destroyed};
  host->mark("child");
  co_await engine::next_frame();
  host->mark("child done");
}

engine::Routine script(Host* host, bool* child_destroyed) {
  host->mark("begin");
  co_await engine::next_frame();
  host->mark("next frame");
  // Reached in frame 1, so three more frames bring the clock 50 ms on and the routine resumes in
  // frame 4.
  co_await engine::wait_seconds(0.05);  // three frames of 16.667 ms
  host->mark("seconds");
  // Set during the routine's step in frame 4, ahead of that frame's late_update, so late@4 has to
  // appear before end of frame@4.
  host->mark_late = true;
  co_await engine::end_of_frame();
  host->mark("end of frame");
  host->mark_late = false;
  co_await engine::wait_until([host] { return host->go; });
  host->mark("until");
  co_await child_steps(host, child_destroyed);
  host->mark("after child");
}

using Routines = RecordingTest;

TEST_F(Routines, WaitsResumeInTheFramesTheFakeClockSays) {
  auto& host = h.scene().create_node("host").add_component<Host>();
  bool child_destroyed = false;
  host.start_routine(script(&host, &child_destroyed));
  EXPECT_EQ(host.marks, (std::vector<std::string>{"begin@0"}));  // runs at once to its first wait
  // Covers frames 1 to 5. The flag is raised only after frame 5 has finished, so wait_until first
  // sees it in frame 6.
  h.step_frames(5);
  host.go = true;
  h.step_frames(3);
  EXPECT_EQ(host.marks, (std::vector<std::string>{"begin@0", "next frame@1", "seconds@4", "late@4", "end of frame@4",
                                                  "until@6", "child@6", "child done@7", "after child@7"}));
  EXPECT_TRUE(child_destroyed);
  EXPECT_EQ(h.engine().routines().count(), 0u);
}

engine::Routine forever(Host* host, bool* destroyed) {
  // The loop below has no exit, so this sentinel fires only when the suspended frame is destroyed
  // from outside.
  Sentinel sentinel{destroyed};
  for (;;) {
    host->mark("tick");
    co_await engine::next_frame();
  }
}

engine::Routine waits_on_child(Host* host, bool* parent_destroyed, bool* child_destroyed) {
  Sentinel sentinel{parent_destroyed};
  // The child never finishes, so the parent stays suspended here and both flags depend on the stop
  // reaching the nested frame as well.
  co_await forever(host, child_destroyed);
}

TEST_F(Routines, StoppingAnOwnersRoutinesDestroysNestedOnesToo) {
  auto& host = h.scene().create_node("host").add_component<Host>();
  bool parent_destroyed = false, child_destroyed = false;
  auto handle = host.start_routine(waits_on_child(&host, &parent_destroyed, &child_destroyed));
  h.step_frames(2);
  EXPECT_TRUE(h.engine().routines().is_running(handle));
  host.stop_all_routines();
  EXPECT_TRUE(parent_destroyed);
  EXPECT_TRUE(child_destroyed);
  EXPECT_FALSE(h.engine().routines().is_running(handle));
  // A routine that was still being resumed would add a tick for each later frame, so an unchanged
  // size proves the stop.
  const auto ticks = host.marks.size();
  h.step_frames(2);
  EXPECT_EQ(host.marks.size(), ticks);
}

TEST_F(Routines, DeactivatingTheNodeStopsRoutinesButDisablingTheComponentDoesNot) {
  engine::Node& node = h.scene().create_node("host");
  auto& host = node.add_component<Host>();
  bool destroyed = false;
  host.start_routine(forever(&host, &destroyed));
  host.set_enabled(false);
  h.step_frames(2);
  // One tick comes from the start itself and two from the stepped frames, all with the component
  // disabled.
  EXPECT_EQ(host.marks.size(), 3u);
  node.set_active(false);
  EXPECT_TRUE(destroyed);
  // Reactivating the node must not bring the stopped routine back; the count stays at three.
  node.set_active(true);
  h.step_frames(2);
  EXPECT_EQ(host.marks.size(), 3u);
}

engine::Routine throws_later(Host* host) {
  // Waiting first makes the exception surface while a frame is being stepped, not inside the
  // start_routine call.
  co_await engine::next_frame();
  throw std::runtime_error("bad reply");
}

engine::Routine catches(Host* host) {
  try {
    co_await throws_later(host);
  } catch (const std::exception& e) {
    host->mark(std::string("caught ") + e.what());
  }
}

TEST_F(Routines, ExceptionsReachTheAwaitingRoutineOrTheLog) {
  engine::LogCapture log;
  auto& host = h.scene().create_node("host").add_component<Host>();
  host.start_routine(catches(&host));
  // The same routine runs twice: awaited by catches, which handles the exception, and on its own,
  // where nobody awaits it. Exactly one log entry shows that the caught exception isn't logged
  // too.
  host.start_routine(throws_later(&host));
  h.step_frames(2);
  EXPECT_EQ(host.marks, (std::vector<std::string>{"caught bad reply@1"}));
  EXPECT_EQ(log.count(engine::LogLevel::Exception, "bad reply"), 1);
  EXPECT_EQ(h.engine().routines().count(), 0u);
}

TEST_F(Routines, DelayedCallsFireOnceAndCancelByOwner) {
  auto& a = h.scene().create_node("a").add_component<Host>();
  auto& b = h.scene().create_node("b").add_component<Host>();
  auto& gone = h.scene().create_node("gone").add_component<Host>();
  int fired_a = 0, fired_b = 0, fired_gone = 0;
  // With frames of 16.667 ms, one step is short of 30 ms and two steps pass it. The three later
  // steps therefore cover the due time and leave room for an unwanted second call to show up.
  a.invoke(0.03f, [&] { ++fired_a; });
  b.invoke(0.03f, [&] { ++fired_b; });
  gone.invoke(0.03f, [&] { ++fired_gone; });
  // Cancelling on b must leave a's call with the same delay in place.
  b.cancel_invokes();
  gone.node().destroy();
  h.step_frames();
  EXPECT_EQ(fired_a, 0);
  h.step_frames(3);
  EXPECT_EQ(fired_a, 1);
  EXPECT_EQ(fired_b, 0);
  EXPECT_EQ(fired_gone, 0);
}

TEST_F(Routines, EndOfFrameCallbacksRunOnceAfterRendering) {
  std::vector<std::string> order;
  h.engine().render.connect([&] { order.push_back("render"); });
  h.engine().at_end_of_frame([&] { order.push_back("end"); });
  h.step_frames();
  h.step_frames();
  // The render handler stays connected and runs in both frames, while the end-of-frame callback is
  // used up by the first.
  EXPECT_EQ(order, (std::vector<std::string>{"render", "end", "render"}));
}

}  // namespace
