// Adding an e-mail address or a mobile number, confirmed by the code the back end sends (read
// from the operator's outbox), with the 120-second wait before the next code.
#include "tests/accounts/accounts_fixture.h"

#include <algorithm>

#include "app/accounts/EmailSubmitController.h"
#include "app/accounts/PhoneSubmitController.h"

namespace accounts_test {
namespace {

using Controllers::PhoneSubmitController;
using Project::EditProfile::CodeSubmitForm;
using Project::EditProfile::EmailSubmitController;

// Ends in a slash so that the name of a field or button can be appended directly, as in kEmail +
// "Send".
const std::string kEmail = kDialogs + "Email/Frame/";
const std::string kPhone = kDialogs + "Phone/Frame/";

// The helpers read the screen and the back end's request log. A test proves that nothing was sent
// by comparing requests() before and after the taps.
class Addresses : public AccountForms {
 protected:
  bool interactable(const std::string& path) {
    return h_.node(path).get_component<engine::ui::Selectable>()->is_interactable();
  }
  // Counts the log lines that contain the path, each line once however often the path occurs in
  // it. The result covers the whole log, so callers take a count first and compare with it later.
  int requests(std::string_view path) {
    int n = 0;
    for (const std::string& line : servers().request_log()) n += line.find(path) != std::string::npos;
    return n;
  }
  // A number of the account's own, from the digits of its guest name ("guest12345").
  static std::string mobile_of(const Kavlo::Models::UserModel& user) {
    // For "guest12345" the digits are "12345", two zeros fill them up to seven, and the result is
    // "09120012345", always eleven digits. A longer run is cut to its first seven, so names that
    // agree in those give the same number.
    std::string digits;
    for (char c : user.username.value_or(""))
      if (c >= '0' && c <= '9') digits += c;
    // The min keeps the unsigned subtraction from wrapping when there are more than seven digits;
    // with nine digits it gives 7 - 7 = 0 zeros.
    return "0912" + std::string(7 - std::min<std::size_t>(7, digits.size()), '0') + digits.substr(0, 7);
  }
  static std::string name_of(const Kavlo::Models::UserModel& user) { return user.username.value_or(""); }
};

TEST_F(Addresses, AnAddressThatIsNoEmailIsNotSent) {
  guest();
  open_profile();
  EXPECT_TRUE(shown(kRows + "Email/Alert"));
  open("Email");
  EXPECT_EQ(h_.text(kEmail + "Messages/Status"), EmailSubmitController::Idle);
  // Taken before the first tap, because the log may already hold lines for this path.
  const int before = requests("/user_management/email/send/");
  // The four break different parts of the pattern: a one-letter ending, a four-letter ending, no
  // ending at all, and no @ sign. Endings such as "ir" and "co.ir" are accepted in the tests
  // below.
  for (const char* address : {"sara@mail.c", "sara@mail.info", "sara@mail", "sara.mail.ir"}) {
    retype(kEmail + "Address", address);
    h_.tap(kEmail + "Send");
    EXPECT_EQ(h_.text(kEmail + "Messages/Error"), EmailSubmitController::Invalid) << address;
  }
  // The count is compared only after settling, so that a request sent by one of the taps would
  // have had time to reach the log.
  settle(5);
  EXPECT_EQ(requests("/user_management/email/send/"), before);
  EXPECT_FALSE(shown(kEmail + "Code"));
}

TEST_F(Addresses, AnEmailIsConfirmedByItsCodeAfterTheWrongOnesAreTurnedAway) {
  const auto me = guest();
  open_profile();
  open("Email");
  // The dot, the dashes and the two-part ending must all pass the address check. The guest's name
  // keeps the address apart from those of other accounts, since an address that is taken is
  // refused.
  const std::string address = "sa.ra-" + name_of(me) + "@mail-box.co.ir";
  retype(kEmail + "Address", address);
  send(kEmail + "Send");
  // The controller sits on the profile row, not on the dialog whose fields it reads.
  auto& form = *h_.node(kRows + "Email").get_component<EmailSubmitController>();
  EXPECT_TRUE(form.canSendEmailCode());
  EXPECT_EQ(form.emaila(), address);
  // The wait is 120 seconds, and part of it may have run while the reply was handled, so only a
  // lower bound is checked.
  EXPECT_GT(form.EmailTimer(), 100);
  EXPECT_EQ(design_events("Settings:UserAccount:SetEmail"), 1);
  // Locked while the countdown runs; the code entry is open.
  EXPECT_FALSE(interactable(kEmail + "Send"));
  EXPECT_FALSE(interactable(kEmail + "Address"));
  ASSERT_TRUE(shown(kEmail + "Code"));
  const std::string status = h_.text(kEmail + "Messages/Status");
  // rfind with position 0 can match only at the very start, so this is a prefix test: 0 when the
  // status begins with the text, npos otherwise.
  EXPECT_EQ(status.rfind(std::string(EmailSubmitController::CountdownStart), 0), 0u) << status;
  EXPECT_NE(status.find(" ثانیه صبر کنید."), std::string::npos) << status;

  const std::string code = code_sent_to(address);
  // The wrong code must have six digits and differ from the real one. If the real code happens to
  // be 654321, then 123456 is used instead.
  const std::string wrong = code == "654321" ? "123456" : "654321";
  const struct {
    std::string typed;
    std::string_view shown;
  } refused[] = {
      {"12345", CodeSubmitForm::NotSixCharacters},
      {"12a456", CodeSubmitForm::NotANumber},  // not a whole number: not sent
  };
  // Both entries must be stopped in the form itself, five characters by the length and "12a456" by
  // the letter, so this count may not grow.
  const int before = requests("/user_management/code/verify/");
  for (const auto& c : refused) {
    retype(kEmail + "Code", c.typed);
    h_.tap(kEmail + "Confirm");
    EXPECT_EQ(h_.text(kEmail + "Messages/Error"), c.shown) << c.typed;
  }
  settle(5);
  EXPECT_EQ(requests("/user_management/code/verify/"), before);
  // Six digits pass the form's own checks, so this refusal comes from the back end.
  retype(kEmail + "Code", wrong);
  send(kEmail + "Confirm");
  EXPECT_EQ(h_.text(kEmail + "Messages/Error"), CodeSubmitForm::WrongCode);
  // A refused code must leave the session without an address.
  EXPECT_EQ(DataManager::gameData().user.email.value_or(""), "");

  retype(kEmail + "Code", code);
  send(kEmail + "Confirm");
  h_.step_seconds(1);
  EXPECT_EQ(DataManager::gameData().user.email, address);
  // Confirming ends the whole exchange: no code is awaited any more and the timer is below zero,
  // although the 120 seconds have not passed.
  EXPECT_FALSE(form.canSendEmailCode());
  EXPECT_LT(form.EmailTimer(), 0);
  EXPECT_EQ(h_.text(kRows + "Email/Value"), address);
  EXPECT_FALSE(shown(kRows + "Email/Alert"));
  EXPECT_FALSE(open_dialog("Email"));
  EXPECT_EQ(design_events("Settings:UserAccount:SubmitEmail"), 1);
  // Drops the session held in memory, so the next gameData() has to read the saved one. Without
  // this the last check would only see the value already in memory.
  DataManager::Forget();
  EXPECT_EQ(DataManager::gameData().user.email, address);
}

TEST_F(Addresses, TheNextCodeWaitsForTheCountdown) {
  const auto me = guest();
  open_profile();
  open("Email");
  retype(kEmail + "Address", "wait." + name_of(me) + "@mail.ir");
  send(kEmail + "Send");
  auto& form = *h_.node(kRows + "Email").get_component<EmailSubmitController>();
  const float left = form.EmailTimer();
  // The frame time is a whole number of microseconds: 60 frames of 16666 make 0.99996 seconds,
  // well inside the tolerance of 0.05 below.
  h_.step_frames(60, 1'000'000 / 60);  // a second
  EXPECT_NEAR(form.EmailTimer(), left - 1, 0.05);
  // The status shows the remaining time rounded to the nearest second, so 118.6 is looked for as
  // "119".
  EXPECT_NE(h_.text(kEmail + "Messages/Status").find(std::to_string(std::lround(form.EmailTimer()))),
            std::string::npos);
  EXPECT_FALSE(interactable(kEmail + "Send"));
  // One second has already run, so this goes half a second past the end. With 119.8 left at first,
  // the step is 119.3 seconds.
  h_.step_seconds(left - 1 + 0.5);
  EXPECT_LT(form.EmailTimer(), 0);
  EXPECT_EQ(h_.text(kEmail + "Messages/Status"), "");
  EXPECT_TRUE(interactable(kEmail + "Send"));
  EXPECT_TRUE(interactable(kEmail + "Address"));
  EXPECT_TRUE(form.canSendEmailCode());  // the code already sent may still be typed
}

TEST_F(Addresses, AnEmailOfAnotherAccountIsRefused) {
  // The first account takes the address through direct calls, without the form. The second guest()
  // below then makes a new account the session's own.
  const auto someone = guest();
  const std::string address = "taken." + name_of(someone) + "@mail.ir";
  web_test::Outcome<Kavlo::Models::UserModel> sent, verified;
  Kavlo::Api::ServerApi::SendEmailCode(host, address, sent.on_success(), sent.on_error());
  ASSERT_TRUE(run_until([&] { return sent.reported(); }));
  // The code can be looked up only once the sending has been reported. The call takes it as a
  // number, so leading zeros drop out: "012345" becomes 12345.
  Kavlo::Api::ServerApi::VerifyCode(host, std::stoi(code_sent_to(address)), address, std::nullopt,
                                    verified.on_success(), verified.on_error());
  ASSERT_TRUE(run_until([&] { return verified.reported(); }));
  // If this failed the address would still be free, and the refusal below would have nothing to
  // rest on.
  ASSERT_EQ(verified.successes, 1) << verified.error;

  guest();
  open_profile();
  open("Email");
  retype(kEmail + "Address", address);
  send(kEmail + "Send");
  EXPECT_EQ(h_.text(kEmail + "Messages/Error"), EmailSubmitController::Taken);
  // A refused address starts no countdown: the button stays usable and the code entry stays
  // hidden.
  EXPECT_TRUE(interactable(kEmail + "Send"));
  EXPECT_FALSE(shown(kEmail + "Code"));
}

TEST_F(Addresses, AMobileNumberIsFoundInsideTheInputAndConfirmed) {
  const auto me = guest();
  open_profile();
  open("Phone");
  const int before = requests("/user_management/sms/send/");
  // Seven digits, a number starting with 08, and a 9 followed by only eight digits.
  for (const char* number : {"1234567", "0812345678", "912345678"}) {
    retype(kPhone + "Address", number);
    h_.tap(kPhone + "Send");
    EXPECT_EQ(h_.text(kPhone + "Messages/Error"), PhoneSubmitController::Invalid) << number;
  }
  settle(5);
  EXPECT_EQ(requests("/user_management/sms/send/"), before);

  const std::string local = mobile_of(me);
  // From "09120012345" this makes "00989120012345": the leading zero gives way to the country
  // prefix.
  const std::string typed = "0098" + local.substr(1);  // fourteen digits
  retype(kPhone + "Address", typed);
  send(kPhone + "Send");
  EXPECT_EQ(h_.text(kPhone + "Messages/Error"), "");
  const std::string status = h_.text(kPhone + "Messages/Status");
  EXPECT_EQ(status.rfind(std::string(PhoneSubmitController::CountdownStart), 0), 0u) << status;
  auto& form = *h_.node(kRows + "Phone").get_component<PhoneSubmitController>();
  EXPECT_GT(form.PhoneTimer(), 100);
  EXPECT_EQ(design_events("Settings:UserAccount:SetMobile"), 1);

  // The message is looked up under the local form, so the number was found inside the longer input
  // before it was sent.
  retype(kPhone + "Code", code_sent_to(local));
  send(kPhone + "Confirm");
  h_.step_seconds(1);
  // The session keeps the number as it was typed, with its 0098, and not the local form the code
  // went to.
  EXPECT_EQ(DataManager::gameData().user.phone, typed);
  EXPECT_FALSE(shown(kRows + "Phone/Alert"));
  EXPECT_FALSE(open_dialog("Phone"));
  EXPECT_EQ(design_events("Settings:UserAccount:SubmitMobile"), 1);
}

TEST_F(Addresses, AWrongMobileCodeIsSaid) {
  const auto me = guest();
  open_profile();
  open("Phone");
  const std::string number = mobile_of(me);
  retype(kPhone + "Address", number);
  send(kPhone + "Send");
  const std::string code = code_sent_to(number);
  // The leading zeros matter: the entry has six characters and passes the form's length check, so
  // it reaches the back end.
  retype(kPhone + "Code", code == "000001" ? "000002" : "000001");
  send(kPhone + "Confirm");
  EXPECT_EQ(h_.text(kPhone + "Messages/Error"), CodeSubmitForm::WrongCode);
  // The 400 in the log shows that the back end turned the code down, not the form.
  EXPECT_TRUE(log.contains("Error 400: "));
  EXPECT_TRUE(open_dialog("Phone"));
  EXPECT_EQ(DataManager::gameData().user.phone.value_or(""), "");
}

}  // namespace
}  // namespace accounts_test
