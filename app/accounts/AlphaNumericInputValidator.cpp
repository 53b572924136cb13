/*
 * Installs the filter of AccountPatterns on a text input at start; the handler returns the
 * character to insert, or 0 with a toast for a refused one.
 */
#include "app/accounts/AlphaNumericInputValidator.h"

#include "app/accounts/AccountPatterns.h"
#include "ui/dialogs/MessageController.h"

namespace Controllers {

void AlphaNumericInputValidator::start() {
  // An input that is already set wins over the one on this node.
  if (!input) input = node().get_component<engine::ui::InputField>();
  if (!input) return;
  input->on_validate_input = [](const std::u32string&, int, char32_t c) {
    const char32_t accepted = Project::EditProfile::AccountPatterns::FilterTyped(c);
    if (accepted == 0) Kavlo::Controllers::MessageController::ShowToast(Refused, RefusedSeconds);
    return accepted;
  };
}

void AlphaNumericInputValidator::reflect(engine::Reflection<AlphaNumericInputValidator>& r) {
  r.field("input", &AlphaNumericInputValidator::input);
}

}  // namespace Controllers
