// Scenes loaded through the stack: a match laid over the menu, held loads, closing a scene with
// its pages, and the persistent components following the scene on top.
#include <memory>
#include <tuple>

#include "tests/ui_navigation/navigation_fixture.h"
#include "ui/navigation/RoutineExecutor.h"
#include "ui/navigation/SceneController.h"

namespace navigation_test {
namespace {

using engine::LoadMode;
using Project::Common::Scripts::NessessoryObject;
using Project::Common::Scripts::RoutineExecutor;
using Project::Common::Scripts::TraceableData;
using UiNavigationManager::SceneController;

// Carries the scene's name inside the traced data, so that a recorded change can be compared as
// plain text.
struct ProbeData : TraceableData {
  explicit ProbeData(std::string s) : scene(std::move(s)) {}
  std::string scene;
};

// A persistent component that writes down every scene change it is told of.
class Probe : public NessessoryObject {
 public:
  using Change = std::tuple<std::string, std::string, bool>;
  // Must be set before awake runs, since awake copies it into the data; add_scene assigns it right
  // after add_component.
  std::string sceneName;
  std::vector<Change> changes;
  void awake() override { StartUp(std::make_shared<ProbeData>(sceneName)); }
  void OnSceneChanged(TraceableData* pre, TraceableData* current, bool isNewScene) override {
    changes.emplace_back(name_of(pre), name_of(current), isNewScene);
  }
  // Null data is written as "-". The static cast holds because Probe only ever hands ProbeData to
  // StartUp.
  static std::string name_of(TraceableData* d) { return d ? static_cast<ProbeData*>(d)->scene : "-"; }
};

class SceneLoads : public NavigationTest {
 protected:
  // Leaves each test with a stack of two, the menu's scene entry and Home above it. The shop scene
  // gets an empty probe name and so brings no Probe, which lets a test load a scene that adds no
  // data.
  void SetUp() override {
    NavigationTest::SetUp();
    add_scene("menu", shell_scene("Shell", {page("Home")}, "Home"), "menu");
    add_scene("game", shell_scene("Game", {page("GamePage"), page("GameDialog")}, "GamePage"), "game");
    add_scene("shop", shell_scene("Store", {page("Front")}, "Front"), "");
    h_.load_scene("menu");
  }
  void add_scene(const std::string& name, const std::string& json, std::string probe) {
    auto prefab = engine::Prefab::parse(json, name);
    // The prefab and the probe name are captured by value because the scene is built when it
    // loads, after add_scene has returned.
    h_.scenes().register_scene(name, [prefab, probe](engine::Scene& s) {
      prefab->instantiate_roots(s);
      if (!probe.empty()) s.create_node("Probe").add_component<Probe>().sceneName = probe;
    });
  }
  Probe& probe() { return NessessoryObject::GetInstance<Probe>(); }
  bool loaded(const char* name) { return h_.scenes().find_scene(name) != nullptr; }
};

// Follows a held load in steps: ten frames leave it waiting, one frame of the routine allows
// activation and pushes the entry, and one more frame brings in the scene with its start page on
// top.
TEST_F(SceneLoads, AHeldAdditiveLoadComesInOnlyOnceItReachedItsProgressAndThenJoinsTheStack) {
  bool returned = false;
  auto data = NavigationManager::LoadScene(
      "game", LoadMode::Additive, [&] { returned = true; }, true);
  data.AsyncOperation->set_allow_activation(false);
  EXPECT_EQ(depth(), 2u);  // kept in the background: not pushed
  h_.step_frames(10);
  EXPECT_FALSE(loaded("game"));  // held just short of done
  EXPECT_GE(data.AsyncOperation->progress(), UiNavigationManager::kHeldLoadReadyProgress);

  RoutineExecutor::Start(UiNavigationManager::ActivateWhenLoaded(data));
  // Starting the routine alone must not release the load; that happens in the next frame.
  EXPECT_FALSE(data.AsyncOperation->allow_activation());
  h_.step_frames();
  EXPECT_TRUE(data.AsyncOperation->allow_activation());
  EXPECT_EQ(top(), data.SceneController.get());
  EXPECT_FALSE(loaded("game"));
  h_.step_frames();
  ASSERT_TRUE(loaded("game"));
  EXPECT_EQ(top(), &pageAt("Game/Pages/GamePage"));  // the match's start page, over its entry
  EXPECT_EQ(NavigationManager::GetCurrentSceneName(), "game");

  h_.back();  // the match's last page closes: its scene goes and the menu is back on top
  EXPECT_TRUE(returned);
  h_.step_frames();
  EXPECT_FALSE(loaded("game"));
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
  EXPECT_EQ(NavigationManager::GetCurrentSceneName(), "menu");
}

// Each change reads as data before, data after and whether the scene is new, so closing the match
// gives "game", "menu", false.
TEST_F(SceneLoads, PersistentComponentsReturnToTheDataBelowWhenALaidOverSceneClosesAndIgnoreSingleLoads) {
  using C = Probe::Change;
  NavigationManager::LoadScene("game", LoadMode::Additive);
  h_.step_frames(2);
  EXPECT_EQ(probe().changes, (std::vector<C>{{"menu", "game", true}}));
  NavigationManager::UnloadCurrentScene();
  h_.step_frames(2);
  ASSERT_FALSE(loaded("game"));
  EXPECT_EQ(probe().changes, (std::vector<C>{{"menu", "game", true}, {"game", "menu", false}}));
  // The match's data must leave the list with its scene, leaving only the menu's.
  EXPECT_EQ(probe().traceableData().size(), 1u);

  NavigationManager::LoadScene("shop", LoadMode::Single);
  // Checked before any frame is stepped: the flag is raised by the LoadScene call, not by the
  // finished load.
  EXPECT_TRUE(SceneController::LoadedNewSingleScene);
  h_.step_frames(2);
  ASSERT_TRUE(loaded("shop"));
  ASSERT_FALSE(loaded("menu"));
  EXPECT_EQ(probe().changes.size(), 2u);  // the menu went with the single load: nothing to hand back
  EXPECT_EQ(probe().traceableData().size(), 1u);
  // The single load cleared the stack and started it again with the new scene.
  ASSERT_EQ(depth(), 2u);
  EXPECT_EQ(NavigationManager::GetCurrentSceneName(), "shop");
  EXPECT_EQ(top(), &pageAt("Store/Pages/Front"));
}

TEST_F(SceneLoads, UnloadCurrentSceneClosesEverythingDownToTheSceneEntryAndRunsAfterUnload) {
  int returned = 0;
  NavigationManager::LoadScene("game", LoadMode::Additive, [&] { ++returned; });
  h_.step_frames(2);
  pageAt("Game/Pages/GameDialog").Load();
  // Five entries: the menu's scene and Home, then the match's scene, GamePage and GameDialog.
  // Unloading the current scene removes the upper three and leaves two.
  ASSERT_EQ(depth(), 5u);
  NavigationManager::UnloadCurrentScene();
  // The callback has to run within the call, while the scene is only checked to be gone a frame
  // later.
  EXPECT_EQ(returned, 1);
  EXPECT_EQ(depth(), 2u);
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
  h_.step_frames();
  EXPECT_FALSE(loaded("game"));
  EXPECT_TRUE(h_.node("Shell/Pages/Home").active_self());
}

// The early Unload is remembered and not carried out at once: the entry stays on top and the
// callback waits until the scene has loaded, then runs once.
TEST_F(SceneLoads, AnEntryToldToUnloadWhileItsSceneStillLoadsUnloadsItOnceLoaded) {
  int returned = 0;
  auto data = NavigationManager::LoadScene("game", LoadMode::Additive, [&] { ++returned; });
  data.SceneController->Unload();
  EXPECT_EQ(returned, 0);
  EXPECT_EQ(top(), data.SceneController.get());
  h_.step_frames(3);
  EXPECT_EQ(returned, 1);
  EXPECT_FALSE(loaded("game"));
  EXPECT_EQ(depth(), 2u);
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
}

// The flag is a shared pointer passed by value, so the coroutine keeps its own reference and can
// write to it even after the caller's scope ends.
engine::Routine SetAfter(double seconds, std::shared_ptr<bool> done) {
  co_await engine::wait_seconds(seconds);
  *done = true;
}

// The wait of 1 s begins before the single load replaces the menu and ends after it. The executor
// lives in the persistent scene, so it must be the same object afterwards and the routine must
// finish.
TEST_F(SceneLoads, RoutinesOnTheExecutorOutliveTheScenesThatStartedThem) {
  RoutineExecutor* executor = &RoutineExecutor::Instance();  // none in the scene: made on first use
  EXPECT_EQ(&executor->node().scene(), &h_.scenes().persistent_scene());
  auto done = std::make_shared<bool>(false);
  RoutineExecutor::Start(SetAfter(1, done));
  NavigationManager::LoadScene("shop", LoadMode::Single);
  h_.step_frames(2);
  ASSERT_FALSE(loaded("menu"));
  h_.step_seconds(1);
  EXPECT_TRUE(*done);
  EXPECT_EQ(&RoutineExecutor::Instance(), executor);
}

}  // namespace
}  // namespace navigation_test
