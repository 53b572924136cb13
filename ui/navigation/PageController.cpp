/*
 * Opens and closes a page in step with the navigation stack and its optional animation. Showing
 * and hiding can be delayed calls registered under this page, so opening and closing each cancel
 * what the other left pending.
 */
#include "ui/navigation/PageController.h"

#include "engine/core/engine.h"
#include "engine/core/tween.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/PageAnimation.h"

namespace MorvaneEssentials::UiNavigationManager {

using ::UiNavigationManager::NavigationManager;

void PageController::Load() {
  if (NavigationManager::NavigationItems.Peek() == this) return;  // a second tap on what is already open
  // Asked before this page is pushed, while the page below is still the last one.
  const float wait = NavigationManager::UnloadAnimLastPage();
  NavigationManager::AddToStack(this);
  engine().tweens().cancel_delayed_calls(this);  // a close still under way must not hide it again
  if (wait > 0)
    engine().tweens().delayed_call(
        wait, [this] { Show(); }, this);
  else
    Show();
}

void PageController::Unload() {
  NavigationManager::RemoveFromStack(this);
  // Closing during the opening wait must drop the pending Show, or the page would reappear after
  // leaving the stack.
  engine().tweens().cancel_delayed_calls(this);
  PageAnimation* animation = get_component<PageAnimation>();
  if (!animation) return Hide();
  animation->Unload();
  // The node stays active while the animation plays, 0.3 seconds by default.
  if (animation->duration > 0)
    engine().tweens().delayed_call(
        animation->duration, [this] { Hide(); }, this);
  else
    Hide();
}

void PageController::Show() {
  node().set_active(true);
  if (auto* animation = get_component<PageAnimation>()) animation->Load();
}

void PageController::Hide() {
  node().set_active(false);
  NavigationManager::LoadAnimLastPage();
}

void PageController::reflect(engine::Reflection<PageController>& r) {
  r.inherit<::UiNavigationManager::NavigationItem>();
}

}  // namespace MorvaneEssentials::UiNavigationManager
