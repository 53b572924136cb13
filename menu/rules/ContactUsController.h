#pragma once
// The contact dialog: opens the studio's addresses in the browser.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace Kavlo::Controllers {

class ContactUsController : public engine::Component {
 public:
  engine::Node* sponserPanel = nullptr;
  // The addresses the dialog's buttons open.
  std::string websiteAddress;
  std::string instagramAddress;
  std::string telegramAddress;

  static void GoToWebsite(const std::string& address);
  // Shows the dialog this component sits on.
  void OpenDialog();

  static void reflect(engine::Reflection<ContactUsController>& r);

 private:
  void OpenWebsite() { GoToWebsite(websiteAddress); }
  void OpenInstagram() { GoToWebsite(instagramAddress); }
  void OpenTelegram() { GoToWebsite(telegramAddress); }
};

}  // namespace Kavlo::Controllers
