#include "menu/avatars/AvatarComponents.h"

#include "app/images/RemoteImage.h"
#include "engine/core/component_type.h"
#include "engine/ui/ui_components.h"
#include "menu/avatars/AvatarController.h"
#include "menu/avatars/AvatarListCellView.h"
#include "menu/avatars/AvatarListScroller.h"
#include "menu/avatars/AvatarPageController.h"
#include "menu/avatars/ChangeAvatarController.h"

namespace Kavlo::Controllers {

void RegisterAvatarComponents() {
  // The avatar template is made of UI nodes and shows pictures by address.
  engine::ui::register_ui_components();
  client::register_image_components();
  engine::register_component<AvatarController>("AvatarController");
  engine::register_component<AvatarPageController>("AvatarPageController");
  engine::register_component<::Controllers::ChangeAvatarController>("ChangeAvatarController");
  using namespace ::Controllers::Scrollers::AvatarsList;
  engine::register_component<AvatarListScroller>("AvatarListScroller");
  engine::register_component<AvatarListCellView>("AvatarListCellView");
  engine::register_component<AvatarListRowCellView>("AvatarListRowCellView");
}

}  // namespace Kavlo::Controllers
