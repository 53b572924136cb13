#include "ui/navigation/NavigationItem.h"

#include "engine/core/node.h"
#include "ui/navigation/NavigationManager.h"

namespace UiNavigationManager {

void NavigationItem::Load() { NavigationManager::AddToStack(this); }

void NavigationItem::Unload() { NavigationManager::RemoveFromStack(this); }

namespace {
// Hidden by its own switch or an ancestor's; a node torn down keeps every switch on.
bool switched_off(const engine::Node& node) {
  for (const engine::Node* n = &node; n; n = n->parent())
    if (!n->active_self()) return true;
  return false;
}
}  // namespace

void NavigationItem::on_disable() {
  if (is_destroying() || node().is_destroying() || !switched_off(node())) return;
  onUnload.invoke();
  if (mustDestroyAfterUnload) node().destroy();
}

void NavigationItem::on_destroy() {
  // A node going away with its scene must not leave a dangling entry behind.
  NavigationManager::NavigationItems.Remove(*this);
}

void NavigationItem::reflect(engine::Reflection<NavigationItem>& r) {
  r.field("showBackButton", &NavigationItem::showBackButton)
      .field("canGoBack", &NavigationItem::canGoBack)
      .field("showResourceBar", &NavigationItem::showResourceBar)
      .field("showSettingsButton", &NavigationItem::showSettingsButton)
      .field("showPlusButton", &NavigationItem::showPlusButton)
      .field("mustDestroyAfterUnload", &NavigationItem::mustDestroyAfterUnload)
      .field("onUnload", &NavigationItem::onUnload)
      .field("customOnBack", &NavigationItem::customOnBack)
      .method("Load", &NavigationItem::Load)
      .method("Unload", &NavigationItem::Unload);
}

}  // namespace UiNavigationManager
