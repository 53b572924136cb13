/*
 * Gives the shared code form its mobile wording and phone-specific method names. The methods and
 * getters only forward to inherited behaviour and state, so the countdown and the permission to
 * resend live in the base class.
 */
#pragma once
// Adds a mobile number to the account, confirmed by the code sent to it by SMS.
#include <string>
#include <string_view>

#include "app/accounts/CodeSubmitForm.h"

namespace Controllers {

class PhoneSubmitController : public Project::EditProfile::CodeSubmitForm {
 public:
  static constexpr std::string_view Invalid = "شماره اشتباه است .";
  static constexpr std::string_view Taken = "این شماره توسط کاربر دیگری ثبت شده است";
  // The sentence is split where the number of seconds belongs, so the space ending this part and
  // the one starting CountdownEnd must stay.
  static constexpr std::string_view CountdownStart = "کد تایید به شماره شما ارسال شد.\nبرای ارسال مجدد کد ";
  static constexpr std::string_view CountdownEnd = " ثانیه صبر کنید.";
  static constexpr std::string_view Confirmed = "شماره شما تایید شد";
  static constexpr std::string_view Idle = "شماره موبایلت رو بنویس تا یک کد شش رقمی برات پیامک بشه.";

  PhoneSubmitController();

  void SendPhoneNumber() { SendAddress(); }
  void SendPhoneNumberAndCode() { SendCode(); }

  float PhoneTimer() const { return _timer; }
  bool canSendPhoneCode() const { return _canSendCode; }

  static void reflect(engine::Reflection<PhoneSubmitController>& r);
};

}  // namespace Controllers
