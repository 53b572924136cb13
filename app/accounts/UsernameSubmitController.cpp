/*
 * Validates a user name on each edit, sends the last valid one and applies the cost locally once
 * the server accepts it. The edit handler sets cansend and infoForSend, and saving does nothing
 * without that flag. Price and free changes are copied from the session by InitialSet, which
 * therefore has to run before an edit is judged or a change is charged.
 */
#include "app/accounts/UsernameSubmitController.h"

#include <algorithm>

#include "backend/api/ServerApi.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "menu/topbar/TopBarController.h"

namespace Project::EditProfile {

using Kavlo::Controllers::MessageController;
using Project::Common::Controllers::DataManager;

void UsernameSubmitController::start() {
  if (usernameInput)
    usernameInput->on_value_changed.connect([this](const std::string&) { OnChangeUsernameTxt(); }, this);
  InitialSet();
}

void UsernameSubmitController::InitialSet() {
  const auto& session = DataManager::gameData();
  _changeUsernameFreeChance = session.user.FreeUsernameModifyChances;
  _changeUsernamePrice = session.config.UsernameModificationFee;
  // With one free change left the button shows the free label; with none and a price of 100 it
  // shows the paid label, 100 and the coin sprite.
  if (buttonText)
    buttonText->set_text(_changeUsernameFreeChance > 0
                             ? std::string(FreeButton)
                             : std::string(PaidButton) + std::to_string(_changeUsernamePrice) +
                                   std::string(CoinSprite));
  if (usernameText) usernameText->set_text(session.user.username.value_or(""));
}

void UsernameSubmitController::Open() {
  InitialSet();
  // Text left in the input from an earlier visit cannot be sent until it is edited and checked
  // again.
  cansend = false;
  ClearError();
  OpenDialog();
}

// Payment is checked first, so a player who cannot pay sees that message whatever the name is.
std::string_view UsernameSubmitController::Problem(std::string_view name, bool canPay) {
  if (!canPay) return NotEnoughCoins;
  const std::size_t length = CharacterCount(name);
  if (length > 20) return TooLong;
  if (length == 0) return Empty;
  if (length < 3) return TooShort;
  // Counts only the digits 0 to 9: "ali12345" has five and passes, "ali123456" has six and fails.
  // Digits of other scripts are not counted.
  if (std::count_if(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }) > 5) return TooManyDigits;
  return {};
}

void UsernameSubmitController::OnChangeUsernameTxt() {
  // Cleared before the check, so a name that fails leaves saving blocked and infoForSend at the
  // last valid name.
  cansend = false;
  const bool canPay = _changeUsernameFreeChance > 0 || DataManager::gameData().user.coin >= _changeUsernamePrice;
  const std::string name = Typed(usernameInput);
  const std::string_view problem = Problem(name, canPay);
  SetError(problem);
  if (!problem.empty()) return;
  infoForSend = name;
  cansend = true;
}

void UsernameSubmitController::SaveUserInformations(const std::string& field) {
  if (!cansend) return;
  ShowOverlay();
  engine::Weak<UsernameSubmitController> self(this);
  // Copied because further typing may replace infoForSend before the reply, and Saved must record
  // the name that was sent.
  const std::string name = infoForSend;
  Kavlo::Api::ServerApi::SetUsername(
      this, field, name,
      [self, field, name](std::int64_t, Kavlo::Models::UserModel) {
        HideOverlay();
        if (UsernameSubmitController* form = self.get()) form->Saved(field, name);
      },
      [self](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel> data) {
        HideOverlay();
        UsernameSubmitController* form = self.get();
        if (!form) return;
        if (code == 400) {
          // The back end says which: taken, too few coins, or a name it does not take.
          form->SetError(Description(data, Taken));
          return;
        }
        engine::Log::error(std::string(FailureLog) + error);
        // The retry uses the name and cansend as they are by then, so it sends nothing if the
        // latest edit was invalid.
        MessageController::ShowCheckInternetConnection([self] {
          if (UsernameSubmitController* again = self.get()) again->SaveUserInformations();
        });
      });
}

void UsernameSubmitController::Saved(const std::string& field, const std::string& name) {
  MessageController::ShowToast(AccountForm::Saved, ToastSeconds);
  if (field == "new_username") {
    Kavlo::Helpers::AnalyticsHelper::DesignEvent("Settings:UserAccount:ChangedUsername");
    CloseDialog();
    MessageController::ShowToast(Changed, ToastSeconds);
    auto& user = DataManager::gameData().user;
    user.username = name;
    if (usernameText) usernameText->set_text(name);
    SaveSession();
  }
  // The reply is not read for a new balance, so the cost is applied here. With one free change
  // left the count drops to 0 and no coins are taken; the next change costs the fee.
  if (_changeUsernameFreeChance <= 0) {
    Kavlo::Controllers::TopBarController::ChangeUserResources(-_changeUsernamePrice, 0, 0, "Service", "ChangeUsername");
  } else {
    --_changeUsernameFreeChance;
    // Written back to the session because InitialSet would otherwise reload the old count.
    DataManager::gameData().user.FreeUsernameModifyChances = _changeUsernameFreeChance;
    SaveSession();
  }
  // Another save needs another edit, which keeps a repeated press from sending and charging for
  // the same name.
  cansend = false;
  RefreshProfile();
}

void UsernameSubmitController::reflect(engine::Reflection<UsernameSubmitController>& r) {
  r.inherit<AccountForm>()
      .field("DataAdd", &UsernameSubmitController::DataAdd)
      .field("usernameText", &UsernameSubmitController::usernameText)
      .field("usernameInput", &UsernameSubmitController::usernameInput)
      .field("buttonText", &UsernameSubmitController::buttonText)
      .method("InitialSet", &UsernameSubmitController::InitialSet)
      .method("Open", &UsernameSubmitController::Open)
      .method("OnChangeUsernameTxt", &UsernameSubmitController::OnChangeUsernameTxt)
      .method("SaveUserInformations", &UsernameSubmitController::SaveUserInformations);
}

}  // namespace Project::EditProfile
