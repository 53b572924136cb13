#pragma once
// Makes the menu frame's components known to prefabs.

namespace Project::Menu::Common {

void RegisterMenuComponents();

}  // namespace Project::Menu::Common
