/*
 * Keeps one static stack of pages, dialogs and scene entries, and makes the back button and bars
 * follow whatever is on top. AddToStack and RemoveFromStack change the stack and have ApplyTop
 * show the new top's flags; the button, the back key and prefab events all end in GoBack. The
 * stack works without a live manager, in which case the bars are just not updated. Each scene's
 * settings reach the surviving manager through the data list of NessessoryObject, whose last entry
 * is the current one.
 */
#include "ui/navigation/NavigationManager.h"

#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/ui/screen.h"
#include "engine/ui/widgets.h"
#include "ui/navigation/PageAnimation.h"
#include "ui/navigation/PageController.h"

namespace UiNavigationManager {

using MorvaneEssentials::UiNavigationManager::PageAnimation;
using Project::Common::Scripts::TraceableData;

NavigationStack NavigationManager::NavigationItems;

// The search through the scenes covers a manager that is present but not yet registered by its
// awake.
NavigationManager* NavigationManager::Instance() {
  if (auto* live = FindInstance<NavigationManager>()) return live;
  engine::Engine* engine = engine::Engine::current();
  return engine ? engine->scene_manager().find_component<NavigationManager>() : nullptr;
}

engine::Node* NavigationManager::DialogsContainer() {
  NavigationManager* manager = Instance();
  return manager ? manager->dialogsContainer : nullptr;
}

void NavigationManager::AddToStack(NavigationItem* item) {
  if (!item) return;
  NavigationItems.Push(*item);
  if (NavigationManager* manager = Instance()) manager->ApplyTop(*item);
}

// An entry that is not on top is taken out with a warning, and the bars stay as they are because
// the top has not changed.
void NavigationManager::RemoveFromStack(NavigationItem* navigationItem) {
  if (NavigationItems.Peek() != navigationItem) {
    engine::Log::warning(kWrongOrder);
    if (navigationItem) NavigationItems.Remove(*navigationItem);
    return;
  }
  const auto popped = NavigationItems.Pop();  // kept alive until the uncovered entry is done
  if (NavigationItem* top = NavigationItems.Peek()) {
    if (NavigationManager* manager = Instance()) manager->ApplyTop(*top);
    // An uncovered scene entry has lost its last page, so the scene goes as well: with scene A,
    // page, scene B, page, removing the upper page also unloads B.
    if (top->IsSceneEntry()) top->Unload();
  }
  if (NavigationItems.Empty()) engine::Log::info(kStackIsEmpty);
}

void NavigationManager::ClearStack() { NavigationItems.Clear(); }

void NavigationManager::GoBack() {
  if (PageAnimation::IsPlayingAnimation) return;
  NavigationManager* manager = Instance();
  // Two entries are the first scene and its page. Unloading that page would uncover the scene
  // entry and unload it too, so a back step exits here; with three or more entries something above
  // the page can close.
  if (NavigationItems.Count() < 3) {
    if (manager && manager->_onExit && manager->_onExit->listener_count() > 0)
      manager->_onExit->invoke();
    else if (engine::Engine* engine = engine::Engine::current())
      engine->quit();
    return;
  }
  const auto top = NavigationItems.PeekShared();  // a scene entry may leave the stack below
  if (top->canGoBack) {
    // A listener on the scene's onGoBack replaces the Unload of the top entry; it does not run in
    // addition to it.
    NavigationManagerData* data = manager ? manager->CurrentData() : nullptr;
    if (data && data->onGoBack.listener_count() > 0)
      data->onGoBack.invoke();
    else
      top->Unload();
  }
  // The entry may have closed above; its event still belongs to this back step.
  if (top->customOnBack.listener_count() > 0) top->customOnBack.invoke();
}

LoadSceneData NavigationManager::LoadScene(const std::string& sceneName, engine::LoadMode mode,
                                           std::function<void()> afterUnload, bool keepInBackground) {
  LoadSceneData data;
  data.SceneController = SceneController::Create(sceneName, std::move(afterUnload));
  data.AsyncOperation = data.SceneController->Load(mode, keepInBackground);
  return data;
}

// Closes entries from the top down, ending with the one that lies directly on a scene entry. The
// scene entry itself is unloaded by RemoveFromStack once it is uncovered.
void NavigationManager::UnloadCurrentScene() {
  while (const auto top = NavigationItems.PeekShared()) {
    NavigationItem* below = NavigationItems.PeekBelow(1);
    // Read before Unload, which changes what lies below the top.
    const bool onSceneEntry = below && below->IsSceneEntry();
    top->Unload();
    if (onSceneEntry) return;
    // Without this check an entry that does not leave the stack during its Unload would keep the
    // loop running forever.
    if (NavigationItems.Peek() == top.get()) {
      engine::Log::warning("NavigationManager.UnloadCurrentScene: an entry stayed on the stack after its Unload");
      return;
    }
  }
}

std::optional<std::string> NavigationManager::GetCurrentSceneName() {
  const auto items = NavigationItems.Items();
  // The static_cast holds only while SceneController is the sole class whose IsSceneEntry returns
  // true; another such class would break it.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if ((*it)->IsSceneEntry()) return static_cast<SceneController*>(*it)->SceneName();
  return std::nullopt;
}

PageController* NavigationManager::TopmostPage() {
  const auto items = NavigationItems.Items();
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (auto* page = dynamic_cast<PageController*>(*it)) return page;
  return nullptr;
}

namespace {
// Gives null for a missing page, a page without an animation, or one with unloadOnChange off, so
// both callers then do nothing.
PageAnimation* changing_animation(PageController* page) {
  PageAnimation* animation = page ? page->get_component<PageAnimation>() : nullptr;
  return animation && animation->unloadOnChange ? animation : nullptr;
}
}  // namespace

// Returns how long the started animation lasts, so that the caller can wait for it; 0 means
// nothing was started.
float NavigationManager::UnloadAnimLastPage() {
  PageAnimation* animation = changing_animation(TopmostPage());
  if (!animation) return 0;
  animation->Unload();
  return animation->duration;
}

void NavigationManager::LoadAnimLastPage() {
  if (PageAnimation* animation = changing_animation(TopmostPage())) animation->Load();
}

// The data is copied to the heap because it must outlive this component: a later scene's copy
// hands it to the survivor and is then destroyed.
void NavigationManager::awake() { StartUp(std::make_shared<NavigationManagerData>(navigationManagerData)); }

void NavigationManager::start() {
  if (!isMain()) return;  // a later scene's copy: its data went to the survivor
  if (backButton)
    if (auto* button = backButton->get_component<engine::ui::Button>())
      button->on_click.connect([] { GoBack(); }, this);
  NavigationManagerData* data = CurrentData();
  _onExit = data ? &data->onExit : nullptr;
  // Pushed before the start page so that the scene entry lies beneath it. The temporary pointer
  // from Create lasts until the end of this statement, and by then the stack holds its own share.
  AddToStack(SceneController::Create(engine().scene_manager().active_scene_name()).get());
  if (data && data->startPage) data->startPage->Load();
}

void NavigationManager::update() {
  if (!isMain()) return;
  engine::ui::Screen* screen = engine::ui::Screen::current();
  // As on the phone, a back press while the keyboard is up only puts the keyboard away (the
  // field lets go of it in the same frame, before or after this update).
  if (screen && screen->input().back_pressed() && !_keyboardWasUp) GoBack();
}

void NavigationManager::late_update() {
  engine::ui::Screen* screen = engine::ui::Screen::current();
  _keyboardWasUp = screen && screen->text_input_wanted();
}

// A new scene opens its start page. When an upper scene closes, isNewScene is false and only the
// exit event is switched back, as no page has to be opened again.
void NavigationManager::OnSceneChanged(TraceableData*, TraceableData* data, bool isNewScene) {
  auto* current = dynamic_cast<NavigationManagerData*>(data);
  if (isNewScene && current && current->startPage) current->startPage->Load();
  // Points into data owned by the data list, so it must be moved off an entry before that entry is
  // dropped; OnSceneUnloaded calls this ahead of its pop.
  _onExit = current ? &current->onExit : nullptr;
}

// Null when the list is empty or its last entry is null or of another type.
NavigationManagerData* NavigationManager::CurrentData() const {
  return dynamic_cast<NavigationManagerData*>(GetCurrentData());
}

void NavigationManager::ApplyTop(NavigationItem& item) {
  if (backButton) {
    backButton->set_active(item.showBackButton);
    if (auto* button = backButton->get_component<engine::ui::Button>()) button->interactable = item.canGoBack;
  }
  ApplyBars(item);
}

void NavigationManager::ApplyBars(NavigationItem& item) {
  // A scene entry switches the resource bar on or off at once and leaves the settings and plus
  // buttons as they were.
  if (item.IsSceneEntry()) {
    if (resourceBar) resourceBar->set_active(item.showResourceBar);
    return;
  }
  if (resourceBar) {
    engine::Tweens& tweens = engine().tweens();
    // A slide still running would fight the new one over the bar's y. The slide moves the bar
    // between 0 and 320 but does not switch it on if a scene entry turned it off.
    tweens.kill(resourceBar);
    tweens
        .local_move_y(*resourceBar, item.showResourceBar ? kResourceBarShownY : kResourceBarHiddenY,
                      kResourceBarSeconds)
        .set_ease(engine::Ease::OutBack);
  }
  if (settingsButton) settingsButton->set_active(item.showSettingsButton);
  if (plusButton) {
    const int started = Project::Common::Controllers::DataManager::gameData().localData.NumberOfStartedGames;
    // With two started games the button stays hidden even if the entry asks for it; from the third
    // on the entry's flag decides.
    plusButton->set_active(item.showPlusButton && started >= kGamesBeforePlusButton);
  }
}

// GoBack is static, so the prefab name "GoBack" is bound to the member wrapper BackButtonClicked.
void NavigationManager::reflect(engine::Reflection<NavigationManager>& r) {
  r.inherit<NessessoryObject>()
      .field("backButton", &NavigationManager::backButton)
      .field("resourceBar", &NavigationManager::resourceBar)
      .field("settingsButton", &NavigationManager::settingsButton)
      .field("plusButton", &NavigationManager::plusButton)
      .field("dialogsContainer", &NavigationManager::dialogsContainer)
      .field("navigationManagerData", &NavigationManager::navigationManagerData)
      .method("GoBack", &NavigationManager::BackButtonClicked);
}

}  // namespace UiNavigationManager

void engine::FieldValue<UiNavigationManager::NavigationManagerData>::read(
    UiNavigationManager::NavigationManagerData& out, const PrefabValue& v, PrefabReader& reader) {
  if (auto page = v.member("startPage"))
    FieldValue<UiNavigationManager::PageController*>::read(out.startPage, *page, reader);
  if (auto exit = v.member("onExit")) FieldValue<SceneEvent>::read(out.onExit, *exit, reader);
  if (auto back = v.member("onGoBack")) FieldValue<SceneEvent>::read(out.onGoBack, *back, reader);
}

// Only the fields listed here reach a clone, so a field added to the data needs a line here as
// well as in read.
void engine::FieldValue<UiNavigationManager::NavigationManagerData>::copy(
    const UiNavigationManager::NavigationManagerData& from, UiNavigationManager::NavigationManagerData& to,
    const CloneMap& map) {
  FieldValue<UiNavigationManager::PageController*>::copy(from.startPage, to.startPage, map);
  FieldValue<SceneEvent>::copy(from.onExit, to.onExit, map);
  FieldValue<SceneEvent>::copy(from.onGoBack, to.onGoBack, map);
}
