// Pictures of the profile page and its forms as the player sees them (tests/support/
// screenshots.h), each staged through taps and typing against the real back end, each with an
// error or a success showing, and checked for the part that must show.
#include <filesystem>

#include "tests/accounts/accounts_fixture.h"
#include "tests/support/screenshots.h"

namespace accounts_test {
namespace {

// The pixel probes sit at fixed offsets from node centres, so they depend on the layout: if a row,
// frame or button is moved or resized, a check may sample another spot and fail though the page is
// right.
class AccountScreenshots : public AccountForms {
 protected:
  void SetUp() override {
    AccountForms::SetUp();
    folder_ = test_support::screenshot_folder("accounts");
  }
  // Steps the time before taking the picture, so the pixel checks that follow save() in a test
  // look at a settled dialog and need no wait of their own. The name "login_error" becomes
  // accounts_login_error.png in the folder of this suite.
  void save(const std::string& name) {
    h_.step_seconds(1.2);  // the dialog has popped in, the keyboard's caret settled
    h_.screenshot(folder_ / ("accounts_" + name + ".png"));
  }
  engine::Color at(engine::Vec2 p) { return test_support::pixel_at(h_, p); }
  float brightness(engine::Vec2 p) { return test_support::brightness(at(p)); }
  // The card of a dialog is white where nothing is drawn on it; the screen around it is dimmed.
  void expect_card(const std::string& dialog) {
    // The point 440 left of the frame's centre has to lie on the card and clear of its widgets; a
    // dialog with a narrower frame would need another offset.
    const engine::Vec2 corner = h_.centre(kDialogs + dialog + "/Frame") + engine::Vec2{-440, 0};
    EXPECT_GT(brightness(corner), 0.95f) << dialog;
    // A fixed point near the bottom left of the screen, outside the card. Without the dimmed
    // background this check fails even if the card itself is white.
    EXPECT_LT(brightness({20, 1900}), 0.5f) << dialog;
  }
  // Some of the error text is drawn in its red.
  void expect_red(const std::string& text) {
    // Where the letters fall depends on the message, so a band around the centre is sampled
    // instead of one point: 401 columns by 21 rows, two apart, 8421 samples in all.
    const engine::Vec2 centre = h_.centre(text);
    int red = 0;
    for (int dx = -400; dx <= 400; dx += 2)
      for (int dy = -20; dy <= 20; dy += 2) {
        const engine::Color c = at(centre + engine::Vec2{static_cast<float>(dx), static_cast<float>(dy)});
        // The comparison adds 0 or 1. White has full green and blue and does not count, nor do
        // letter edges blended too far towards the white card.
        red += c.r > 0.8f && c.g < 0.45f && c.b < 0.45f;
      }
    // More than 20 hits are asked for, so a few stray red pixels do not pass for a message.
    EXPECT_GT(red, 20) << text;
  }

  std::filesystem::path folder_;
};

TEST_F(AccountScreenshots, TheProfilePageOfAGuest) {
  guest();
  open_profile();
  h_.step_seconds(0.5);
  h_.screenshot(folder_ / "accounts_profile_guest.png");
  EXPECT_GT(brightness(h_.centre(kRows + "Username") + engine::Vec2{0, -60}), 0.95f);  // the white card
  const engine::Color alert = at(h_.centre(kRows + "Password/Alert") + engine::Vec2{-200, 0});
  EXPECT_GT(alert.r, 0.95f);  // the pale orange warning pill
  // White would pass the red check above as well; the limit on blue is what tells the pill from
  // the card.
  EXPECT_LT(alert.b, 0.95f);
}

TEST_F(AccountScreenshots, TheLoginFormWithAWrongPassword) {
  guest();
  open_profile();
  open("Login");
  // The guest's own name is one the back end knows, so what it refuses is the password.
  fill(kDialogs + "Login/Frame/Identifier", DataManager::gameData().user.username.value_or(""));
  fill(kDialogs + "Login/Frame/Password", "not-my-password");
  send(kDialogs + "Login/Frame/Submit");
  save("login_error");
  expect_card("Login");
  expect_red(kDialogs + "Login/Frame/Error");
}

TEST_F(AccountScreenshots, TheEmailFormCountingDown) {
  const auto me = guest();
  open_profile();
  open("Email");
  fill(kDialogs + "Email/Frame/Address", "painter." + me.username.value_or("") + "@mail.ir");
  send(kDialogs + "Email/Frame/Send");
  // A code with a letter in it, to have an error beside the running countdown: the picture must
  // show both lines of Messages at once.
  retype(kDialogs + "Email/Frame/Code", "12a4");
  h_.tap(kDialogs + "Email/Frame/Confirm");
  save("email_countdown");
  expect_card("Email");
  expect_red(kDialogs + "Email/Frame/Messages/Error");
  // Looks for the word "second" alone, since the number beside it changes while the time is
  // stepped.
  EXPECT_NE(h_.text(kDialogs + "Email/Frame/Messages/Status").find("ثانیه"), std::string::npos);
}

TEST_F(AccountScreenshots, TheUserNameFormRefusingATooShortName) {
  guest();
  DataManager::gameData().config.UsernameModificationFee = 200;
  open_profile();
  open("Username");
  // Two characters, one short of the minimum of three. Nothing is submitted: the form checks the
  // name on the edit itself, so the error is there without a tap on Save.
  fill(kDialogs + "Username/Frame/Name", "ab");
  save("username_error");
  expect_card("Username");
  expect_red(kDialogs + "Username/Frame/Error");
  const engine::Color pill = at(h_.centre(kDialogs + "Username/Frame/Save") + engine::Vec2{-250, 0});
  EXPECT_GT(pill.r, 0.9f);  // the orange save pill
  // The low blue rules out a white or grey pill, which could pass the red check.
  EXPECT_LT(pill.b, 0.35f);
}

TEST_F(AccountScreenshots, TheOtherFormsWithTheirErrors) {
  guest();
  DataManager::gameData().config.prizeOfSetInviter = Kavlo::Models::RewardModel{.coin = 150, .xp = 15};
  open_profile();
  // The row on the page and the dialog it opens can have different names: for a guest the Password
  // row opens GuestPassword. The error path is relative to the dialog's frame, and Phone keeps its
  // error one level deeper, under Messages.
  const struct {
    const char *row, *dialog, *input, *typed, *submit, *error;
  } forms[] = {
      {"Password", "GuestPassword", "Password", "short", "Submit", "Error"},
      {"Phone", "Phone", "Address", "12345", "Send", "Messages/Error"},
      {"Inviter", "Inviter", "Code", "NOSUCHCODE", "Submit", "Error"},
  };
  for (const auto& f : forms) {
    open(f.row);
    const std::string frame = kDialogs + f.dialog + "/Frame/";
    fill(frame + f.input, f.typed);
    send(frame + f.submit);
    save(std::string(f.dialog) + "_error");
    expect_card(f.dialog);
    expect_red(frame + f.error);
    // All three forms are opened from the same page, so a dialog must be closed, and its closing
    // given time to finish, before the next turn opens another.
    h_.tap(frame + "Top/Close");
    h_.step_seconds(0.6);
    EXPECT_FALSE(open_dialog(f.dialog)) << f.dialog;
  }
  open("Login");
  // The forgotten password form is reached from inside the login dialog, not from a row of the
  // page.
  h_.tap(kDialogs + "Login/Frame/Forget");
  h_.step_seconds(0.6);
  fill(kDialogs + "ForgetPassword/Frame/Identifier", "nobody-is-called-this");
  send(kDialogs + "ForgetPassword/Frame/Submit");
  save("forget_password_error");
  expect_red(kDialogs + "ForgetPassword/Frame/Error");
}

TEST_F(AccountScreenshots, TheProfileQuestions) {
  guest();
  // Both answers are stored before the form opens, because it has to start from them. Province 8
  // is checked below through its caption; gender 2 shows in the picture alone.
  DataManager::gameData().user.province = 8;
  DataManager::gameData().user.gender = 2;
  open_profile();
  open("FurtherInfo");
  save("further_info");
  expect_card("FurtherInfo");
  EXPECT_EQ(h_.text(kDialogs + "FurtherInfo/Frame/Province/List/Caption"), "تهران");
}

TEST_F(AccountScreenshots, TheProfilePageOfAFullAccount) {
  const auto me = guest();
  open_profile();
  open("Password");
  fill(kDialogs + "GuestPassword/Frame/Password", "my-first-secret");
  fill(kDialogs + "GuestPassword/Frame/Repeat", "my-first-secret");
  send(kDialogs + "GuestPassword/Frame/Submit");
  h_.step_seconds(1);
  h_.screenshot(folder_ / "accounts_password_saved_warning.png");
  // The warning shown after saving the password is still up; back() takes it away so that the
  // email row can be used.
  h_.back();
  h_.step_seconds(0.6);
  const std::string address = "full." + me.username.value_or("") + "@mail.ir";
  open("Email");
  fill(kDialogs + "Email/Frame/Address", address);
  send(kDialogs + "Email/Frame/Send");
  // The code is looked up by address, so this must come after the send above; before it there is
  // no code to find.
  fill(kDialogs + "Email/Frame/Code", code_sent_to(address));
  send(kDialogs + "Email/Frame/Confirm");
  h_.step_seconds(1);
  save("profile_full");
  EXPECT_EQ(h_.text(kRows + "Email/Value"), address);
  EXPECT_FALSE(shown(kRows + "Email/Alert"));
  EXPECT_FALSE(shown(kRows + "Password/Alert"));
  // White above the row also shows that no dialog is left open, as its dimming would darken this
  // point.
  EXPECT_GT(brightness(h_.centre(kRows + "Email") + engine::Vec2{0, -60}), 0.95f);
}

}  // namespace
}  // namespace accounts_test
