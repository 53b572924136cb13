/*
 * Binds the shared code-confirmation form to the mobile channel by giving it a table of texts and
 * analytics event names. Sending and checking are inherited; only the names exposed through
 * reflection are added here.
 */
#include "app/accounts/PhoneSubmitController.h"

namespace Controllers {

namespace {
using Form = Project::EditProfile::CodeSubmitForm;
// Entries are matched by position, and swapping two texts such as Invalid and Taken would still
// compile but show the wrong message.
const Form::Texts kPhoneTexts{Form::Channel::Mobile,
                              PhoneSubmitController::Invalid,
                              PhoneSubmitController::Taken,
                              PhoneSubmitController::CountdownStart,
                              PhoneSubmitController::CountdownEnd,
                              PhoneSubmitController::Confirmed,
                              "Settings:UserAccount:SetMobile",
                              "Settings:UserAccount:SubmitMobile",
                              PhoneSubmitController::Idle};
}  // namespace

PhoneSubmitController::PhoneSubmitController() : CodeSubmitForm(kPhoneTexts) {}

void PhoneSubmitController::reflect(engine::Reflection<PhoneSubmitController>& r) {
  r.inherit<Form>()
      .method("SendPhoneNumber", &PhoneSubmitController::SendPhoneNumber)
      .method("SendPhoneNumberAndCode", &PhoneSubmitController::SendPhoneNumberAndCode);
}

}  // namespace Controllers
