#pragma once
// Logs in to an existing account by user name, e-mail or mobile number and a password; the new
// token replaces the guest's and the home screen reloads the game information.
#include <string_view>

#include "app/accounts/AccountForm.h"
#include "ui/dialogs/Function.h"

namespace Project::EditProfile {

class LoginFormController : public AccountForm {
 public:
  static constexpr std::string_view EmptyIdentifier = "نام کاربری نمیتواند خالی باشد.";
  static constexpr std::string_view EmptyPassword = "رمزعبور نمیتواند خالی باشد.";
  static constexpr std::string_view WrongPassword = "رمزعبور اشتباه است.";
  static constexpr std::string_view FailureLog = "Retrofit Error on login1:";

  // Set by the home screen: reload the game information for the new account.
  Kavlo::Models::Function OnLogin;
  engine::ui::InputField* identifierInput = nullptr;
  engine::ui::InputField* passwordInput = nullptr;

  // Opens the login dialog with the error cleared.
  void Open();
  void Login();

  static void reflect(engine::Reflection<LoginFormController>& r);
};

}  // namespace Project::EditProfile
