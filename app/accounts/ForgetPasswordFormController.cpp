/*
 * Resets a forgotten password in two steps. ForgetPass sends the typed identifier; on success it
 * closes this form's dialog, loads the container and remembers the identifier.
 * ChangePasswordByCode checks the code and new password and sends them with that identifier, so it
 * depends on an earlier successful ForgetPass. The token in the reply then becomes the session's
 * through TakeAccount. Failed requests show in the inherited error text in the first step and in
 * codeErrorText in the second.
 */
#include "app/accounts/ForgetPasswordFormController.h"

#include "backend/api/ServerApi.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "engine/core/log.h"
#include "ui/navigation/NavigationManager.h"

namespace Project::EditProfile {

using Kavlo::Controllers::MessageController;
using Kavlo::Helpers::AnalyticsHelper;

void ForgetPasswordFormController::Open() {
  ClearError();
  OpenDialog();
}

void ForgetPasswordFormController::SetCodeError(std::string_view message) {
  if (codeErrorText) codeErrorText->set_text(std::string(message));
}

void ForgetPasswordFormController::ForgetPass() {
  // Sent before the length check, so attempts refused as too short are counted as well.
  AnalyticsHelper::DesignEvent("Settings:UserAccount:SendCodeForgetPass:Tried");
  const std::string identifier = Typed(identifierInput);
  if (CharacterCount(identifier) < 3) {
    MessageController::ShowToast(TooShort, TooShortSeconds);
    return;
  }
  ShowOverlay();
  engine::Weak<ForgetPasswordFormController> self(this);
  Kavlo::Api::ServerApi::ForgetPasswordSendCode(
      this, identifier,
      [self, identifier](std::int64_t, Kavlo::Models::KavloModel reply) {
        HideOverlay();
        ForgetPasswordFormController* form = self.get();
        if (!form) return;
        MessageController::ShowToast(reply.description.value_or(""), ToastSeconds);
        AnalyticsHelper::DesignEvent("Settings:UserAccount:SendCodeForgetPass:Successful");
        form->ClearError();
        form->CloseDialog();
        form->SetCodeError("");
        if (form->container) form->container->Load();
        // Stored only on success and from the captured copy, so it names the account the code was
        // requested for even if the input has been edited since.
        form->_identifier = identifier;
      },
      [self](std::int64_t code, std::string, std::optional<Kavlo::Models::KavloModel> data) {
        HideOverlay();
        // Only a 400 shows the back end's own description, when it has one.
        if (ForgetPasswordFormController* form = self.get())
          form->SetError(code == 400 ? Description(data, NoInternetSending) : std::string(NoInternetSending));
      });
}

void ForgetPasswordFormController::ChangePasswordByCode(MessageController* host) {
  const std::string code = Typed(codeInput);
  const std::string password = Typed(passwordInput);
  if (code.empty()) return SetCodeError(NoCode);
  // Lengths count characters, not bytes: 8 and 50 are accepted, 7 and 51 refused. The first failed
  // check ends the method, so one message shows at a time.
  if (CharacterCount(password) < 8) return SetCodeError(PasswordTooShort);
  if (CharacterCount(password) > 50) return SetCodeError(PasswordTooLong);
  if (password != Typed(repeatInput)) return SetCodeError(RepetitionDiffers);
  SetCodeError("");

  ShowOverlay();
  engine::Weak<ForgetPasswordFormController> self(this);
  engine::Weak<MessageController> shown(host);
  // The request runs on the dialog passed in, or on this form when there is none. The form and the
  // dialog can go away separately, hence a weak handle for each.
  engine::Component* requester = host ? static_cast<engine::Component*>(host) : this;
  Kavlo::Api::ServerApi::ForgetPasswordChange(
      requester, code, _identifier, password,
      [self, shown](std::int64_t, Kavlo::Models::UserModel reply) {
        HideOverlay();
        // Done before the form is looked up, so the session takes the new token even when the form
        // is gone.
        TakeAccount(reply.token);
        AnalyticsHelper::DesignEvent("Settings:UserAccount:ForgetPasswordChange:Successful");
        ForgetPasswordFormController* form = self.get();
        if (form && form->OnLogin) form->OnLogin();
        if (MessageController* dialog = shown.get()) dialog->Unload();
        // Past the login dialog and the profile page, back where the player came from.
        UiNavigationManager::NavigationManager::GoBack();
        UiNavigationManager::NavigationManager::GoBack();
      },
      [self, shown](std::int64_t code, std::string, std::optional<Kavlo::Models::KavloModel>) {
        HideOverlay();
        ForgetPasswordFormController* form = self.get();
        if (!form) return;
        // A 400 leaves the player to correct the code; other failures also offer a retry.
        if (code == 400) {
          form->SetCodeError(WrongCode);
          return;
        }
        form->SetCodeError(CheckConnection);
        // The retry starts the method afresh, so the inputs are read and checked again. If the
        // dialog has gone by then, shown.get() is null and the form carries the request itself.
        MessageController::ShowCheckInternetConnection([self, shown] {
          if (ForgetPasswordFormController* again = self.get()) again->ChangePasswordByCode(shown.get());
        });
      });
}

void ForgetPasswordFormController::reflect(engine::Reflection<ForgetPasswordFormController>& r) {
  r.inherit<AccountForm>()
      .field("identifierInput", &ForgetPasswordFormController::identifierInput)
      .field("container", &ForgetPasswordFormController::container)
      .field("codeInput", &ForgetPasswordFormController::codeInput)
      .field("passwordInput", &ForgetPasswordFormController::passwordInput)
      .field("repeatInput", &ForgetPasswordFormController::repeatInput)
      .field("codeErrorText", &ForgetPasswordFormController::codeErrorText)
      .method("Open", &ForgetPasswordFormController::Open)
      .method("ForgetPass", &ForgetPasswordFormController::ForgetPass)
      .method("ChangePasswordByCode", &ForgetPasswordFormController::ChangePasswordByCode);
}

}  // namespace Project::EditProfile
