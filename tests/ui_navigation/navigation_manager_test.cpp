// The stack, the back step and the bars, on a shell scene driven through the harness.
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/ui/widgets.h"
#include "tests/ui_navigation/navigation_fixture.h"

namespace navigation_test {
namespace {

class Navigation : public NavigationTest {
 protected:
  // Home opens with the scene; Shop, Profile and Exit wait; `data` goes into the scene's data.
  void load_menu(const std::string& data = "", const std::string& shop = R"("showBackButton": true)") {
    // The input field names its text component by full path, so this text fits only a page called
    // Shop under a root called Shell. The keyboard test taps this field.
    const std::string nameField = R"({"name": "Name", "rect": [140, 600, 800, 110],
        "components": [{"type": "Panel"}, {"type": "InputField", "fields": {"text_component": "Shell/Pages/Shop/Name/Text"}}],
        "children": [{"name": "Text", "stretch": [30, 0, 30, 0], "components": [{"type": "Text", "fields": {"color": "#000000"}}]}]})";
    register_scene("menu", shell_scene("Shell",
                                       {page("Home"), page("Shop", shop, "", nameField),
                                        page("Profile", R"("showResourceBar": false)"), page("Exit")},
                                       "Home", data));
    h_.load_scene("menu");
  }
  // Dereferences the instance without a check, so a scene with a navigation manager has to be
  // loaded first.
  NavigationManager& manager() { return *NavigationManager::Instance(); }
};

TEST_F(Navigation, TheSceneOpensWithItsEntryAndStartPage) {
  load_menu();
  ASSERT_EQ(depth(), 2u);
  // PeekBelow counts down from the top: 0 would be the home page, and 1 is the scene entry beneath
  // it.
  EXPECT_TRUE(NavigationManager::NavigationItems.PeekBelow(1)->IsSceneEntry());
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
  EXPECT_TRUE(h_.node("Shell/Pages/Home").active_self());
  EXPECT_EQ(NavigationManager::GetCurrentSceneName(), "menu");
  EXPECT_EQ(NavigationManager::DialogsContainer(), manager().dialogsContainer);
  // The prefab calls this node Navigation, so its name has changed by now. Tests reach the bars
  // through the manager's fields or a node's own path, not through the prefab's name.
  EXPECT_EQ(manager().node().name(), "Navigation - main");
}

TEST_F(Navigation, BackWithOnlyTheEntryAndStartPageQuitsUnlessOnExitHasListeners) {
  struct Case {
    const char* data;
    bool quits;
  } cases[] = {
      {"", true},
      {R"("onExit": [{"node": "Shell/Pages/Exit", "component": "PageController", "method": "Load"}])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    engine::testing::Harness h;  // each case in an engine of its own: quitting cannot be undone
    // The stack is static and shared by all harnesses, so a fresh engine alone does not empty it.
    // It is cleared again at the end of the round, while this round's nodes still exist.
    NavigationManager::ClearStack();
    register_scene(h, "menu", shell_scene("Shell", {page("Home"), page("Exit")}, "Home", c.data));
    h.load_scene("menu");
    h.back();
    EXPECT_EQ(h.engine().quit_requested(), c.quits);
    EXPECT_EQ(h.node("Shell/Pages/Exit").active_self(), !c.quits);  // the listener ran instead
    NavigationManager::ClearStack();
  }
}

TEST_F(Navigation, TheBackKeyAndTheBackButtonCloseTheTopPage) {
  load_menu();
  PageController& shop = pageAt("Shell/Pages/Shop");
  shop.Load();
  h_.step_frames();
  ASSERT_EQ(top(), &shop);
  EXPECT_TRUE(manager().backButton->active_self());  // Shop shows it, Home does not
  h_.back();
  // These pages have no PageAnimation, so the close is checked straight after the key, with no
  // time stepped in between.
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
  EXPECT_FALSE(h_.node("Shell/Pages/Shop").active_self());
  EXPECT_FALSE(manager().backButton->active_self());

  shop.Load();
  h_.step_frames();
  h_.tap(manager().backButton->path());
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
  EXPECT_FALSE(h_.engine().quit_requested());
}

// Two loads in a row must leave three entries: scene entry, home and shop. A single back step then
// reaches home, which a doubled shop entry would prevent.
TEST_F(Navigation, OpeningThePageOnTopAgainAddsNoSecondEntry) {
  load_menu();
  PageController& shop = pageAt("Shell/Pages/Shop");
  shop.Load();
  shop.Load();
  EXPECT_EQ(depth(), 3u);
  h_.back();
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
}

// One press does one thing: the first ends the text input and leaves the page on top, and only the
// second closes the page.
TEST_F(Navigation, TheBackKeyFirstPutsTheKeyboardAway) {
  load_menu();
  pageAt("Shell/Pages/Shop").Load();
  h_.step_frames();
  h_.tap("Shell/Pages/Shop/Name");
  ASSERT_TRUE(h_.screen().text_input_wanted());
  h_.back();
  EXPECT_FALSE(h_.screen().text_input_wanted());
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Shop"));
  h_.back();
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
}

TEST_F(Navigation, OnGoBackReplacesTheBackStepAndCustomOnBackRunsEvenWhenTheItemCannotGoBack) {
  // The first argument goes into the scene's data and the second replaces the default fields of
  // Shop. Each event loads a different page, so the page that becomes active tells which event
  // ran.
  load_menu(
      R"("onGoBack": [{"node": "Shell/Pages/Exit", "component": "PageController", "method": "Load"}])",
      R"("canGoBack": false, "customOnBack": [{"node": "Shell/Pages/Profile", "component": "PageController", "method": "Load"}])");
  PageController& shop = pageAt("Shell/Pages/Shop");
  shop.Load();
  NavigationManager::GoBack();
  // Shop cannot go back: the scene's onGoBack is not asked, Shop stays, its own event runs.
  EXPECT_FALSE(h_.node("Shell/Pages/Exit").active_self());
  EXPECT_TRUE(h_.node("Shell/Pages/Profile").active_self());
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Profile"));

  NavigationManager::GoBack();  // Profile can go back: the scene's onGoBack runs instead of closing it
  EXPECT_TRUE(h_.node("Shell/Pages/Profile").active_self());
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Exit"));
}

// The stack goes from entry, home, shop, profile to entry, home, profile. Taking out an item that
// is not on top is allowed, but it logs one warning.
TEST_F(Navigation, RemovingAnItemOutOfOrderTakesItOutAndLeavesTheTop) {
  load_menu();
  PageController& home = pageAt("Shell/Pages/Home");
  PageController& shop = pageAt("Shell/Pages/Shop");
  PageController& profile = pageAt("Shell/Pages/Profile");
  shop.Load();
  profile.Load();
  h_.step_seconds(1);
  // Profile hides the resource bar, so the second stepped above lets the slide finish. Noted any
  // earlier, the height would change by itself and the comparison at the end would fail.
  const float barY = manager().resourceBar->transform().local_position().y;
  engine::LogCapture log;
  NavigationManager::RemoveFromStack(&shop);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, NavigationManager::kWrongOrder), 1);
  EXPECT_EQ(top(), &profile);
  EXPECT_EQ(NavigationManager::NavigationItems.PeekBelow(1), &home);
  EXPECT_FALSE(NavigationManager::NavigationItems.Contains(shop));
  h_.step_seconds(1);
  EXPECT_EQ(manager().resourceBar->transform().local_position().y, barY);  // the bars were not touched
}

TEST_F(Navigation, PoppingTheLastEntryLogsThatTheStackIsEmpty) {
  load_menu();
  engine::LogCapture log;
  // Clearing removes the scene entry and the home page, so Shop becomes the only item and removing
  // it really empties the stack.
  NavigationManager::ClearStack();
  PageController& shop = pageAt("Shell/Pages/Shop");
  NavigationManager::AddToStack(&shop);
  NavigationManager::RemoveFromStack(&shop);
  EXPECT_EQ(depth(), 0u);
  EXPECT_TRUE(log.contains(NavigationManager::kStackIsEmpty));
}

TEST_F(Navigation, TheResourceBarSlidesAwayAndBackForPagesThatHideIt) {
  load_menu();
  engine::Node& bar = *manager().resourceBar;
  pageAt("Shell/Pages/Profile").Load();
  h_.step_seconds(0.25);
  const float halfway = bar.transform().local_position().y;
  EXPECT_GT(halfway, 0.f);
  // The upper bound lies 20 percent past the hidden position, so the slide may overshoot on its
  // way. The exact position is checked only after 0.55 seconds in all, when the tween has ended.
  EXPECT_LT(halfway, NavigationManager::kResourceBarHiddenY * 1.2f);
  h_.step_seconds(0.3);
  EXPECT_FLOAT_EQ(bar.transform().local_position().y, NavigationManager::kResourceBarHiddenY);
  EXPECT_FALSE(h_.engine().tweens().is_tweening(&bar));

  h_.back();
  h_.step_seconds(0.6);
  EXPECT_FLOAT_EQ(bar.transform().local_position().y, NavigationManager::kResourceBarShownY);
  // The bar has to be active again as well as back in place; its position alone would not show
  // that it can be seen.
  EXPECT_TRUE(bar.active_self());
}

TEST_F(Navigation, ThePlusButtonWaitsForThreeStartedGames) {
  // The cases 2 and 3 sit on either side of the limit, and the last one shows that the page's own
  // flag wins over any number of games. The flags text is only tested for being empty; it is not
  // parsed.
  struct Case {
    int startedGames;
    const char* flags;
    bool shown;
  } cases[] = {
      {0, "", false}, {2, "", false}, {3, "", true}, {120, "", true}, {120, R"("showPlusButton": false)", false}};
  load_menu();
  auto& session = Project::Common::Controllers::DataManager::gameData();
  PageController& shop = pageAt("Shell/Pages/Shop");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startedGames);
    // The number is set before Load, because the buttons are checked right after it. The Unload at
    // the end of the round takes Shop off again, so the next round opens it anew instead of
    // loading a page already on top.
    session.localData.NumberOfStartedGames = c.startedGames;
    shop.showPlusButton = std::string(c.flags).empty();
    shop.Load();
    EXPECT_EQ(manager().plusButton->active_self(), c.shown);
    EXPECT_TRUE(manager().settingsButton->active_self());
    shop.Unload();
  }
}

// The event is counted straight after Unload, while the node is looked up only after a frame has
// been stepped, since the destruction need not be immediate.
TEST_F(Navigation, AHiddenItemRaisesOnUnloadAndIsDestroyedWhenItMustBe) {
  load_menu(R"()", R"("mustDestroyAfterUnload": true)");
  PageController& shop = pageAt("Shell/Pages/Shop");
  int unloaded = 0;
  shop.onUnload.add_listener([&] { ++unloaded; });
  shop.Load();
  shop.Unload();
  EXPECT_EQ(unloaded, 1);
  h_.step_frames();
  EXPECT_EQ(h_.scenes().find_node("Shell/Pages/Shop"), nullptr);

  // A page going away with its scene is not "hidden".
  PageController& home = pageAt("Shell/Pages/Home");
  int homeUnloaded = 0;
  home.onUnload.add_listener([&] { ++homeUnloaded; });
  // The unloading is asynchronous, so two frames are stepped before the count and the stack are
  // read.
  h_.scenes().unload_async("menu");
  h_.step_frames(2);
  EXPECT_EQ(homeUnloaded, 0);
  EXPECT_EQ(depth(), 1u);  // only the scene entry: the page left the stack with its node
}

}  // namespace
}  // namespace navigation_test
