/*
 * Gives the account forms their common steps: access to the error text, dialog and inputs that
 * tolerates unset pointers, the loading overlay, and the change of the session to a logged-in
 * account. The session is one shared object, which TakeAccount changes in memory first and then
 * saves. The free functions at the end check typed text for the forms.
 */
#include "app/accounts/AccountForm.h"

#include <exception>

#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/text/utf8.h"
#include "menu/topbar/TopBarController.h"
#include "ui/navigation/LoadingController.h"

namespace Project::EditProfile {

void AccountForm::reflect(engine::Reflection<AccountForm>& r) {
  r.field("errorText", &AccountForm::errorText).field("dialog", &AccountForm::dialog);
}

void AccountForm::SetError(std::string_view message) {
  if (errorText) errorText->set_text(std::string(message));
}

std::string AccountForm::ErrorShown() const { return errorText ? errorText->text() : std::string(); }

void AccountForm::OpenDialog() {
  if (dialog) dialog->Load();
}

void AccountForm::CloseDialog() {
  if (dialog) dialog->Unload();
}

std::string AccountForm::Typed(const engine::ui::InputField* input) { return input ? input->text() : std::string(); }

void AccountForm::TakeAccount(const std::optional<std::string>& token) {
  Kavlo::Controllers::MessageController::ShowToast(LoggedIn, ToastSeconds);
  auto& user = Project::Common::Controllers::DataManager::gameData().user;
  // Only the token and the guest flag change; the other user fields keep their values.
  user.token = token;
  user.isguest = false;
  SaveSession();
}

void AccountForm::ShowOverlay() { MorvaneEssentials::LoadingController::Show(); }

void AccountForm::HideOverlay() { MorvaneEssentials::LoadingController::Hide(); }

void AccountForm::SaveSession() {
  try {
    Project::Common::Controllers::DataManager::gameData().Save();
  } catch (const std::exception& e) {
    // The change stays in memory although it was not written.
    engine::Log::exception(e, "AccountForm.SaveSession");
  }
}

void AccountForm::RefreshProfile() {
  // The home page's card (HomeController.SetProfileInformation) joins here once it exists.
  Kavlo::Controllers::TopBarController::Refresh();
}

std::string AccountForm::Description(const std::optional<Kavlo::Models::KavloModel>& data, std::string_view fallback) {
  // An empty description counts as missing, so the fallback is used for it too.
  if (data && data->description && !data->description->empty()) return *data->description;
  return std::string(fallback);
}

std::size_t CharacterCount(std::string_view text) { return engine::text::decode_utf8(text).size(); }

std::optional<std::int32_t> WholeCode(std::string_view code) {
  // Counts bytes, which is enough: six bytes that pass the digit test are six characters.
  if (code.size() != 6) return std::nullopt;
  std::int32_t value = 0;
  for (const char c : code) {
    if (c < '0' || c > '9') return std::nullopt;
    // "012345" becomes 12345, and the largest code, 999999, fits easily in 32 bits.
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace Project::EditProfile
