/*
 * Checks the typed identifier and password, asks the server to log in and hands the returned token
 * over as the current account. The home screen's callback then reloads the game data, after which
 * the dialog closes and navigation goes back one page. Failures stay in the dialog as an error
 * text.
 */
#include "app/accounts/LoginFormController.h"

#include "backend/api/ServerApi.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "engine/core/log.h"
#include "ui/navigation/NavigationManager.h"

namespace Project::EditProfile {

using Kavlo::Helpers::AnalyticsHelper;

void LoginFormController::Open() {
  ClearError();
  OpenDialog();
}

void LoginFormController::Login() {
  AnalyticsHelper::DesignEvent("Settings:UserAccount:Login:Tried");
  const std::string identifier = Typed(identifierInput);
  const std::string password = Typed(passwordInput);
  // Both checks return before the overlay is shown, so an empty field costs no request and leaves
  // nothing to hide.
  if (identifier.empty()) return SetError(EmptyIdentifier);
  if (password.empty()) return SetError(EmptyPassword);

  ShowOverlay();
  engine::Weak<LoginFormController> self(this);
  Kavlo::Api::ServerApi::Login(
      this, identifier, password,
      [self](std::int64_t, Kavlo::Models::UserModel reply) {
        LoginFormController* form = self.get();
        if (!form) return;
        // The token must be taken before OnLogin runs, because that callback reloads the
        // information for the new account.
        TakeAccount(reply.token);
        form->ClearError();
        AnalyticsHelper::DesignEvent("Settings:UserAccount:Login:Successful");
        HideOverlay();
        if (form->OnLogin) form->OnLogin();
        form->CloseDialog();
        UiNavigationManager::NavigationManager::GoBack();
      },
      [self](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel> data) {
        HideOverlay();
        LoginFormController* form = self.get();
        if (!form) return;
        // Only 400 is read as a wrong password. For 403 and 404 the reply's own description is
        // shown, and other codes are logged as well as reported as a connection problem.
        if (code == 400) {
          form->SetError(WrongPassword);
        } else if (code == 403 || code == 404) {
          form->SetError(Description(data, NoInternet));
        } else {
          form->SetError(NoInternet);
          engine::Log::error(std::string(FailureLog) + error);
        }
      });
}

void LoginFormController::reflect(engine::Reflection<LoginFormController>& r) {
  r.inherit<AccountForm>()
      .field("identifierInput", &LoginFormController::identifierInput)
      .field("passwordInput", &LoginFormController::passwordInput)
      .method("Open", &LoginFormController::Open)
      .method("Login", &LoginFormController::Login);
}

}  // namespace Project::EditProfile
