/*
 * Supplies the e-mail channel, texts and event names to CodeSubmitForm, which does the work, and
 * exposes its two send steps by name.
 */
#include "app/accounts/EmailSubmitController.h"

namespace Project::EditProfile {

namespace {
// The base class keeps a reference to this object, not a copy, so it has to outlive the forms.
const CodeSubmitForm::Texts kEmailTexts{
    CodeSubmitForm::Channel::Email,        EmailSubmitController::Invalid,      EmailSubmitController::Taken,
    EmailSubmitController::CountdownStart, EmailSubmitController::CountdownEnd, EmailSubmitController::Confirmed,
    "Settings:UserAccount:SetEmail",       "Settings:UserAccount:SubmitEmail",  EmailSubmitController::Idle};
}  // namespace

EmailSubmitController::EmailSubmitController() : CodeSubmitForm(kEmailTexts) {}

void EmailSubmitController::reflect(engine::Reflection<EmailSubmitController>& r) {
  r.inherit<CodeSubmitForm>()
      .method("SendEmail", &EmailSubmitController::SendEmail)
      .method("SendEmailAndCode", &EmailSubmitController::SendEmailAndCode);
}

}  // namespace Project::EditProfile
