// Setting a first password on a guest and changing the password of a full account.
#include "tests/accounts/accounts_fixture.h"

#include "app/accounts/PasswordSubmitController.h"

namespace accounts_test {
namespace {

using Project::EditProfile::PasswordSubmitController;

// The guest dialog asks for a new password and its repetition; the change dialog asks for the
// current password as well.
const std::string kGuest = kDialogs + "GuestPassword/Frame/";
const std::string kChange = kDialogs + "ChangePassword/Frame/";

// logs_in() asks the back end directly, so a test can tell a password that was really changed from
// one that only looks changed on the page.
class Password : public AccountForms {
 protected:
  // Empties the new password and its repetition only; the Current field of the change dialog keeps
  // its text.
  void clear(const std::string& frame) {
    for (const char* input : {"Password", "Repeat"})
      h_.node(frame + input).get_component<engine::ui::InputField>()->set_text("");
  }
  // The alert dialog's copy under the persistent dialogs container.
  static std::string alert() {
    return NavigationManager::DialogsContainer()->path() + "/MessageDialog/MessageController";
  }
  // Sets a guest's first password through its dialog.
  void set_first_password(const std::string& password) {
    // Works only while the Password row leads to the guest dialog. It checks nothing itself, so
    // the result is left to the caller.
    open("Password");
    fill(kGuest + "Password", password);
    fill(kGuest + "Repeat", password);
    send(kGuest + "Submit");
    h_.step_seconds(1);
  }
  // A login with the game's own call; true when the back end took the password.
  bool logs_in(const std::string& password) {
    // The name comes from the session, so the user there must be the account being tried. A
    // refusal gives false, while a call that never reports also fails the test.
    web_test::Outcome<Kavlo::Models::UserModel> outcome;
    Kavlo::Api::ServerApi::Login(host, DataManager::gameData().user.username.value_or(""), password,
                                 outcome.on_success(), outcome.on_error());
    EXPECT_TRUE(run_until([&] { return outcome.reported(); }));
    return outcome.successes == 1;
  }
};

TEST_F(Password, AGuestIsAskedForAPasswordUntilItIsSet) {
  guest();
  open_profile();
  EXPECT_TRUE(shown(kRows + "Password/Alert"));
  EXPECT_EQ(h_.text(kRows + "Password/Value"), "");
  open("Password");
  EXPECT_TRUE(open_dialog("GuestPassword"));
  EXPECT_FALSE(open_dialog("ChangePassword"));

  // The first two rows mark the lower limit: seven characters are too short, while eight pass the
  // length check and fail only on the repetition. The last has 51 characters and matches its
  // repetition, so only the length can be at fault.
  const struct {
    const char *password, *repeat;
    std::string_view message;
  } refused[] = {
      {"seven77", "seven77", PasswordSubmitController::TooShort},
      {"eight888", "eight889", PasswordSubmitController::RepetitionDiffers},
      {"x123456789x123456789x123456789x123456789x123456789x", "x123456789x123456789x123456789x123456789x123456789x",
       PasswordSubmitController::TooLong},
  };
  // The total is compared, not one path, so no request of any kind may come from the refused
  // entries.
  const std::size_t sentBefore = servers().request_log().size();
  for (const auto& c : refused) {
    clear(kGuest);
    fill(kGuest + "Password", c.password);
    fill(kGuest + "Repeat", c.repeat);
    h_.tap(kGuest + "Submit");
    EXPECT_EQ(h_.text(kGuest + "Error"), c.message) << c.password;
  }
  settle(5);
  EXPECT_EQ(servers().request_log().size(), sentBefore);
  EXPECT_TRUE(DataManager::gameData().user.isguest);
}

TEST_F(Password, AGuestSettingAPasswordIsToldToAddAMobileNumberOrEmail) {
  guest();
  // Set before the password is saved, so that the check below can show that saving clears it.
  DataManager::gameData().information.must_change_password = true;
  open_profile();
  set_first_password("my-first-secret");

  const auto& session = DataManager::gameData();
  EXPECT_FALSE(session.user.isguest);
  EXPECT_FALSE(session.information.must_change_password);
  EXPECT_FALSE(open_dialog("GuestPassword"));
  EXPECT_FALSE(shown(kRows + "Password/Alert"));
  EXPECT_EQ(h_.text(kRows + "Password/Value"), PasswordSubmitController::Hidden);
  EXPECT_TRUE(log.contains(std::string("Toast (3.5 s): ") + std::string(PasswordSubmitController::Changed)));
  EXPECT_EQ(design_events("Settings:UserAccount:ChangedPassword"), 1);
  // The warning that without an address the account cannot be reached again.
  const std::string dialog = alert();
  ASSERT_TRUE(shown(dialog));
  EXPECT_EQ(h_.text(dialog + "/Dialog/Top/title"), PasswordSubmitController::AddAddressTitle);
  EXPECT_EQ(h_.text(dialog + "/Dialog/Content/Message"), PasswordSubmitController::AddAddressMessage);
  h_.tap(dialog + "/Dialog/Buttons/" + std::string(PasswordSubmitController::AddAddressButton));
  h_.step_seconds(0.6);
  // The copy has to be gone from the tree, not merely hidden.
  EXPECT_FALSE(exists(alert()));
  // Saved, and the back end takes the password.
  DataManager::Forget();
  EXPECT_FALSE(DataManager::gameData().user.isguest);
  // The session was read again above, so this also uses the saved username.
  EXPECT_TRUE(logs_in("my-first-secret"));
}

TEST_F(Password, AGuestWithAnAddressIsNotWarned) {
  guest();
  // Written to the session only, without the back end knowing it, so the warning is decided by
  // what the session holds.
  DataManager::gameData().user.email = "has.one@mail.ir";
  open_profile();
  set_first_password("my-first-secret");
  EXPECT_FALSE(DataManager::gameData().user.isguest);
  EXPECT_FALSE(exists(alert()));
}

TEST_F(Password, AWrongCurrentPasswordIsRefusedAndTheRightOneChangesIt) {
  guest();
  web_test::Outcome<Kavlo::Models::UserModel> first;
  // Gives the account a known password without the dialog, so that the change has an old one to
  // check against.
  Kavlo::Api::ServerApi::SetPassword(host, "the-old-secret", std::nullopt, first.on_success(), first.on_error());
  ASSERT_TRUE(run_until([&] { return first.reported(); }));
  // Makes the Password row open the change dialog; for a guest it would open the one without a
  // current password.
  DataManager::gameData().user.isguest = false;
  open_profile();
  EXPECT_EQ(h_.text(kRows + "Password/Value"), PasswordSubmitController::Hidden);
  EXPECT_FALSE(shown(kRows + "Password/Alert"));
  open("Password");
  ASSERT_TRUE(open_dialog("ChangePassword"));

  fill(kChange + "Current", "not-the-old-one");
  fill(kChange + "Password", "the-new-secret");
  fill(kChange + "Repeat", "the-new-secret");
  send(kChange + "Submit");
  EXPECT_EQ(h_.text(kChange + "Error"), PasswordSubmitController::WrongCurrent);  // 401
  EXPECT_TRUE(log.contains(std::string("Toast (3.5 s): ") + std::string(PasswordSubmitController::WrongCurrentToast)));
  EXPECT_TRUE(open_dialog("ChangePassword"));
  // After the refusal the old password still works, so nothing was changed on the back end.
  EXPECT_TRUE(logs_in("the-old-secret"));

  // Only the current password is typed again. The new one and its repetition are still in their
  // fields, so the refusal must not have emptied them.
  retype(kChange + "Current", "the-old-secret");
  send(kChange + "Submit");
  h_.step_seconds(1);
  EXPECT_FALSE(open_dialog("ChangePassword"));
  EXPECT_EQ(design_events("Settings:UserAccount:ChangedPassword"), 1);
  EXPECT_TRUE(logs_in("the-new-secret"));
  // The change has to replace the old password and not just add another that works.
  EXPECT_FALSE(logs_in("the-old-secret"));
}

TEST_F(Password, APasswordThatMustBeReplacedIsAskedForInTheNewPasswordDialog) {
  guest();
  DataManager::gameData().user.isguest = false;
  open_profile();
  // Set after the page is open, because the component is looked up there, and before the row is
  // used. It outweighs the cleared guest flag, which alone would lead to the change dialog.
  h_.node(kRows + "Password").get_component<PasswordSubmitController>()->MustChangePass = true;
  open("Password");
  EXPECT_TRUE(open_dialog("GuestPassword"));
  EXPECT_FALSE(open_dialog("ChangePassword"));
}

TEST_F(Password, TheChangeDialogChecksTheNewPasswordFirst) {
  guest();
  // Changed in the session only. The account has no password on the back end, which does not
  // matter because this entry never gets that far.
  DataManager::gameData().user.isguest = false;
  open_profile();
  open("Password");
  // Filled in so that the new password is the only thing wrong. Whether the current one is right
  // is not asked before the new one passes.
  fill(kChange + "Current", "anything-at-all");
  fill(kChange + "Password", "short");
  fill(kChange + "Repeat", "short");
  h_.tap(kChange + "Submit");
  EXPECT_EQ(h_.text(kChange + "Error"), PasswordSubmitController::TooShort);
  // No loading display, so the form stopped at its own check and is not waiting for a reply.
  EXPECT_FALSE(MorvaneEssentials::LoadingController::IsShowing());
}

}  // namespace
}  // namespace accounts_test
