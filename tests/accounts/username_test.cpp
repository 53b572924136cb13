// Changing the user name: checked on every edit, free first, then for coins through the top bar.
#include "tests/accounts/accounts_fixture.h"

#include "app/accounts/UsernameSubmitController.h"

namespace accounts_test {
namespace {

using Project::EditProfile::UsernameSubmitController;

const std::string kForm = kDialogs + "Username/Frame/";

// Two copies of the account matter here: the session in DataManager::gameData() and the one on the
// back end. use_free_change() brings both forward together, while a direct write to the session's
// coins moves the phone's copy alone, which the test of refusals uses to set them apart.
class Username : public AccountForms {
 protected:
  // The controller sits on the row of the profile page, not in the dialog, so it can still be
  // asked after the dialog has closed.
  UsernameSubmitController& form() { return *h_.node(kRows + "Username").get_component<UsernameSubmitController>(); }
  void retype(const std::string& name) { AccountForms::retype(kForm + "Name", name); }
  // Counts over the whole request log, including the request of use_free_change(), so tests
  // compare the number before and after a step instead of expecting zero.
  int sent() {
    int n = 0;
    for (const std::string& line : servers().request_log())
      n += line.find("/user_management/set_username/") != std::string::npos;
    return n;
  }
  // Spends the account's free change on the back end, as an earlier visit would have.
  void use_free_change() {
    web_test::Outcome<Kavlo::Models::UserModel> outcome;
    auto& user = DataManager::gameData().user;
    // The request goes straight to the API, past the form. The "was-" in front makes the new name
    // differ from the current one, and the guest's original name is no longer the account's
    // afterwards.
    Kavlo::Api::ServerApi::SetUsername(host, "new_username", "was-" + user.username.value_or(""), outcome.on_success(),
                                       outcome.on_error());
    ASSERT_TRUE(run_until([&] { return outcome.reported(); }));
    ASSERT_EQ(outcome.successes, 1) << outcome.error;
    // As the form took no part, the answer is copied into the session by hand. Without this the
    // form would go on offering a free change that the back end has already used up.
    user.username = outcome.result->username;
    user.FreeUsernameModifyChances = outcome.result->FreeUsernameModifyChances;
    user.coin = outcome.result->coin;
    // One free change left over would make the next rename free and defeat the tests that expect a
    // price.
    ASSERT_EQ(user.FreeUsernameModifyChances, 0);
  }
  // The configuration as the game information brings it.
  void load_config() {
    // The fee of 200 is the number behind the coin amounts in the tests: 150 is too little, and
    // 500 leaves 300.
    DataManager::gameData().config.UsernameModificationFee = 200;
    DataManager::gameData().config.TotalFreeUsernameModifyChances = 1;
  }
};

TEST_F(Username, EveryEditIsCheckedAndOnlyAnAcceptedNameCanBeSaved) {
  guest();
  load_config();
  open_profile();
  open("Username");
  EXPECT_EQ(h_.text(kForm + "Save/Label"), UsernameSubmitController::FreeButton);
  // An empty message marks a name that is accepted. Digits are counted wherever they stand:
  // painter12345 has five and passes, a1b2c3d4e5f6 has six and fails. The last name has 21
  // letters, one above the limit of twenty.
  const struct {
    const char* name;
    std::string_view message;
  } cases[] = {
      {"ab", UsernameSubmitController::TooShort},
      {"painter123456", UsernameSubmitController::TooManyDigits},  // six digits
      {"painter12345", ""},                                        // five, with letters
      {"a1b2c3d4e5f6", UsernameSubmitController::TooManyDigits},   // spread out
      {"abcdefghijklmnopqrstu", UsernameSubmitController::TooLong},
  };
  for (const auto& c : cases) {
    retype(c.name);
    EXPECT_EQ(h_.text(kForm + "Error"), c.message) << c.name;
    EXPECT_EQ(form().cansend, c.message.empty()) << c.name;
  }
  // The tap below acts on whatever name the loop typed last, so the table has to end with a
  // refused one.
  const int before = sent();
  h_.tap(kForm + "Save");  // the last edit was refused
  // Gives a request time to reach the log; compared at once, the counts could agree although one
  // was on its way.
  settle(5);
  EXPECT_EQ(sent(), before);
}

TEST_F(Username, WithoutAFreeChangeOrEnoughCoinsEveryEditSaysSoAndSavingDoesNothing) {
  guest();
  load_config();
  open_profile();
  use_free_change();
  // Fifty coins below the fee.
  set_coins(150);
  open("Username");
  EXPECT_EQ(h_.text(kForm + "Save/Label"), "تغییر نام  200<sprite=1>");
  const int before = sent();
  // Good, too short and empty names all get the same message: the lack of coins is reported ahead
  // of any fault in the name.
  for (const char* name : {"painter", "ab", "", "a-good-name"}) {
    retype(name);
    EXPECT_EQ(h_.text(kForm + "Error"), UsernameSubmitController::NotEnoughCoins) << name;
    h_.tap(kForm + "Save");
    EXPECT_FALSE(MorvaneEssentials::LoadingController::IsShowing());
  }
  settle(5);
  EXPECT_EQ(sent(), before);
  EXPECT_TRUE(open_dialog("Username"));
}

TEST_F(Username, TheFreeChangeIsUsedFirstAndTheNameShowsAtOnce) {
  const auto me = guest();
  load_config();
  const int coins = DataManager::gameData().user.coin;
  open_profile();
  EXPECT_EQ(h_.text(kRows + "Username/Value"), me.username.value_or(""));
  open("Username");
  // Letters are added and no digits, so the number of digits stays that of the guest's name.
  const std::string name = me.username.value_or("") + "free";
  retype(name);
  send(kForm + "Save");
  h_.step_seconds(1);
  const auto& user = DataManager::gameData().user;
  EXPECT_EQ(user.username, name);
  EXPECT_EQ(user.FreeUsernameModifyChances, 0);
  // Unchanged coins together with the used chance show that the free change was taken before any
  // coins.
  EXPECT_EQ(user.coin, coins);
  EXPECT_EQ(form().changeUsernameFreeChance(), 0);
  EXPECT_EQ(h_.text(kRows + "Username/Value"), name);
  EXPECT_FALSE(open_dialog("Username"));
  EXPECT_EQ(design_events("Settings:UserAccount:ChangedUsername"), 1);
  EXPECT_TRUE(log.contains(std::string("Toast (3.5 s): ") + std::string(UsernameSubmitController::Changed)));
  // Shown again, the form now asks for coins.
  open("Username");
  EXPECT_EQ(h_.text(kForm + "Save/Label"), "تغییر نام  200<sprite=1>");
}

TEST_F(Username, APaidChangeIsChargedThroughTheTopBarAsTheBackEndCharges) {
  const auto me = guest();
  load_config();
  open_profile();
  use_free_change();
  // 500 coins less the fee of 200 must leave 300, on the phone and on the back end alike.
  set_coins(500);
  open("Username");
  const std::string name = me.username.value_or("") + "paid";
  retype(name);
  send(kForm + "Save");
  h_.step_seconds(2);
  EXPECT_EQ(DataManager::gameData().user.username, name);
  EXPECT_EQ(DataManager::gameData().user.coin, 300);
  const auto resources = analytics.sink->of("game", "resource");
  ASSERT_FALSE(resources.empty());
  EXPECT_EQ(resources.back().text("item_type"), "Service");
  EXPECT_EQ(resources.back().text("item_id"), "ChangeUsername");
  // The back end took the same.
  web_test::Outcome<Kavlo::Models::UserModel> rank;
  // Asks the back end for its own figure, because the session's coins alone would not show that
  // both sides charged the same.
  Kavlo::Api::ServerApi::GetUserRank(host, rank.on_success(), rank.on_error());
  ASSERT_TRUE(run_until([&] { return rank.reported(); }));
  ASSERT_TRUE(rank.result);
  EXPECT_EQ(rank.result->coin, 300);
}

TEST_F(Username, EachRefusalShowsTheBackEndsReasonAndChangesNothing) {
  // The first guest exists to own a name that is taken; the second call makes the account the test
  // goes on with.
  const auto someone = guest();
  const auto me = guest();
  load_config();
  open_profile();
  use_free_change();
  // Less than the fee on the back end. The session is raised to 1000 afterwards, so the form lets
  // the save through and the refusal has to come from the back end.
  set_coins(100);
  // The phone still believes in coins the back end no longer has (spent on another phone).
  DataManager::gameData().user.coin = 1000;
  // Read after use_free_change(), so this is the "was-" name, while me still holds the original
  // one.
  const std::string mine = DataManager::gameData().user.username.value_or("");
  open("Username");
  // The back end has too few coins for all three, yet the first two must be refused for the name:
  // it checks the name before the coins. The third is free and well formed, which leaves the coins
  // as the reason.
  const struct {
    std::string name, shown;
  } cases[] = {
      {someone.username.value_or(""), std::string(UsernameSubmitController::Taken)},
      {"has a space", "نام کاربری باید 3 تا 20 کاراکتر و حداکثر 5 رقم داشته باشد."},
      {me.username.value_or("") + "rich", "سکه کافی برای تغییر نام کاربری ندارید."},
  };
  for (const auto& c : cases) {
    retype(c.name);
    // The phone's own check must pass first, otherwise nothing is sent and the message would not
    // be the back end's. It lets a space through.
    ASSERT_TRUE(form().cansend) << c.name;
    send(kForm + "Save");
    EXPECT_EQ(h_.text(kForm + "Error"), c.shown) << c.name;
    EXPECT_TRUE(open_dialog("Username"));
    EXPECT_EQ(DataManager::gameData().user.username, mine);
    // Still 1000: a refusal neither charges the session nor corrects it to the back end's amount.
    EXPECT_EQ(DataManager::gameData().user.coin, 1000);
  }
}

}  // namespace
}  // namespace accounts_test
