#pragma once
// A stack entry: a page, a dialog or a loaded scene. While it is on top of the navigation stack
// its flags decide the back button and the bars; hiding its node raises `onUnload`.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_event.h"

namespace UiNavigationManager {

class NavigationItem : public engine::Component {
 public:
  bool showBackButton = false;
  bool canGoBack = true;
  bool showResourceBar = true;
  bool showSettingsButton = true;
  bool showPlusButton = true;
  bool mustDestroyAfterUnload = false;
  engine::SceneEvent onUnload;
  engine::SceneEvent customOnBack;

  // Default: push onto the navigation stack.
  virtual void Load();
  // Default: remove from the navigation stack.
  virtual void Unload();

  // True for an entry that stands for a scene rather than a live component of one.
  virtual bool IsSceneEntry() const { return false; }

  void on_disable() override;
  void on_destroy() override;

  static void reflect(engine::Reflection<NavigationItem>& r);
};

}  // namespace UiNavigationManager
