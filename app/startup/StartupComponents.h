#pragma once

namespace Project::Common::Scripts {

// Makes the splash and welcome scenes' components known to prefabs.
void RegisterStartupComponents();

}  // namespace Project::Common::Scripts
