#pragma once
// Password recovery: a code goes to the account's e-mail address or mobile number, and the code
// with a new password logs the player in to that account.
#include <string>
#include <string_view>

#include "app/accounts/AccountForm.h"
#include "ui/dialogs/Function.h"

namespace Project::EditProfile {

class ForgetPasswordFormController : public AccountForm {
 public:
  static constexpr std::string_view TooShort = "باید بیشتر از 2 کاراکتر وارد کنید";
  static constexpr std::int32_t TooShortSeconds = 4;
  static constexpr std::string_view NoInternetSending = "فکر کنم به اینترنت متصل نیستی!";
  static constexpr std::string_view NoCode = " کد وارد نشده است. ";
  static constexpr std::string_view RepetitionDiffers = " رمز وارد شده با تکرار آن یکسان نیست. ";
  static constexpr std::string_view WrongCode = "  کد وارد شده نادرست است یا منقضی شده است. ";
  static constexpr std::string_view CheckConnection = " اتصال اینترنت را بررسی کنید. ";

  // Set by the home screen: reload the game information for the recovered account.
  Kavlo::Models::Function OnLogin;
  engine::ui::InputField* identifierInput = nullptr;
  // The change-by-code dialog, its inputs and its error text.
  Kavlo::Controllers::MessageController* container = nullptr;
  engine::ui::InputField* codeInput = nullptr;
  engine::ui::InputField* passwordInput = nullptr;
  engine::ui::InputField* repeatInput = nullptr;
  engine::ui::Text* codeErrorText = nullptr;

  void Open();
  void ForgetPass();
  void ChangePasswordByCode(Kavlo::Controllers::MessageController* container);
  void ChangePasswordByCode() { ChangePasswordByCode(container); }

  const std::string& identifier() const { return _identifier; }

  static void reflect(engine::Reflection<ForgetPasswordFormController>& r);

 private:
  void SetCodeError(std::string_view message);
  std::string _identifier;
};

}  // namespace Project::EditProfile
