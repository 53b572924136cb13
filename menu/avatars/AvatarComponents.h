#pragma once

namespace Kavlo::Controllers {

// Makes the avatar views, the avatar page and the avatar editor known to prefabs.
void RegisterAvatarComponents();

}  // namespace Kavlo::Controllers
