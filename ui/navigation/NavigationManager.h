#pragma once
// The navigation stack's owner: pushes and pops pages, dialogs and scenes, applies the top
// entry's bars (back button, resource bar, settings and "+" buttons), handles the back key and
// quits when the last page of the first scene is backed out of.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/node.h"
#include "engine/core/scene_event.h"
#include "engine/core/scene_manager.h"
#include "ui/navigation/NavigationItem.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/navigation/NessessoryObject.h"
#include "ui/navigation/SceneController.h"

namespace MorvaneEssentials::UiNavigationManager {
class PageController;
}

namespace UiNavigationManager {

using MorvaneEssentials::UiNavigationManager::PageController;

// A scene's own settings for the navigation: the page it opens with, and what replaces
// quitting and the default back step.
class NavigationManagerData : public Project::Common::Scripts::TraceableData {
 public:
  PageController* startPage = nullptr;
  engine::SceneEvent onExit;
  engine::SceneEvent onGoBack;
};

class NavigationManager : public Project::Common::Scripts::NessessoryObject {
 public:
  static constexpr const char* kWrongOrder = "NavigationManager.RemoveFromStack: Wrong order";
  static constexpr const char* kStackIsEmpty = "Stack is empty";
  // Local y of the resource bar: resting, and hidden above the screen.
  static constexpr float kResourceBarShownY = 0;
  static constexpr float kResourceBarHiddenY = 320;
  static constexpr float kResourceBarSeconds = 0.5f;
  static constexpr int kGamesBeforePlusButton = 3;

  engine::Node* backButton = nullptr;
  engine::Node* resourceBar = nullptr;
  engine::Node* settingsButton = nullptr;
  engine::Node* plusButton = nullptr;
  engine::Node* dialogsContainer = nullptr;
  NavigationManagerData navigationManagerData;

  static NavigationStack NavigationItems;

  // The live manager (null when no scene brought one).
  static NavigationManager* Instance();
  // The parent of every dialog.
  static engine::Node* DialogsContainer();

  static void AddToStack(NavigationItem* item);
  static void RemoveFromStack(NavigationItem* navigationItem);
  static void ClearStack();
  static void GoBack();
  static LoadSceneData LoadScene(const std::string& sceneName, engine::LoadMode mode,
                                 std::function<void()> afterUnload = {}, bool keepInBackground = false);
  static void UnloadCurrentScene();
  static std::optional<std::string> GetCurrentSceneName();
  static float UnloadAnimLastPage();
  static void LoadAnimLastPage();

  // GoBack for a button or scene event set in a prefab.
  void BackButtonClicked() { GoBack(); }

  void awake() override;
  void start() override;
  void update() override;
  void late_update() override;
  void OnSceneChanged(Project::Common::Scripts::TraceableData* traceableData,
                      Project::Common::Scripts::TraceableData* data, bool isNewScene) override;

  static void reflect(engine::Reflection<NavigationManager>& r);

 private:
  // The back button and the bars for the item now on top.
  void ApplyTop(NavigationItem& item);
  void ApplyBars(NavigationItem& item);
  NavigationManagerData* CurrentData() const;
  static PageController* TopmostPage();

  engine::SceneEvent* _onExit = nullptr;
  bool _keyboardWasUp = false;  // at the end of the last frame
};

}  // namespace UiNavigationManager

template <>
struct engine::FieldValue<UiNavigationManager::NavigationManagerData> {
  static void read(UiNavigationManager::NavigationManagerData& out, const PrefabValue& v, PrefabReader& reader);
  static void copy(const UiNavigationManager::NavigationManagerData& from,
                   UiNavigationManager::NavigationManagerData& to, const CloneMap& map);
};
