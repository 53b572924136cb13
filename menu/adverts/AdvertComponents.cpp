/*
 * Registers the advert gateway and the video overlay under the type names given here, so both must
 * be registered before a prefab using them is built.
 */
#include "menu/adverts/AdvertComponents.h"

#include "engine/core/component_type.h"
#include "menu/adverts/ADController.h"
#include "menu/adverts/RewardedVideoOverlay.h"

namespace Kavlo::Controllers {

void RegisterAdvertComponents() {
  engine::register_component<ADController>("ADController");
  engine::register_component<RewardedVideoOverlay>("RewardedVideoOverlay");
}

}  // namespace Kavlo::Controllers
