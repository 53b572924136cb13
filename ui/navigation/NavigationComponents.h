#pragma once
// Makes the navigation components known to prefabs.

namespace UiNavigationManager {

void RegisterNavigationComponents();

}  // namespace UiNavigationManager
