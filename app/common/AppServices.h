#pragma once
// Makes the app's service components known to prefabs.

namespace Project::Common::Scripts {

void RegisterAppServiceComponents();

}  // namespace Project::Common::Scripts
