/*
 * Opens outside addresses and shows the contact dialog. The handlers for the three addresses go
 * through GoToWebsite(), while OpenDialog() loads the navigation item found on this component's
 * own node.
 */
#include "menu/rules/ContactUsController.h"

#include "backend/helpers/PlatformServices.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "ui/navigation/NavigationItem.h"

namespace Kavlo::Controllers {

void ContactUsController::GoToWebsite(const std::string& address) {
  // A button whose address was left unset does nothing, and the platform opener is not called.
  if (address.empty()) return;
  Helpers::PlatformServices::Openers().open_url(address);
}

void ContactUsController::OpenDialog() {
  // The dialog is looked up at call time, so this component has to sit on the node that carries
  // the NavigationItem.
  auto* dialog = node().get_component<UiNavigationManager::NavigationItem>();
  if (!dialog) {
    engine::Log::warning("ContactUsController: its node is no dialog");
    return;
  }
  dialog->Load();
}

void ContactUsController::reflect(engine::Reflection<ContactUsController>& r) {
  r.field("sponserPanel", &ContactUsController::sponserPanel)
      .field("websiteAddress", &ContactUsController::websiteAddress)
      .field("instagramAddress", &ContactUsController::instagramAddress)
      .field("telegramAddress", &ContactUsController::telegramAddress)
      .method("OpenDialog", &ContactUsController::OpenDialog)
      .method("OpenWebsite", &ContactUsController::OpenWebsite)
      .method("OpenInstagram", &ContactUsController::OpenInstagram)
      .method("OpenTelegram", &ContactUsController::OpenTelegram);
}

}  // namespace Kavlo::Controllers
