/*
 * Runs the exchange behind the code-confirmed forms. SendAddress checks the address and requests a
 * code, CodeSent opens the code entry and starts the countdown that update() runs down, SendCode
 * checks and sends the digits, and Confirmed stores the address in the session and closes the
 * dialog. _timer is negative when no countdown runs; _canSendCode is true from the code being sent
 * until it is confirmed. The two are separate, so a code can still be entered after the countdown
 * has ended.
 */
#include "app/accounts/CodeSubmitForm.h"

#include <cmath>

#include "app/accounts/AccountPatterns.h"
#include "backend/api/ServerApi.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"

namespace Project::EditProfile {

using Kavlo::Controllers::MessageController;
using Kavlo::Helpers::AnalyticsHelper;
using Project::Common::Controllers::DataManager;

// Returns a reference into the session, so InitialSet reads the address through it and Confirmed
// assigns to it.
std::optional<std::string>& CodeSubmitForm::SessionAddress() const {
  auto& user = DataManager::gameData().user;
  return _texts.channel == Channel::Email ? user.email : user.phone;
}

bool CodeSubmitForm::IsValid(std::string_view address) const {
  return _texts.channel == Channel::Email ? AccountPatterns::IsEmail(address)
                                          : AccountPatterns::ContainsMobile(address);
}

void CodeSubmitForm::InitialSet() {
  const std::string shown = SessionAddress().value_or("");
  if (addressText) addressText->set_text(shown);
  if (alert) alert->set_active(shown.empty());
  // The page can be shown again in the middle of a countdown; the address then stays locked and
  // the status text is left alone.
  if (_timer < 0) Lock(false);
  ShowCodeEntry(_canSendCode);
  if (_timer < 0 && !_canSendCode && statusText) statusText->set_text(std::string(_texts.idle));
}

void CodeSubmitForm::Open() {
  InitialSet();
  ClearError();
  OpenDialog();
}

void CodeSubmitForm::UpdateLayout() {
  engine::Node* parent = errorText ? errorText->node().parent() : nullptr;
  if (!parent) return;
  parent->set_active(false);
  parent->set_active(true);
}

void CodeSubmitForm::Lock(bool locked) {
  if (sendButton) sendButton->interactable = !locked;
  if (addressInput) addressInput->interactable = !locked;
}

void CodeSubmitForm::ShowCodeEntry(bool shown) {
  for (engine::ui::Selectable* part :
       {static_cast<engine::ui::Selectable*>(codeInput), static_cast<engine::ui::Selectable*>(codeButton)}) {
    if (!part) continue;
    part->interactable = shown;
    part->node().set_active(shown);
  }
}

void CodeSubmitForm::update() {
  if (_timer < 0) return;
  _timer -= engine().delta_time();
  // Rounded to the nearest second: 119.6 shows as 120 and 0.4 as 0, with the address locked until
  // the timer drops below zero.
  if (_timer >= 0) {
    if (statusText)
      statusText->set_text(std::string(_texts.countdownStart) + std::to_string(std::lround(_timer)) +
                           std::string(_texts.countdownEnd));
    return;
  }
  // Reached once per countdown, in the frame that takes the timer below zero; later frames return
  // at the top.
  if (statusText) statusText->set_text("");
  Lock(false);
}

void CodeSubmitForm::SendAddress() {
  const std::string address = Typed(addressInput);
  if (!IsValid(address)) return SetError(_texts.invalid);
  _infoForSend = address;

  ShowOverlay();
  engine::Weak<CodeSubmitForm> self(this);
  // The address is captured by value, so CodeSent records the one the request was made for,
  // whatever the input holds by then. The overlay is hidden before the form is checked, or it
  // would stay up when the form is gone.
  auto sent = [self, address](std::int64_t, Kavlo::Models::UserModel) {
    HideOverlay();
    if (CodeSubmitForm* form = self.get()) form->CodeSent(address);
  };
  auto failed = [self](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel>) {
    HideOverlay();
    engine::Log::error(std::string(SendFailureLog) + error);
    CodeSubmitForm* form = self.get();
    if (!form) return;
    // 400 shows this form's own text for a taken address, 500 blames the server, and other codes
    // are shown as a missing connection.
    form->SetError(code == 500 ? ServerProblem : code == 400 ? form->_texts.taken : NoInternet);
  };
  if (_texts.channel == Channel::Email)
    Kavlo::Api::ServerApi::SendEmailCode(this, address, std::move(sent), std::move(failed));
  else
    Kavlo::Api::ServerApi::SendSmsCode(this, address, std::move(sent), std::move(failed));
}

void CodeSubmitForm::CodeSent(const std::string& address) {
  AnalyticsHelper::DesignEvent(_texts.sentEvent);
  _canSendCode = true;
  // Locked only after the request succeeded, so a failed one leaves the address open for another
  // try.
  Lock(true);
  ShowCodeEntry(true);
  _timer = StartingTime;
  _address = address;
  ClearError();
}

void CodeSubmitForm::SendCode() {
  if (!_canSendCode) return;
  const std::string typed = Typed(codeInput);
  // "12345" stops here; "12a456" has six characters and is stopped by WholeCode below.
  if (CharacterCount(typed) != 6) return SetError(NotSixCharacters);
  const std::optional<std::int32_t> code = WholeCode(typed);
  if (!code) return SetError(NotANumber);

  ShowOverlay();
  engine::Weak<CodeSubmitForm> self(this);
  const bool email = _texts.channel == Channel::Email;
  // One of the two address arguments is set and the other is nullopt, according to the channel.
  // The address is the one the code went to, not the input's present text.
  Kavlo::Api::ServerApi::VerifyCode(
      this, *code, email ? std::optional(_address) : std::nullopt, email ? std::nullopt : std::optional(_address),
      [self](std::int64_t, Kavlo::Models::UserModel) {
        HideOverlay();
        if (CodeSubmitForm* form = self.get()) form->Confirmed();
      },
      [self](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel>) {
        HideOverlay();
        if (code == 400) engine::Log::warning("Error 400: " + error);
        if (CodeSubmitForm* form = self.get()) form->SetError(code == 400 ? WrongCode : NoInternet);
      });
}

void CodeSubmitForm::Confirmed() {
  AnalyticsHelper::DesignEvent(_texts.submittedEvent);
  _canSendCode = false;
  MessageController::ShowToast(Saved, ToastSeconds);
  ShowCodeEntry(false);
  // Ends a countdown still running; otherwise the next update() would overwrite the confirmation
  // text set below.
  _timer = -1;
  Lock(false);
  if (statusText) statusText->set_text(std::string(_texts.confirmed));
  SessionAddress() = _address;
  if (addressText) addressText->set_text(_address);
  SaveSession();
  if (alert) alert->set_active(false);
  if (codeInput) codeInput->set_text_without_notify("");
  ClearError();
  CloseDialog();
  RefreshProfile();
}

void CodeSubmitForm::reflect(engine::Reflection<CodeSubmitForm>& r) {
  r.inherit<AccountForm>()
      .field("StartingTime", &CodeSubmitForm::StartingTime)
      .field("addressText", &CodeSubmitForm::addressText)
      .field("alert", &CodeSubmitForm::alert)
      .field("addressInput", &CodeSubmitForm::addressInput)
      .field("sendButton", &CodeSubmitForm::sendButton)
      .field("codeInput", &CodeSubmitForm::codeInput)
      .field("codeButton", &CodeSubmitForm::codeButton)
      .field("statusText", &CodeSubmitForm::statusText)
      .method("InitialSet", &CodeSubmitForm::InitialSet)
      .method("Open", &CodeSubmitForm::Open)
      .method("UpdateLayout", &CodeSubmitForm::UpdateLayout);
}

}  // namespace Project::EditProfile
