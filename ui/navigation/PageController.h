#pragma once
// A page: a screen-sized node opened and closed through the navigation stack, animated by the
// PageAnimation beside it when it has one.

#include "ui/navigation/NavigationItem.h"

namespace MorvaneEssentials::UiNavigationManager {

class PageController : public ::UiNavigationManager::NavigationItem {
 public:
  // Animates the page below out when it wants that, then shows this one after that animation.
  void Load() override;
  // Animates this page out, hides it and brings the page below back in.
  void Unload() override;

  static void reflect(engine::Reflection<PageController>& r);

 private:
  void Show();
  void Hide();
};

}  // namespace MorvaneEssentials::UiNavigationManager
