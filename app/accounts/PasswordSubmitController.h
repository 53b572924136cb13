#pragma once
// Sets a first password on a guest account (which makes it a full one) or changes the password
// of a full account, which needs the current one.
#include <optional>
#include <string>
#include <string_view>

#include "app/accounts/AccountForm.h"

namespace Project::EditProfile {

class PasswordSubmitController : public AccountForm {
 public:
  static constexpr std::string_view Hidden = "************";
  static constexpr std::string_view TooShort = PasswordTooShort;
  static constexpr std::string_view TooLong = PasswordTooLong;
  static constexpr std::string_view RepetitionDiffers = "رمزعبور با تکرارش یکی نیست.";
  static constexpr std::string_view Changed = "رمز عبور با موفقیت تغییر کرد.";
  static constexpr std::string_view WrongCurrentToast = "رمز عبور فعلی اشتباه است.";
  static constexpr std::string_view WrongCurrent = "رمز عبور فعلی اشتباه است";
  static constexpr std::string_view AddAddressTitle = "اخطار";
  static constexpr std::string_view AddAddressMessage =
      "خب، رمزعبور با موفقیت تغییر کرد. \nحالا حتما شماره موبایل یا ایمیلت رو ثبت کن تا بتونی بعدا به حسابت وارد بشی.";
  static constexpr std::string_view AddAddressButton = "ﻪﺷﺎﺑ";
  static constexpr std::string_view FailureLog = "Retrofit Error On SaveUserInformations:";

  std::optional<std::string> currentpassword;
  bool MustChangePass = false;
  bool isGuest = false;
  std::string infoForSend;
  // The form field the save button sends ("new_password").
  std::string DataAdd = "new_password";

  // On the profile page.
  engine::ui::Text* passwordText = nullptr;
  engine::Node* passwordAlert = nullptr;
  // `dialog` is the guest's set-password dialog (its inputs below, its error in `errorText`).
  engine::ui::InputField* guestPasswordInput = nullptr;
  engine::ui::InputField* guestRepeatInput = nullptr;
  // The change dialog of a full account.
  Kavlo::Controllers::MessageController* changeDialog = nullptr;
  engine::ui::InputField* currentPasswordInput = nullptr;
  engine::ui::InputField* newPasswordInput = nullptr;
  engine::ui::InputField* repeatPasswordInput = nullptr;
  engine::ui::Text* currentPasswordErrorText = nullptr;
  engine::Node* closeButton = nullptr;

  void InitialSet() override;
  void OpenDialogPass();
  void OnClickCPassBtn();
  void SaveUserInformations(const std::string& DataAdd);
  void SaveUserInformations() { SaveUserInformations(DataAdd); }

  static void reflect(engine::Reflection<PasswordSubmitController>& r);

 private:
  // The first problem of a new password and its repetition, or nothing.
  static std::optional<std::string_view> Problem(const std::string& password, const std::string& repetition);
  void SetCurrentError(std::string_view message);
  void Saved(const std::string& field);
};

}  // namespace Project::EditProfile
