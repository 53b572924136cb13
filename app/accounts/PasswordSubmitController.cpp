/*
 * Runs two dialogs through one save path: one for guests and forced changes, with no current
 * password field, and one for full accounts, which asks for the current password too. The guest
 * and must-change flags choose which inputs are read and where errors appear. A successful save
 * clears those flags in the form and the session, so the next opening takes the full-account path.
 * The profile page's password text and alert follow the same state.
 */
#include "app/accounts/PasswordSubmitController.h"

#include "backend/api/ServerApi.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"

namespace Project::EditProfile {

using Kavlo::Controllers::ButtonDetails;
using Kavlo::Controllers::MessageController;
using Project::Common::Controllers::DataManager;

void PasswordSubmitController::InitialSet() {
  // SaveUserInformations goes by this copy while OpenDialogPass reads the session, so this must
  // run again whenever the session's guest flag changes elsewhere; otherwise the opened dialog and
  // the inputs read could differ.
  isGuest = DataManager::gameData().user.isguest;
  if (passwordText) passwordText->set_text(isGuest ? "" : std::string(Hidden));
  if (passwordAlert) passwordAlert->set_active(isGuest);
}

void PasswordSubmitController::OpenDialogPass() {
  ClearError();
  // The two dialogs have separate error texts, so both are cleared whichever one opens.
  SetCurrentError("");
  // A password that must be replaced is asked for in the dialog whose inputs it is read from.
  if (DataManager::gameData().user.isguest || MustChangePass) {
    OpenDialog();
  } else if (changeDialog) {
    changeDialog->Load();
  }
}

// Entry point of the full-account dialog. It must fill currentpassword and infoForSend before
// saving, since that branch of SaveUserInformations checks infoForSend instead of reading the new
// password input itself.
void PasswordSubmitController::OnClickCPassBtn() {
  currentpassword = Typed(currentPasswordInput);
  infoForSend = Typed(newPasswordInput);
  SaveUserInformations("new_password");
}

// Rules are tried in order and the first broken one is returned. Seven characters give TooShort, 8
// to 50 pass the length checks and 51 give TooLong; the repetition is compared only after that.
std::optional<std::string_view> PasswordSubmitController::Problem(const std::string& password,
                                                                  const std::string& repetition) {
  if (CharacterCount(password) < 8) return TooShort;
  // The back end takes at most 50; saying so here beats a refusal shown as a lost connection.
  if (CharacterCount(password) > 50) return TooLong;
  if (password != repetition) return RepetitionDiffers;
  return std::nullopt;
}

void PasswordSubmitController::SetCurrentError(std::string_view message) {
  if (currentPasswordErrorText) currentPasswordErrorText->set_text(std::string(message));
}

void PasswordSubmitController::SaveUserInformations(const std::string& field) {
  if (isGuest || MustChangePass) {
    const std::string password = Typed(guestPasswordInput);
    // The error goes to the guest dialog's text here and to the change dialog's own text in the
    // other branch. Either way nothing is sent.
    if (auto problem = Problem(password, Typed(guestRepeatInput))) return SetError(*problem);
    ClearError();
    infoForSend = password;
  } else {
    if (auto problem = Problem(infoForSend, Typed(repeatPasswordInput))) return SetCurrentError(*problem);
    SetCurrentError("");
  }

  ShowOverlay();
  engine::Weak<PasswordSubmitController> self(this);
  Kavlo::Api::ServerApi::SetPassword(
      this, infoForSend, currentpassword,
      [self, field](std::int64_t, Kavlo::Models::UserModel) {
        HideOverlay();
        if (PasswordSubmitController* form = self.get()) form->Saved(field);
      },
      [self](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel>) {
        HideOverlay();
        PasswordSubmitController* form = self.get();
        if (!form) return;
        // A wrong current password is the player's to correct, so it gets a message beside the
        // input and no retry offer.
        if (code == 401) {
          MessageController::ShowToast(WrongCurrentToast, ToastSeconds);
          form->SetCurrentError(WrongCurrent);
          return;
        }
        engine::Log::error(std::string(FailureLog) + error);
        // The retry sends the field named by DataAdd and validates again. For a full account the
        // new password is still the one kept from the click, while its repetition is read afresh.
        MessageController::ShowCheckInternetConnection([self] {
          if (PasswordSubmitController* again = self.get()) again->SaveUserInformations();
        });
      },
      field);
}

void PasswordSubmitController::Saved(const std::string& field) {
  MessageController::ShowToast(AccountForm::Saved, ToastSeconds);
  // The flags and dialogs change only for this field; any other one gets just the toast and the
  // profile refresh.
  if (field == "new_password") {
    Kavlo::Helpers::AnalyticsHelper::DesignEvent("Settings:UserAccount:ChangedPassword");
    MessageController::ShowToast(Changed, ToastSeconds);
    auto& session = DataManager::gameData();
    session.information.must_change_password = false;
    SaveSession();
    if (closeButton) closeButton->set_active(true);
    // Handled apart from the guest case below because a full account can also be made to replace
    // its password.
    if (MustChangePass) {
      CloseDialog();
      MustChangePass = false;
    }
    // isGuest still holds the state from before the save, which is why it is cleared only after
    // this choice.
    if (isGuest) {
      session.user.isguest = false;
      if (passwordAlert) passwordAlert->set_active(false);
      CloseDialog();
      const auto empty = [](const std::optional<std::string>& s) { return !s || s->empty(); };
      // Without an address the player could not log in to this account again.
      if (empty(session.user.phone) && empty(session.user.email))
        MessageController::ShowAlertDialog(std::string(AddAddressTitle), std::string(AddAddressMessage),
                                           ButtonDetails(std::string(AddAddressButton), [] {}));
    } else if (changeDialog) {
      changeDialog->Unload();
    }
    if (passwordText) passwordText->set_text(std::string(Hidden));
    isGuest = false;
    // Forgets the old password so that it cannot go along with a later request.
    currentpassword.reset();
    // Saved a second time because the guest flag was cleared after the first save.
    SaveSession();
  }
  RefreshProfile();
}

void PasswordSubmitController::reflect(engine::Reflection<PasswordSubmitController>& r) {
  r.inherit<AccountForm>()
      .field("MustChangePass", &PasswordSubmitController::MustChangePass)
      .field("DataAdd", &PasswordSubmitController::DataAdd)
      .field("passwordText", &PasswordSubmitController::passwordText)
      .field("passwordAlert", &PasswordSubmitController::passwordAlert)
      .field("guestPasswordInput", &PasswordSubmitController::guestPasswordInput)
      .field("guestRepeatInput", &PasswordSubmitController::guestRepeatInput)
      .field("changeDialog", &PasswordSubmitController::changeDialog)
      .field("currentPasswordInput", &PasswordSubmitController::currentPasswordInput)
      .field("newPasswordInput", &PasswordSubmitController::newPasswordInput)
      .field("repeatPasswordInput", &PasswordSubmitController::repeatPasswordInput)
      .field("currentPasswordErrorText", &PasswordSubmitController::currentPasswordErrorText)
      .field("closeButton", &PasswordSubmitController::closeButton)
      .method("InitialSet", &PasswordSubmitController::InitialSet)
      .method("OpenDialogPass", &PasswordSubmitController::OpenDialogPass)
      .method("OnClickCPassBtn", &PasswordSubmitController::OnClickCPassBtn)
      .method("SaveUserInformations", &PasswordSubmitController::SaveUserInformations);
}

}  // namespace Project::EditProfile
