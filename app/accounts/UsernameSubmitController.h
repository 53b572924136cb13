#pragma once
// Changes the user name: free while free changes remain, else for the configured fee in coins.
// Each edit is checked at once, so the save button only ever sends a name that can pass.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/accounts/AccountForm.h"

namespace Project::EditProfile {

class UsernameSubmitController : public AccountForm {
 public:
  static constexpr std::string_view FreeButton = "تغییر نام  رایگان";
  static constexpr std::string_view PaidButton = "تغییر نام  ";
  static constexpr std::string_view CoinSprite = "<sprite=1>";
  static constexpr std::string_view NotEnoughCoins = "سکه کافی برای تغییر نام کاربری ندارید.";
  static constexpr std::string_view TooLong = "نام کاربری  حداکثر میتواند 20 کاراکتر باشد.";
  static constexpr std::string_view Empty = "نام کاربری نمیتواند خالی باشد";
  static constexpr std::string_view TooShort = "نام کاربری باید حداقل 3 کاراکتر داشته باشد.";
  static constexpr std::string_view TooManyDigits = "نام کاربری حداکثر میتواند شامل 5 رقم باشد.";
  static constexpr std::string_view Taken = "نام کاربری توسط فرد دیگری انتخاب شده است.";
  static constexpr std::string_view Changed = "نام کاربری با موفقیت تغییر کرد.";
  static constexpr std::string_view FailureLog = "Retrofit Error On SaveUserInformations:";

  bool cansend = false;
  std::string infoForSend;
  // The form field the save button sends ("new_username").
  std::string DataAdd = "new_username";

  engine::ui::Text* usernameText = nullptr;  // on the profile page
  engine::ui::InputField* usernameInput = nullptr;
  engine::ui::Text* buttonText = nullptr;

  void start() override;
  void InitialSet() override;
  // Opens the dialog with the price and the error brought up to date.
  void Open();
  void OnChangeUsernameTxt();
  void SaveUserInformations(const std::string& DataAdd);
  void SaveUserInformations() { SaveUserInformations(DataAdd); }

  std::int32_t changeUsernamePrice() const { return _changeUsernamePrice; }
  std::int32_t changeUsernameFreeChance() const { return _changeUsernameFreeChance; }

  // The first rule `name` breaks, or "" when it may be sent.
  static std::string_view Problem(std::string_view name, bool canPay);

  static void reflect(engine::Reflection<UsernameSubmitController>& r);

 private:
  void Saved(const std::string& field, const std::string& name);

  std::int32_t _changeUsernamePrice = 0;
  std::int32_t _changeUsernameFreeChance = 0;
};

}  // namespace Project::EditProfile
