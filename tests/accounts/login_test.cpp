// Logging in to another account and recovering a forgotten password, against the real back end.
#include "tests/accounts/accounts_fixture.h"

#include "app/accounts/ForgetPasswordFormController.h"
#include "app/accounts/LoginFormController.h"
#include "app/accounts/PasswordSubmitController.h"

namespace accounts_test {
namespace {

using Project::EditProfile::ForgetPasswordFormController;
using Project::EditProfile::LoginFormController;

// The three dialogs follow one another: login leads to the forgotten-password form, and that leads
// to the form for the code and the new password.
const std::string kLogin = kDialogs + "Login/Frame/";
const std::string kForget = kDialogs + "ForgetPassword/Frame/";
const std::string kReset = kDialogs + "ResetPassword/Frame/";

// Most tests make the other account first and their own guest afterwards, so that the guest owns
// the session when the profile page opens.
class Login : public AccountForms {
 protected:
  // A full account on the back end (name, password, optionally an e-mail address), made
  // through the game's own calls; the session is left as it was.
  struct Account {
    std::string username, password, email;
  };
  // Works by borrowing the session: guest() puts the new account there, the following calls act on
  // it, and the old user is put back at the end. With an empty email the account has a name and a
  // password only.
  Account full_account(const std::string& email = "") {
    // A copy, not a reference, because guest() replaces the user it is taken from.
    const auto before = DataManager::gameData().user;
    Account account;
    const auto made = guest();
    account.username = made.username.value_or("");
    // Derived from the name, so "guest12345" gets "pass-guest12345", which is long enough for the
    // password rules.
    account.password = "pass-" + account.username;
    web_test::Outcome<Kavlo::Models::UserModel> set;
    Kavlo::Api::ServerApi::SetPassword(host, account.password, std::nullopt, set.on_success(), set.on_error());
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns nothing.
    EXPECT_TRUE(run_until([&] { return set.reported(); }));
    EXPECT_EQ(set.successes, 1) << set.error;
    if (!email.empty()) {
      web_test::Outcome<Kavlo::Models::UserModel> sent, verified;
      Kavlo::Api::ServerApi::SendEmailCode(host, email, sent.on_success(), sent.on_error());
      EXPECT_TRUE(run_until([&] { return sent.reported(); }));
      // The code exists only after the sending has been reported, so the two calls cannot be
      // started together.
      Kavlo::Api::ServerApi::VerifyCode(host, std::stoi(code_sent_to(email)), email, std::nullopt,
                                        verified.on_success(), verified.on_error());
      EXPECT_TRUE(run_until([&] { return verified.reported(); }));
      EXPECT_EQ(verified.successes, 1) << verified.error;
      account.email = email;
    }
    // Only the user is put back; other parts of the session are not touched here.
    DataManager::gameData().user = before;
    return account;
  }
  LoginFormController& login_form() { return *h_.node(kRows + "Login").get_component<LoginFormController>(); }
  ForgetPasswordFormController& forget_form() {
    // Both controllers sit on the same Login row, although each has its own dialog.
    return *h_.node(kRows + "Login").get_component<ForgetPasswordFormController>();
  }
  // What the home screen sets: the game information loaded again with the session's token.
  void reload_on_login(int& reloads) {
    auto reload = [this, &reloads] {
      Kavlo::Api::ServerApi::GetInitialData(
          host, "1.0.0",
          [&reloads](std::int64_t, ::InitialModel reply) {
            auto& user = DataManager::gameData().user;
            // The reply overwrites the whole user, so the token from the login is kept aside and
            // restored.
            const auto token = user.token;
            if (reply.user) user = *reply.user;
            user.token = token;
            // Set after the user has been replaced, or the reply's value would win.
            user.isguest = false;
            // Counted last, so a test that waits for the counter finds the session already
            // updated.
            ++reloads;
          },
          [](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) { ADD_FAILURE() << error; });
    };
    // Either form can end in a login, so both get the same reload.
    login_form().OnLogin = reload;
    forget_form().OnLogin = reload;
  }
};

TEST_F(Login, EmptyFieldsAreNamedBeforeAnythingIsSent) {
  guest();
  open_profile();
  open("Login");
  // With both fields empty the identifier is named first; the password is named only once the
  // identifier is filled in.
  h_.tap(kLogin + "Submit");
  EXPECT_EQ(h_.text(kLogin + "Error"), LoginFormController::EmptyIdentifier);
  fill(kLogin + "Identifier", "someone");
  h_.tap(kLogin + "Submit");
  EXPECT_EQ(h_.text(kLogin + "Error"), LoginFormController::EmptyPassword);
  settle(5);
  // An attempt is counted at the tap, before the fields are checked, so both refused taps are
  // included.
  EXPECT_EQ(design_events("Settings:UserAccount:Login:Tried"), 2);
  // The whole log is searched here, not a difference, so no login at all may have been sent since
  // the log began.
  for (const std::string& line : servers().request_log())
    EXPECT_EQ(line.find("/user_management/login/"), std::string::npos);
}

TEST_F(Login, EachRefusalShowsItsOwnMessageAndKeepsTheGuest) {
  const Account other = full_account();
  // A guest that never sets a password, for the 403 case. The session is restored here as in
  // full_account, and the lambda allows the result to be const.
  const Account noPassword = [&] {
    const auto before = DataManager::gameData().user;
    Account a;
    a.username = guest().username.value_or("");
    DataManager::gameData().user = before;
    return a;
  }();
  const auto me = guest();
  open_profile();
  open("Login");
  // The 400 is shown with the form's own text, the other two with the description from the back
  // end: "No user with these details was found" and "No password has been set for this account
  // yet".
  const struct {
    std::string identifier, password, message;
  } cases[] = {
      {other.username, "not-the-password", std::string(LoginFormController::WrongPassword)},  // 400
      {"nobody-has-this-name", "whatever-it-is", "کاربری با این مشخصات پیدا نشد."},           // 404: its description
      {noPassword.username, "whatever-it-is", "برای این حساب هنوز رمز عبوری ثبت نشده است."},  // 403: its description
  };
  for (const auto& c : cases) {
    // The fields still hold the previous case, so they are retyped and not just filled.
    retype(kLogin + "Identifier", c.identifier);
    retype(kLogin + "Password", c.password);
    send(kLogin + "Submit");
    EXPECT_EQ(h_.text(kLogin + "Error"), c.message) << c.identifier;
    EXPECT_TRUE(open_dialog("Login"));
    // A refusal may not leave a half-finished login: the token and the guest flag both stay as
    // they were.
    EXPECT_EQ(DataManager::gameData().user.token, me.token);
    EXPECT_TRUE(DataManager::gameData().user.isguest);
  }
  EXPECT_EQ(design_events("Settings:UserAccount:Login:Successful"), 0);
}

TEST_F(Login, WithoutAConnectionTheFormsSaySoAndTheGuestStays) {
  // The guest and the page come first, while the back end can still be reached.
  const auto me = guest();
  open_profile();
  // Nothing answers: neither the back end nor the address list.
  const std::string nowhere = "http://127.0.0.1:1";
  // The session's own address and both addresses in the settings are changed, so that no fallback
  // among them leads to a working server.
  DataManager::gameData().localData.DjangoServerAddress = nowhere;
  Kavlo::Settings::ClientSettings settings;
  settings.backendUrl = nowhere;
  settings.makerSiteUrl = nowhere;
  Kavlo::Settings::ClientSettings::Install(settings);
  Kavlo::Controllers::web_detail::ForgetAddressState();

  open("Login");
  fill(kLogin + "Identifier", "someone-else");
  fill(kLogin + "Password", "some-password");
  send(kLogin + "Submit");
  EXPECT_EQ(h_.text(kLogin + "Error"), LoginFormController::NoInternet);
  EXPECT_TRUE(log.contains(LoginFormController::FailureLog));
  EXPECT_TRUE(open_dialog("Login"));
  h_.tap(kLogin + "Forget");
  // Gives the next dialog time to come up before its field is filled.
  h_.step_seconds(0.6);
  fill(kForget + "Identifier", "someone-else");
  send(kForget + "Submit");
  // The recovery form has its own text for a failed connection, different from that of the login
  // form.
  EXPECT_EQ(h_.text(kForget + "Error"), ForgetPasswordFormController::NoInternetSending);
  EXPECT_TRUE(open_dialog("ForgetPassword"));
  EXPECT_EQ(DataManager::gameData().user.token, me.token);
  EXPECT_TRUE(DataManager::gameData().user.isguest);
}

TEST_F(Login, LoggingInReplacesTheTokenAndReloadsTheGameInformation) {
  // Made before the guest below, so that the session belongs to the guest when the login starts.
  const Account other = full_account();
  const auto me = guest();
  int reloads = 0;
  open_profile();
  reload_on_login(reloads);
  // The profile page is on top now, so one less is the depth beneath it: from 3 the login has to
  // lead back to 2.
  const std::size_t onHome = depth() - 1;
  open("Login");
  fill(kLogin + "Identifier", other.username);
  fill(kLogin + "Password", other.password);
  send(kLogin + "Submit");
  // The session takes the other account's data only in the reload, so the checks wait for it and
  // not just for the login's reply.
  ASSERT_TRUE(run_until([&] { return reloads == 1; }));
  h_.step_seconds(1);

  const auto& user = DataManager::gameData().user;
  EXPECT_NE(user.token, me.token);
  EXPECT_FALSE(user.isguest);
  EXPECT_EQ(user.username, other.username);  // the game information of the other account
  EXPECT_TRUE(log.contains(std::string("Toast (3.5 s): ") + std::string(LoginFormController::LoggedIn)));
  EXPECT_EQ(design_events("Settings:UserAccount:Login:Successful"), 1);
  EXPECT_FALSE(open_dialog("Login"));
  EXPECT_EQ(depth(), onHome);  // back past the profile page
  // Shown again, the profile page shows the account logged in to.
  h_.node(kPage).get_component<MorvaneEssentials::UiNavigationManager::PageController>()->Load();
  h_.step_seconds(0.6);
  EXPECT_EQ(h_.text(kRows + "Username/Value"), other.username);
  EXPECT_EQ(h_.text(kRows + "Password/Value"), Project::EditProfile::PasswordSubmitController::Hidden);
  EXPECT_FALSE(shown(kRows + "Password/Alert"));
  // The session file holds the new account.
  const auto token = user.token;
  DataManager::Forget();  // `user` is gone with it
  EXPECT_EQ(DataManager::gameData().user.token, token);
}

TEST_F(Login, ARecoveryCodeAnsweredFourHundredKeepsTheFormOpen) {
  // The address is needed for the recovery code to have somewhere to go.
  const Account other = full_account("recover.me@mail-box.ir");
  guest();
  open_profile();
  open("Login");
  h_.tap(kLogin + "Forget");
  h_.step_seconds(0.6);
  // Two characters are too few, which the form itself answers with a toast and not in its error
  // line.
  fill(kForget + "Identifier", "ab");
  h_.tap(kForget + "Submit");
  EXPECT_TRUE(log.contains(std::string("Toast (3.5 s): ") + std::string(ForgetPasswordFormController::TooShort)));
  h_.step_seconds(4);  // the toast goes
  retype(kForget + "Identifier", "nobody-is-called-this");
  send(kForget + "Submit");
  // "No user with these details was found."
  EXPECT_EQ(h_.text(kForget + "Error"), "کاربری با این مشخصات پیدا نشد.");
  // The account is named by its username here, while the code goes to its e-mail address.
  retype(kForget + "Identifier", other.username);
  send(kForget + "Submit");
  h_.step_seconds(0.6);
  EXPECT_FALSE(open_dialog("ForgetPassword"));
  ASSERT_TRUE(open_dialog("ResetPassword"));
  // The second dialog does not ask for the identifier again, so the controller has to remember it
  // from the first.
  EXPECT_EQ(forget_form().identifier(), other.username);
  const std::string code = code_sent_to("recover.me@mail-box.ir");
  // Always six digits and never the real code: 222222 is used only if the real one is 111111.
  const std::string wrong = code == "111111" ? "222222" : "111111";

  // Kept to show that a wrong code, even with a valid new password, does not change the session.
  const std::string token = DataManager::gameData().user.token.value_or("");
  fill(kReset + "Code", wrong);
  fill(kReset + "Password", "a-new-password");
  fill(kReset + "Repeat", "a-new-password");
  send(kReset + "Submit");
  EXPECT_EQ(h_.text(kReset + "Error"), ForgetPasswordFormController::WrongCode);
  EXPECT_TRUE(open_dialog("ResetPassword"));
  EXPECT_EQ(DataManager::gameData().user.token, token);
  EXPECT_TRUE(DataManager::gameData().user.isguest);
}

TEST_F(Login, TheRightRecoveryCodeLogsInWithTheNewPassword) {
  const Account other = full_account("forgetful@mail.com");
  guest();
  int reloads = 0;
  open_profile();
  reload_on_login(reloads);
  const std::size_t onHome = depth() - 1;
  open("Login");
  h_.tap(kLogin + "Forget");
  h_.step_seconds(0.6);
  // This time the account is found by its e-mail address and not by its name.
  fill(kForget + "Identifier", "forgetful@mail.com");
  send(kForget + "Submit");
  h_.step_seconds(0.6);
  // Each row fails one check more than the form can pass. The long password has 51 characters, and
  // its empty repetition shows that the length is reported before the difference.
  const struct {
    const char *code, *password, *repeat;
    std::string_view message;
  } refused[] = {
      {"", "long-enough-1", "long-enough-1", ForgetPasswordFormController::NoCode},
      {"123456", "short", "short", ForgetPasswordFormController::PasswordTooShort},
      {"123456", "x123456789x123456789x123456789x123456789x123456789x", "",
       ForgetPasswordFormController::PasswordTooLong},
      {"123456", "long-enough-1", "long-enough-2", ForgetPasswordFormController::RepetitionDiffers},
  };
  // Counts requests of every kind, so that no call at all may follow from the refused entries.
  const int sentBefore = static_cast<int>(servers().request_log().size());
  for (const auto& c : refused) {
    // All three fields are emptied for each row, so that nothing from the row before can decide
    // the message.
    for (const char* input : {"Code", "Password", "Repeat"})
      h_.node(kReset + input).get_component<engine::ui::InputField>()->set_text("");
    // The first character is the terminator when the text is empty; the field then simply stays
    // cleared.
    if (*c.code) fill(kReset + "Code", c.code);
    fill(kReset + "Password", c.password);
    if (*c.repeat) fill(kReset + "Repeat", c.repeat);
    h_.tap(kReset + "Submit");
    EXPECT_EQ(h_.text(kReset + "Error"), c.message) << c.password;
  }
  settle(5);
  EXPECT_EQ(static_cast<int>(servers().request_log().size()), sentBefore);

  for (const char* input : {"Code", "Password", "Repeat"})
    h_.node(kReset + input).get_component<engine::ui::InputField>()->set_text("");
  fill(kReset + "Code", code_sent_to("forgetful@mail.com"));
  fill(kReset + "Password", "brand-new-secret");
  fill(kReset + "Repeat", "brand-new-secret");
  send(kReset + "Submit");
  ASSERT_TRUE(run_until([&] { return reloads == 1; }));
  h_.step_seconds(1);
  // The account was named by its address, so the matching username shows that the reload brought
  // the right one.
  EXPECT_EQ(DataManager::gameData().user.username, other.username);
  EXPECT_FALSE(DataManager::gameData().user.isguest);
  EXPECT_EQ(design_events("Settings:UserAccount:ForgetPasswordChange:Successful"), 1);
  EXPECT_FALSE(open_dialog("ResetPassword"));
  EXPECT_FALSE(open_dialog("Login"));
  EXPECT_EQ(depth(), onHome);

  // The new password is the account's now.
  web_test::Outcome<Kavlo::Models::UserModel> again;
  // A direct login, without the form, shows that the back end itself now takes the new password.
  Kavlo::Api::ServerApi::Login(host, other.username, "brand-new-secret", again.on_success(), again.on_error());
  ASSERT_TRUE(run_until([&] { return again.reported(); }));
  EXPECT_EQ(again.successes, 1) << again.error;
}

}  // namespace
}  // namespace accounts_test
