/*
 * Exercises scene loading through the scene manager: held and queued loads, additive loads and
 * unloads, nodes kept across loads, routines that await loads, and failures. The fixture registers
 * three scene builders whose recorders write to the shared events list, and it notes the loaded
 * and unloaded signals in notices_. Tests ask for an operation, step frames so that it can
 * progress, then compare these lists and the loaded scene names. A plain load made between frames
 * is complete when the call returns, which is why tests use the menu scene straight away.
 */
#include <gtest/gtest.h>

#include "tests/engine_core/test_support.h"

namespace {

using engine::LoadMode;
using engine_test::RecordingTest;
using engine_test::Events;
using engine_test::Recorder;

// Scenes "menu", "game" and "tutorial", each one root node with a recorder.
class Scenes : public RecordingTest {
 protected:
  void SetUp() override {
    for (const char* name : {"menu", "game", "tutorial"}) {
      // The builder runs later, when a test loads the scene. It copies name, a pointer to a string
      // literal, so the text is still valid then.
      manager().register_scene(name, [this, name](engine::Scene& s) {
        s.create_node(std::string(name) + "-root").add_component<Recorder>(name, &events);
      });
    }
    manager().scene_loaded.connect([this](engine::Scene& s, LoadMode mode) {
      notices_.push_back("loaded " + s.name() + (mode == LoadMode::Single ? " single" : " additive"));
    });
    manager().scene_unloaded.connect([this](engine::Scene& s) { notices_.push_back("unloaded " + s.name()); });
  }
  engine::SceneManager& manager() { return h.engine().scene_manager(); }
  // Keeps the manager's own order, which the tests compare exactly: scenes appear in the order
  // they were loaded.
  std::vector<std::string> loaded_names() {
    std::vector<std::string> out;
    for (auto* s : manager().loaded_scenes()) out.push_back(s->name());
    return out;
  }

  std::vector<std::string> notices_;
};

TEST_F(Scenes, HeldLoadStopsJustBelowNinetyPercentUntilActivationIsAllowed) {
  manager().load("menu");
  auto op = manager().load_async("tutorial", LoadMode::Single);
  // Set before any frame is stepped, because the load could otherwise finish in the first one.
  op->set_allow_activation(false);
  EXPECT_EQ(op->progress(), 0.0f);
  h.step_frames(5);
  EXPECT_GE(op->progress(), 0.89f);
  EXPECT_LT(op->progress(), 0.9f);
  EXPECT_FALSE(op->is_done());
  EXPECT_EQ(loaded_names(), (std::vector<std::string>{"menu"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "tutorial:awake"), 0);  // built, not woken

  int completions = 0;
  // Connected while the load is held, so the count covers the single completion that follows the
  // permission.
  op->completed.connect([&](engine::SceneOperation& done) {
    ++completions;
    EXPECT_EQ(done.scene()->name(), "tutorial");
  });
  op->set_allow_activation(true);
  h.step_frames();
  EXPECT_TRUE(op->is_done());
  EXPECT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(loaded_names(), (std::vector<std::string>{"tutorial"}));
  EXPECT_EQ(manager().active_scene_name(), "tutorial");
  // In a single load the old scene's unloaded notice comes before the new scene's loaded notice.
  EXPECT_EQ(notices_, (std::vector<std::string>{"loaded menu single", "unloaded menu", "loaded tutorial single"}));
  EXPECT_NE(std::find(events.begin(), events.end(), "menu:destroy"), events.end());
}

TEST_F(Scenes, AHeldLoadKeepsLaterOperationsWaiting) {
  manager().load("menu");
  auto held = manager().load_async("game", LoadMode::Additive);
  held->set_allow_activation(false);
  // This load isn't held itself, so only its place behind the held one can keep it from finishing.
  auto later = manager().load_async("tutorial", LoadMode::Additive);
  h.step_frames(3);
  EXPECT_FALSE(later->is_done());
  held->set_allow_activation(true);
  // One frame is enough for both: once the held load completes, the waiting one follows in the
  // same step.
  h.step_frames();
  EXPECT_TRUE(held->is_done());
  EXPECT_TRUE(later->is_done());
  EXPECT_EQ(loaded_names(), (std::vector<std::string>{"menu", "game", "tutorial"}));
}

TEST_F(Scenes, AdditiveLoadAndUnloadRaiseTheirNoticesAndKeepTheActiveScene) {
  manager().load("menu");
  auto load = manager().load_async("game", LoadMode::Additive);
  h.step_frames();
  ASSERT_TRUE(load->is_done());
  EXPECT_EQ(loaded_names(), (std::vector<std::string>{"menu", "game"}));
  EXPECT_EQ(manager().active_scene_name(), "menu");
  h.step_frames();  // the game scene's components start and update

  auto unload = manager().unload_async("game");
  // The call only makes the request; the scene goes away when the next frame is stepped.
  EXPECT_FALSE(unload->is_done());
  h.step_frames();
  EXPECT_TRUE(unload->is_done());
  EXPECT_EQ(loaded_names(), (std::vector<std::string>{"menu"}));
  EXPECT_EQ(notices_, (std::vector<std::string>{"loaded menu single", "loaded game additive", "unloaded game"}));
  Events game_events;
  // rfind with position 0 can match only at the start of the string, so this keeps events with the
  // prefix "game:" and drops the menu's.
  std::copy_if(events.begin(), events.end(), std::back_inserter(game_events),
               [](const std::string& e) { return e.rfind("game:", 0) == 0; });
  // One update comes from the extra step above and the second from the step that unloads, so the
  // scene still gets its update in the frame that removes it.
  EXPECT_EQ(game_events,
            (Events{"game:awake", "game:enable", "game:start", "game:update", "game:update", "game:disable",
                    "game:destroy"}));
}

TEST_F(Scenes, PersistentNodesSurviveASingleLoad) {
  manager().load("menu");
  engine::Scene& menu = *manager().active_scene();
  engine::Node& music = menu.create_node("music");
  music.add_component<Recorder>("music", &events);
  manager().keep_across_loads(music);
  // The node changes scene during the call, with no frame stepped, and existing references to it
  // stay valid.
  EXPECT_EQ(&music.scene(), &manager().persistent_scene());

  manager().load("game");
  h.step_frames();
  EXPECT_EQ(loaded_names(), (std::vector<std::string>{"game"}));
  EXPECT_EQ(manager().find_node("music"), &music);
  EXPECT_TRUE(music.active_in_hierarchy());
  EXPECT_EQ(std::count(events.begin(), events.end(), "music:disable"), 0);
  EXPECT_NE(std::find(events.begin(), events.end(), "menu:destroy"), events.end());
  // Two recorders are alive here, music's and game-root's. The search must prefer the one in the
  // loaded scene to the one in the persistent scene.
  EXPECT_EQ(manager().find_component<Recorder>(), manager().find_node("game-root")->get_component<Recorder>());
}

// What places a kept node (comes along on its ancestors' copies), with a value to copy.
class Frame : public engine::Component {
 public:
  int width = 0;
  // The test puts both a Frame and a Recorder on Canvas; only Frame, marked here, may appear on
  // the copy, with its listed field carried over.
  static void reflect(engine::Reflection<Frame>& r) { r.kept_with_descendants().field("width", &Frame::width); }
};

TEST_F(Scenes, AKeptChildSurvivesUnderACopyOfItsAncestorsThatCarriesOnlyWhatPlacesIt) {
  manager().load("menu");
  engine::Scene& menu = *manager().active_scene();
  engine::Node& canvas = menu.create_node("Canvas");
  canvas.add_component<Frame>().width = 1080;
  canvas.add_component<Recorder>("menu-canvas", &events);  // the menu's own controller stays behind
  engine::Node& bars = canvas.create_child("Bars");
  // Navigation has no offset of its own, so its position of (0, 320) checked below can only come
  // through the copied Bars.
  bars.transform().set_local_position({0, 320});
  engine::Node& navigation = bars.create_child("Navigation");
  navigation.add_component<Recorder>("navigation", &events);
  engine::Node& loading = bars.create_child("Loading");
  bars.create_child("Home");

  manager().keep_across_loads(navigation);
  // The first call has already made copies of Canvas and Bars; this one must find and reuse them
  // instead of making a second set.
  manager().keep_across_loads(loading);
  EXPECT_EQ(&navigation.scene(), &manager().persistent_scene());
  EXPECT_EQ(navigation.parent(), loading.parent());  // one copy of the ancestors for both
  // The originals stay in the menu scene along with children that weren't kept, so Home still
  // hangs under the original Bars.
  EXPECT_EQ(canvas.find("Bars/Home")->parent(), &bars);
  engine::Node& copy = *manager().persistent_scene().find("Canvas");
  ASSERT_EQ(navigation.parent(), copy.find("Bars"));
  EXPECT_EQ(copy.get_component<Frame>()->width, 1080);
  EXPECT_EQ(copy.get_component<Recorder>(), nullptr);
  EXPECT_EQ(navigation.transform().position(), (engine::Vec2{0, 320}));

  manager().load("game");
  h.step_frames();
  // The menu's Canvas is gone by now, so this path resolves through the copies and must reach the
  // very same Navigation node.
  EXPECT_EQ(manager().find_node("Canvas/Bars/Navigation"), &navigation);
  EXPECT_TRUE(navigation.active_in_hierarchy());
  EXPECT_EQ(std::count(events.begin(), events.end(), "navigation:disable"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "menu-canvas:destroy"), 1);
  // Siblings that weren't kept are not copied, so Home disappears with the menu.
  EXPECT_EQ(manager().find_node("Canvas/Bars/Home"), nullptr);
}

// Keeps its own node across loads as soon as it wakes, as persistent components do.
class KeepsItself : public engine::Component {
 public:
  // Moves the node to the persistent scene while its old scene is still waking its nodes.
  void awake() override { engine().scene_manager().keep_across_loads(node()); }
};

TEST_F(Scenes, ANodeKeptFromItsAwakeMakesNoLaterNodeMissItsWaking) {
  manager().register_scene("kept", [this](engine::Scene& s) {
    // Each self-keeping node sits directly before a recorder, once among the roots and once among
    // children. Taking an entry out of a list that is being walked can move the next entry past
    // the walk, and the missing awake event would reveal it.
    s.create_node("first root").add_component<KeepsItself>();
    s.create_node("second root").add_component<Recorder>("second root", &events);
    engine::Node& holder = s.create_node("holder");
    holder.create_child("first child").add_component<KeepsItself>();
    holder.create_child("second child").add_component<Recorder>("second child", &events);
  });
  manager().load("kept");
  EXPECT_NE(std::find(events.begin(), events.end(), "second root:awake"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "second child:awake"), events.end());
  EXPECT_EQ(manager().persistent_scene().root_count(), 2u);  // the first root, and the holder's copy
}

// Routines that wait for scene operations, on a host kept across loads.
engine::Routine load_and_note(engine::SceneManager* scenes, std::vector<std::string>* notes) {
  // This load replaces the scene the host was created in, so the routine can only continue because
  // its host was kept. The await yields the loaded scene.
  engine::Scene* game = co_await scenes->load_async("game");
  notes->push_back("loaded " + game->name() + " with " + std::to_string(game->root_count()) + " root");
  auto held = scenes->load_async("tutorial", LoadMode::Additive);
  held->set_allow_activation(false);
  // A held load stays below 0.9, so awaiting its completion here would never end. The routine
  // waits for 0.89 and then gives the permission itself.
  co_await engine::wait_for_progress(held, 0.89f);
  // The cast drops the fraction, so a value such as 0.895 is noted as 89.
  notes->push_back("held at " + std::to_string(static_cast<int>(held->progress() * 100)) + "%");
  held->set_allow_activation(true);
  engine::Scene* tutorial = co_await held;
  notes->push_back("activated " + tutorial->name());
  try {
    // A failed load throws at the await, which lets the routine handle it like any other
    // exception.
    co_await scenes->load_async("nowhere");
  } catch (const std::exception& e) {
    notes->push_back(std::string("failed: ") + e.what());
  }
}

TEST_F(Scenes, ARoutineOnAKeptHostAwaitsLoadsThroughASingleLoadAndAHeldOne) {
  manager().load("menu");
  engine::Node& host = manager().active_scene()->create_node("host");
  host.add_component<Recorder>("host", &events);
  manager().keep_across_loads(host);
  std::vector<std::string> notes;
  host.get_component<Recorder>()->start_routine(load_and_note(&manager(), &notes));
  h.step_frames(12);
  // Ends the test if a note is missing, since the lines below index the vector.
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[0], "loaded game with 1 root");
  EXPECT_EQ(notes[1], "held at 89%");
  EXPECT_EQ(notes[2], "activated tutorial");
  EXPECT_NE(notes[3].find("failed: loading scene 'nowhere'"), std::string::npos) << notes[3];
  EXPECT_EQ(loaded_names(), (std::vector<std::string>{"game", "tutorial"}));
}

TEST_F(Scenes, LoadAskedForDuringAFrameHappensAtItsEnd) {
  manager().load("menu");
  auto* menu_recorder = manager().find_node("menu-root")->get_component<Recorder>();
  // The callback belongs to a recorder that the load will destroy, so the switch has to wait until
  // the frame's updates are over.
  menu_recorder->on_update = [this] { manager().load("game"); };
  h.step_frames();
  EXPECT_EQ(manager().active_scene_name(), "game");
  const auto update = std::find(events.begin(), events.end(), "menu:update");
  const auto destroyed = std::find(events.begin(), events.end(), "menu:destroy");
  // Events are appended as they happen, so a smaller position means an earlier event.
  EXPECT_LT(update, destroyed);
}

TEST_F(Scenes, UnknownScenesFailWithAClearError) {
  engine::LogCapture log;
  auto op = manager().load_async("nowhere");
  h.step_frames();
  // A failed operation also counts as done, so callers that poll is_done have to check failed as
  // well.
  EXPECT_TRUE(op->is_done());
  EXPECT_TRUE(op->failed());
  EXPECT_NE(op->error().find("nowhere"), std::string::npos);
  EXPECT_EQ(log.count(engine::LogLevel::Error, "nowhere"), 1);

  // The fixture has registered this name, so a known scene that isn't loaded must fail to unload
  // too.
  auto unload = manager().unload_async("menu");  // not loaded
  h.step_frames();
  EXPECT_TRUE(unload->failed());
}

TEST_F(Scenes, ABuilderThatThrowsLeavesTheLoadedScenesAlone) {
  engine::LogCapture log;
  manager().load("menu");
  manager().register_scene("broken", [](engine::Scene& s) {
    // Creating a node before the throw leaves a partly built scene, which must not show up among
    // the loaded ones.
    s.create_node("half");
    throw std::runtime_error("missing picture");
  });
  // The exception doesn't reach the caller; it ends up in the log. A successful load would have
  // replaced menu, so menu may only be unloaded once the new scene has been built.
  manager().load("broken");
  EXPECT_EQ(loaded_names(), (std::vector<std::string>{"menu"}));
  EXPECT_TRUE(log.contains("missing picture"));
}

}  // namespace
