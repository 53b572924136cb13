/*
 * Ties the account form classes and the typing filter to the text names under which the engine can
 * find them. The registration has to run before anything looks one of these types up by name.
 */
#include "app/accounts/AccountComponents.h"

#include "app/accounts/AlphaNumericInputValidator.h"
#include "app/accounts/EmailSubmitController.h"
#include "app/accounts/ForgetPasswordFormController.h"
#include "app/accounts/FurtherInfoSubmitController.h"
#include "app/accounts/InviterSubmitController.h"
#include "app/accounts/LoginFormController.h"
#include "app/accounts/PasswordSubmitController.h"
#include "app/accounts/PhoneSubmitController.h"
#include "app/accounts/UsernameSubmitController.h"
#include "engine/core/component_type.h"

namespace Project::EditProfile {

// The strings are separate from the class names: renaming a class leaves its string alone, and a
// changed string no longer matches the prefabs that use the old one.
void RegisterAccountComponents() {
  engine::register_component<LoginFormController>("LoginFormController");
  engine::register_component<ForgetPasswordFormController>("ForgetPasswordFormController");
  engine::register_component<PasswordSubmitController>("PasswordSubmitController");
  engine::register_component<UsernameSubmitController>("UsernameSubmitController");
  engine::register_component<EmailSubmitController>("EmailSubmitController");
  // The leading :: reaches the top-level Controllers namespace; the registered name leaves the
  // namespace out.
  engine::register_component<::Controllers::PhoneSubmitController>("PhoneSubmitController");
  engine::register_component<InviterSubmitController>("InviterSubmitController");
  engine::register_component<FurtherInfoSubmitController>("FurtherInfoSubmitController");
  engine::register_component<::Controllers::AlphaNumericInputValidator>("AlphaNumericInputValidator");
}

}  // namespace Project::EditProfile
