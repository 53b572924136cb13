#include "menu/avatars/AvatarComponents.h"

#include "app/images/RemoteImage.h"
#include "engine/core/component_type.h"
#include "engine/ui/ui_components.h"
#include "menu/avatars/AvatarController.h"

namespace Kavlo::Controllers {

void RegisterAvatarComponents() {
  // The avatar template is made of UI nodes and shows pictures by address.
  engine::ui::register_ui_components();
  client::register_image_components();
  engine::register_component<AvatarController>("AvatarController");
}

}  // namespace Kavlo::Controllers
