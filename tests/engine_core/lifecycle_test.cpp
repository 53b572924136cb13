/*
 * Fixes the order in which component callbacks run and how nodes behave in the hierarchy. Recorder
 * components append "name:callback" entries to the shared events list while the harness h steps
 * frames, so a test compares that list with the exact sequence it expects. Adding, enabling and
 * activating take effect at once, whereas start and update wait for a frame and destruction waits
 * for its end. Several tests therefore step once and clear the list before the action they
 * examine.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/engine_core/test_support.h"

namespace {

using engine_test::RecordingTest;
using engine_test::Events;
using engine_test::Recorder;

using Lifecycle = RecordingTest;

TEST_F(Lifecycle, RunsCallbacksInEngineOrderOnAnActiveNode) {
  engine::Node& node = h.scene().create_node("n");
  auto& r = node.add_component<Recorder>("a", &events);
  EXPECT_EQ(events, (Events{"a:awake", "a:enable"}));  // at once on an active node

  h.step_frames();
  h.step_frames();
  r.set_enabled(false);
  // Switching off and on between frames runs disable and enable straight away, but the expected
  // list holds a single start.
  r.set_enabled(true);
  node.destroy();
  EXPECT_EQ(events.back(), "a:enable");  // destruction waits for the end of the frame
  h.step_frames();
  EXPECT_EQ(events, (Events{"a:awake", "a:enable", "a:start", "a:update", "a:update", "a:disable", "a:enable",
                            "a:disable", "a:destroy"}));
  EXPECT_EQ(h.scene().root_count(), 0u);
}

TEST_F(Lifecycle, NothingRunsOnInactiveNodesUntilTheyActivate) {
  engine::Node& parent = h.scene().create_node("parent");
  parent.set_active(false);
  engine::Node& child = parent.create_child("child");
  child.add_component<Recorder>("c", &events);
  h.step_frames(3);
  EXPECT_TRUE(events.empty());
  // The child's own flag is still set; it is the parent's flag that keeps it inactive in the
  // hierarchy.
  EXPECT_TRUE(child.active_self());
  EXPECT_FALSE(child.active_in_hierarchy());

  parent.set_active(true);
  EXPECT_EQ(events, (Events{"c:awake", "c:enable"}));
  h.step_frames();
  parent.set_active(false);
  h.step_frames(2);
  parent.set_active(true);  // re-activation: enable again, never a second awake or start
  h.step_frames();
  EXPECT_EQ(events, (Events{"c:awake", "c:enable", "c:start", "c:update", "c:disable", "c:enable", "c:update"}));
}

// Start is held back until the first frame in which the component is enabled, even though awake
// and enable already ran when it was added.
TEST_F(Lifecycle, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabled) {
  auto& r = h.scene().create_node("n").add_component<Recorder>("a", &events);
  r.set_enabled(false);
  h.step_frames(2);
  EXPECT_EQ(events, (Events{"a:awake", "a:enable", "a:disable"}));
  r.set_enabled(true);
  h.step_frames();
  EXPECT_EQ(events, (Events{"a:awake", "a:enable", "a:disable", "a:enable", "a:start", "a:update"}));
}

TEST_F(Lifecycle, DestroyDuringUpdateStopsFurtherUpdatesAndFinishesAtEndOfFrame) {
  auto& killer = h.scene().create_node("killer").add_component<Recorder>("k", &events);
  engine::Node& victim_node = h.scene().create_node("victim");
  victim_node.add_component<Recorder>("v", &events);
  // The weak handle turns false once the node is gone, so both the callback and the check after
  // the frame can test it without touching a dead node.
  engine::Weak<engine::Node> victim(&victim_node);
  h.step_frames();
  // Drops the entries of the first frame, so the list below holds just the frame in which the
  // victim is destroyed.
  events.clear();

  killer.on_update = [&] {
    if (victim) victim->destroy();
  };
  h.step_frames();
  // The killer was created first and updates first, so the victim gets no update in this frame; it
  // goes directly to disable and destroy.
  EXPECT_EQ(events, (Events{"k:update", "v:disable", "v:destroy"}));
  EXPECT_FALSE(victim);
  EXPECT_EQ(h.scene().root_count(), 1u);
}

TEST_F(Lifecycle, DestroyingATreeRunsEveryCallbackOnceAndNeverOnUnwokenComponents) {
  engine::Node& root = h.scene().create_node("root");
  root.add_component<Recorder>("root", &events);
  engine::Node& hidden = root.create_child("hidden");
  hidden.set_active(false);
  hidden.add_component<Recorder>("hidden", &events);  // never awoken
  root.create_child("shown").add_component<Recorder>("shown", &events);
  h.step_frames();
  events.clear();
  root.destroy();
  root.destroy();  // twice is harmless
  h.step_frames();
  // Disable runs through the whole tree before the first destroy, parent before child, and the
  // hidden component, which never awoke, gets neither.
  EXPECT_EQ(events, (Events{"root:disable", "shown:disable", "root:destroy", "shown:destroy"}));
}

TEST_F(Lifecycle, AnExceptionInOneComponentIsLoggedAndTheFrameGoesOn) {
  engine::LogCapture log;
  auto& bad = h.scene().create_node("bad").add_component<Recorder>("bad", &events);
  // The failing node is created before the good one, so the good one's two updates show that the
  // frame carries on past the exception.
  bad.on_update = [] { throw std::runtime_error("boom"); };
  h.scene().create_node("good").add_component<Recorder>("good", &events);
  h.step_frames();
  h.step_frames();
  EXPECT_EQ(std::count(events.begin(), events.end(), "good:update"), 2);
  ASSERT_EQ(log.count(engine::LogLevel::Exception, "boom"), 2);
  const auto entries = log.entries();
  EXPECT_NE(entries.front().stack_trace.find("update on bad"), std::string::npos);
}

TEST_F(Lifecycle, ComponentsAddedDuringAFrameStartInTheNextOne) {
  engine::Node& node = h.scene().create_node("n");
  auto& spawner = node.add_component<Recorder>("s", &events);
  spawner.on_update = [&] {
    // The count check lets the spawner add one component in total; without it each update would
    // add another.
    if (node.get_components<Recorder>().size() == 1) node.add_component<Recorder>("late", &events);
  };
  h.step_frames();
  h.step_frames();
  // The late component awakes and is enabled inside the spawner's update, but its start opens the
  // second frame, ahead of that frame's updates.
  EXPECT_EQ(events, (Events{"s:awake", "s:enable", "s:start", "s:update", "late:awake", "late:enable", "late:start",
                            "s:update", "late:update"}));
}

TEST_F(Lifecycle, SteppingFromInsideAFrameIsRefused) {
  engine::LogCapture log;
  auto& r = h.scene().create_node("n").add_component<Recorder>("a", &events);
  // The nested step must return without running a frame, otherwise this update would call itself
  // again; the frame count stays at 1 and one error is logged.
  r.on_update = [this] { h.engine().step(); };
  h.step_frames();
  EXPECT_EQ(h.engine().frame_count(), 1u);
  EXPECT_EQ(std::count(events.begin(), events.end(), "a:update"), 1);
  EXPECT_EQ(log.count(engine::LogLevel::Error, "inside a frame"), 1);
}

// --- hierarchy ---------------------------------------------------------------------------

using Hierarchy = RecordingTest;

TEST_F(Hierarchy, FindsByPathAndNameAndKeepsSiblingOrder) {
  engine::Node& root = h.scene().create_node("Root");
  engine::Node& panel = root.create_child("Panel");
  engine::Node& a = panel.create_child("A");
  engine::Node& b = panel.create_child("B");
  engine::Node& c = panel.create_child("C");
  b.set_active(false);

  EXPECT_EQ(root.find("Panel/B"), &b);  // inactive ones too
  EXPECT_EQ(root.find(""), &root);
  EXPECT_EQ(root.find("Panel/Missing"), nullptr);
  EXPECT_EQ(h.scene().find("Root/Panel/C"), &c);
  EXPECT_EQ(root.find_descendant("C"), &c);
  EXPECT_EQ(c.path(), "Root/Panel/C");
  EXPECT_EQ(h.engine().scene_manager().find_node("Root/Panel/A"), &a);

  EXPECT_EQ(c.sibling_index(), 2);
  // Moving C to the front turns A, B, C into C, A, B; sending A to index 99 then gives C, B, A.
  c.set_as_first_sibling();
  EXPECT_EQ(panel.children(), (std::vector<engine::Node*>{&c, &a, &b}));
  a.set_sibling_index(99);  // clamped to the end
  EXPECT_EQ(panel.children(), (std::vector<engine::Node*>{&c, &b, &a}));
}

TEST_F(Hierarchy, ReparentingKeepsWorldPlacementAndFollowsActivity) {
  engine::Node& left = h.scene().create_node("left");
  left.transform().set_local_position({100, 0});
  left.transform().set_local_scale({2, 2});
  engine::Node& right = h.scene().create_node("right");
  right.transform().set_local_position({0, 50});
  right.transform().set_local_rotation(90);
  right.set_active(false);

  engine::Node& item = left.create_child("item");
  item.transform().set_local_position({10, 0});
  // The parent's scale applies to the child's offset: 100 + 2 * 10 = 120.
  EXPECT_EQ(item.transform().position(), (engine::Vec2{120, 0}));

  // Reparenting recomputes the local placement, so the item stays at (120, 0) with scale 2
  // although the new parent is moved, turned by 90 degrees and unscaled.
  item.set_parent(&right);
  const engine::Vec2 world = item.transform().position();
  EXPECT_NEAR(world.x, 120, 1e-3);
  EXPECT_NEAR(world.y, 0, 1e-3);
  EXPECT_NEAR(item.transform().lossy_scale().x, 2, 1e-5);
  EXPECT_FALSE(item.active_in_hierarchy());
  // The item is already a child of right, so this would close a loop in the tree.
  EXPECT_THROW(right.set_parent(&item), std::invalid_argument);

  // Without a parent the item becomes a third scene root, and it is active again because its own
  // flag was never cleared.
  item.set_parent(nullptr, false);
  EXPECT_TRUE(item.active_in_hierarchy());
  EXPECT_EQ(h.scene().root_count(), 3u);
}

TEST_F(Hierarchy, GetComponentInChildrenSkipsInactiveNodesUnlessAsked) {
  engine::Node& root = h.scene().create_node("root");
  engine::Node& off = root.create_child("off");
  off.set_active(false);
  auto& hidden = off.add_component<Recorder>();
  engine::Node& on = root.create_child("on").create_child("deep");
  auto& shown = on.add_component<Recorder>();

  // The inactive node comes first among the children, so a search that did not skip it would
  // return the hidden component.
  EXPECT_EQ(root.get_component_in_children<Recorder>(), &shown);
  EXPECT_EQ(root.get_component_in_children<Recorder>(true), &hidden);
  EXPECT_EQ(root.get_components_in_children<Recorder>(true).size(), 2u);
  // The search upwards begins at the node itself, not at its parent.
  EXPECT_EQ(on.get_component_in_parent<Recorder>(), &shown);
  EXPECT_EQ(h.engine().scene_manager().find_component<Recorder>(), &shown);
  EXPECT_EQ(h.engine().scene_manager().find_components<Recorder>(true).size(), 2u);
}

}  // namespace
