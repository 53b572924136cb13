#pragma once
// Adds an e-mail address to the account, confirmed by the code sent to it.
#include <string>
#include <string_view>

#include "app/accounts/CodeSubmitForm.h"

namespace Project::EditProfile {

class EmailSubmitController : public CodeSubmitForm {
 public:
  static constexpr std::string_view Invalid = "ایمیل اشتباه است .";
  static constexpr std::string_view Taken = "این ایمیل توسط کاربر دیگری ثبت شده است";
  static constexpr std::string_view CountdownStart =
      "کد تایید به ایمیل شما ارسال شد. \n لطفا پوشه اسپم را نیز چک کنید. \nبرای ارسال مجدد کد ";
  static constexpr std::string_view CountdownEnd = " ثانیه صبر کنید.";
  static constexpr std::string_view Confirmed = "ایمیل شما تایید شد";
  static constexpr std::string_view Idle = "ایمیلت رو بنویس تا یک کد شش رقمی برات فرستاده بشه.";

  EmailSubmitController();

  void SendEmail() { SendAddress(); }
  void SendEmailAndCode() { SendCode(); }

  // Seconds left before the address may be sent again; negative when idle.
  float EmailTimer() const { return _timer; }
  bool canSendEmailCode() const { return _canSendCode; }
  const std::string& emaila() const { return _address; }
  const std::string& infoForSend() const { return _infoForSend; }

  static void reflect(engine::Reflection<EmailSubmitController>& r);
};

}  // namespace Project::EditProfile
