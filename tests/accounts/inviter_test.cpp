// The inviter's code, the four profile questions, and the input filter that keeps account
// fields to Latin letters, digits and punctuation.
#include "tests/accounts/accounts_fixture.h"

#include "app/accounts/AlphaNumericInputValidator.h"
#include "app/accounts/FurtherInfoSubmitController.h"
#include "app/accounts/InviterSubmitController.h"

namespace accounts_test {
namespace {

using Project::EditProfile::FurtherInfoSubmitController;
using Project::EditProfile::InviterSubmitController;

// Both prefixes end in a slash, so the names of child nodes follow directly.
const std::string kInviter = kDialogs + "Inviter/Frame/";
const std::string kInfo = kDialogs + "FurtherInfo/Frame/";

// Adds the load of the game information, which supplies the prize configuration and lets a test
// compare the session with what the back end holds.
class Profile : public AccountForms {
 protected:
  // The game information as the home screen loads it: the configuration comes with it.
  void load_game_information() {
    // Both callbacks set this, so the wait ends on an error as well and does not run until its
    // limit.
    bool done = false;
    Kavlo::Api::ServerApi::GetInitialData(
        host, "1.0.0",
        [&done](std::int64_t, ::InitialModel reply) {
          auto& session = DataManager::gameData();
          if (reply.config) session.config = *reply.config;
          if (reply.user) {
            // The reply replaces the whole user, so the token is taken out first and put back
            // afterwards. Otherwise the session would depend on the reply carrying one, and later
            // calls need it.
            const auto token = session.user.token;
            session.user = *reply.user;
            session.user.token = token;
          }
          done = true;
        },
        [&done](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) {
          ADD_FAILURE() << error;
          done = true;
        });
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(run_until([&] { return done; }));
  }
  // The open list is a node of its own, found by an absolute path and not below the dropdown. The
  // number in the item's name is the value the dropdown takes.
  void choose(const std::string& list, int index) {
    h_.tap(list);
    h_.tap("Dropdown List/List/Item " + std::to_string(index));
  }
};

TEST_F(Profile, TheInvitersCodeGivesTheGiftOnceAndEveryRefusalSaysWhy) {
  // The order matters: the last guest() owns the session, so the inviter has to be made first.
  const auto inviter = guest();
  const auto me = guest();
  open_profile();
  load_game_information();
  const int coins = DataManager::gameData().user.coin;
  // Checked before it is dereferenced on the next line, because the prize is optional in the
  // configuration.
  ASSERT_TRUE(DataManager::gameData().config.prizeOfSetInviter);
  const int gift = DataManager::gameData().config.prizeOfSetInviter->coin;
  // With a gift of zero the coin checks below would hold even if nothing were given.
  ASSERT_GT(gift, 0);
  open("Inviter");
  EXPECT_EQ(h_.text(kInviter + "Gift/Text"), std::string(InviterSubmitController::GiftPrefix) + std::to_string(gift));
  EXPECT_TRUE(shown(kRows + "Inviter/Action"));

  retype(kInviter + "Code", "NOSUCHCODE");
  send(kInviter + "Submit");
  // "The inviter code is not valid."
  EXPECT_EQ(h_.text(kInviter + "Error"), "کد معرف معتبر نیست.");
  retype(kInviter + "Code", me.invitationCode.value_or(""));
  send(kInviter + "Submit");
  // "You cannot enter your own code."
  EXPECT_EQ(h_.text(kInviter + "Error"), "نمی‌توانی کد خودت را وارد کنی.");
  // Neither refusal may change the coins.
  EXPECT_EQ(DataManager::gameData().user.coin, coins);

  retype(kInviter + "Code", inviter.invitationCode.value_or(""));
  send(kInviter + "Submit");
  h_.step_seconds(2);
  EXPECT_EQ(DataManager::gameData().user.inviter, inviter.username);
  EXPECT_EQ(h_.text(kRows + "Inviter/Value"), inviter.username.value_or(""));
  EXPECT_FALSE(shown(kRows + "Inviter/Action"));
  EXPECT_FALSE(open_dialog("Inviter"));
  EXPECT_EQ(DataManager::gameData().user.coin, coins + gift);
  const auto resources = analytics.sink->of("game", "resource");
  // back() on an empty list is undefined, so the test stops here if no event was recorded.
  ASSERT_FALSE(resources.empty());
  EXPECT_EQ(resources.back().text("item_type"), "Rewards");
  EXPECT_EQ(resources.back().text("item_id"), "set_inviter");
  EXPECT_EQ(design_events("Settings:UserAccount:SetInviter"), 1);

  // The back end agrees, and a second code is refused.
  load_game_information();
  // The user now comes from the back end's reply, so the gift was booked there and not just added
  // on the client.
  EXPECT_EQ(DataManager::gameData().user.coin, coins + gift);
  // The row no longer shows its action, but the dialog is opened again so that a second code
  // really is submitted.
  open("Inviter");
  retype(kInviter + "Code", inviter.invitationCode.value_or(""));
  send(kInviter + "Submit");
  // "Your inviter has already been registered."
  EXPECT_EQ(h_.text(kInviter + "Error"), "معرف شما قبلا ثبت شده است.");
  EXPECT_EQ(DataManager::gameData().user.coin, coins + gift);
}

TEST_F(Profile, TheFourAnswersAreSavedAsListIndexes) {
  guest();
  open_profile();
  int updates = 0;
  auto& form = *h_.node(kRows + "FurtherInfo").get_component<FurtherInfoSubmitController>();
  // Counts the notifications, so that one save can be shown to raise exactly one.
  form.OnInfoUpdate.add_listener([&updates] { ++updates; });
  open("FurtherInfo");
  // The four indexes all differ, so an answer stored in the wrong field is noticed: with age and
  // education swapped, ageRange would be 4 and not 3.
  choose(kInfo + "Province/List", 8);
  choose(kInfo + "Age/List", 3);
  choose(kInfo + "Education/List", 4);
  choose(kInfo + "Gender/List", 1);
  send(kInfo + "Save");
  h_.step_seconds(1);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(open_dialog("FurtherInfo"));
  const auto& user = DataManager::gameData().user;
  EXPECT_EQ(user.province, 8);
  EXPECT_EQ(user.ageRange, 3);
  EXPECT_EQ(user.education, 4);
  EXPECT_EQ(user.gender, 1);
  load_game_information();  // what the back end holds
  EXPECT_EQ(DataManager::gameData().user.province, 8);
  EXPECT_EQ(DataManager::gameData().user.ageRange, 3);
  EXPECT_EQ(DataManager::gameData().user.education, 4);
  EXPECT_EQ(DataManager::gameData().user.gender, 1);
  // Shown again, the lists start from the saved answers.
  open("FurtherInfo");
  EXPECT_EQ(h_.node(kInfo + "Province/List").get_component<engine::ui::Dropdown>()->value(), 8);
  // The caption, "girl", is the text of item 1 chosen above, so the saved index leads back to the
  // same entry.
  EXPECT_EQ(h_.text(kInfo + "Gender/List/Caption"), "دختر");
}

TEST_F(Profile, FilteredFieldsTakePersianDigitsAsAsciiAndRefuseOtherLetters) {
  guest();
  open_profile();
  open("Email");
  const std::string field = kDialogs + "Email/Frame/Address";
  // The field is tapped first so that the typed characters go to it.
  h_.tap(field);
  h_.type("a");
  // A Persian five, which the filter turns into the ASCII digit. This counts as accepted input, so
  // no refusal may be logged.
  h_.type("۵");
  EXPECT_EQ(h_.node(field).get_component<engine::ui::InputField>()->text(), "a5");
  EXPECT_FALSE(log.contains(std::string(Controllers::AlphaNumericInputValidator::Refused)));
  // A Persian letter has no counterpart to be turned into: it is dropped with a toast, and the
  // text already there stays.
  h_.type("س");
  EXPECT_EQ(h_.node(field).get_component<engine::ui::InputField>()->text(), "a5");
  EXPECT_TRUE(
      log.contains(std::string("Toast (2 s): ") + std::string(Controllers::AlphaNumericInputValidator::Refused)));
  // One refused letter does not block the field; typing goes on after "a5".
  h_.type("@b.ir");
  EXPECT_EQ(h_.node(field).get_component<engine::ui::InputField>()->text(), "a5@b.ir");
}

}  // namespace
}  // namespace accounts_test
