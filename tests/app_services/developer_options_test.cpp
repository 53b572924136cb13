/*
 * Drives the developer panel by taps and typing over a session saved to a fresh folder. Submitting
 * writes the changes to the session file, so the tests call DataManager::Forget() before they
 * check, which makes the next gameData() read the file instead of memory. A changed server address
 * also resets the session and quits the app after a delay, while other changes leave the player
 * logged in.
 */
#include "app/services/DeveloperOptions.h"

#include "backend/controllers/DeveloperMode.h"
#include "backend/helpers/PreferenceKeys.h"
#include "engine/core/prefab.h"
#include "engine/core/preferences.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_nodes.h"
#include "tests/app_services/app_services_fixture.h"

namespace app_services_test {
namespace {

constexpr const char* kPanel = "Canvas/DeveloperOptions/Panel";

class DeveloperOptionsTest : public AppServicesTest {
 protected:
  void SetUp() override {
    AppServicesTest::SetUp();
    auto& session = DataManager::gameData();
    session.user.token = "token-of-the-player";
    session.localData.DjangoServerAddress = "https://api.one.example";
    session.localData.NodeJsServerAddress = "wss://rooms.one.example";
    // Saved, not just set, so that a token found after Forget() has really come through the file.
    session.Save();
  }

  DeveloperOptions& open_panel(bool developerMode = true) {
    engine::Node& canvas = engine::testing::add_canvas(h.scene(), "Canvas");
    engine::Node& copy = engine::instantiate_prefab("Common/DeveloperOptions", &canvas);
    auto* options = copy.get_component<DeveloperOptions>();
    // Set before the first frame runs, so the component starts with the mode already decided;
    // outside developer mode there is no button to tap.
    options->developerMode = developerMode;
    h.step_frames(1);
    if (developerMode) h.tap("Canvas/DeveloperOptions/DevButton");
    return *options;
  }

  void replace_text(const std::string& field, const std::string& text) {
    h.tap(std::string(kPanel) + "/" + field);
    // The fields come filled with the stored values, so without selecting everything first the
    // typed text would not replace them.
    h.shortcut(engine::input::Shortcut::SelectAll);
    h.type(text);
  }

  void submit() { h.tap(std::string(kPanel) + "/Submit"); }
};

TEST_F(DeveloperOptionsTest, ShowsTheStoredAddressesAndAnswersForDeveloperMode) {
  EXPECT_FALSE(DeveloperOptions::IsDeveloperMode());
  open_panel();
  EXPECT_TRUE(DeveloperOptions::IsInDeveloperMode());
  EXPECT_TRUE(Kavlo::Controllers::DeveloperMode::IsOn());
  EXPECT_EQ(h.text(std::string(kPanel) + "/DjangoAddress/Text"), "https://api.one.example");
  EXPECT_EQ(h.text(std::string(kPanel) + "/NodeJsAddress/Text"), "wss://rooms.one.example");
  EXPECT_EQ(h.text(std::string(kPanel) + "/RemoteKey/Caption"), "no select");
  // The mode lasts as long as the panel: once the node is destroyed and a frame has passed, it is
  // off again.
  h.node("Canvas/DeveloperOptions").destroy();
  h.step_frames(1);
  EXPECT_FALSE(Kavlo::Controllers::DeveloperMode::IsOn());
}

TEST_F(DeveloperOptionsTest, OutsideDeveloperModeTheButtonIsHidden) {
  open_panel(false);
  EXPECT_FALSE(h.node("Canvas/DeveloperOptions/DevButton").active_self());
  EXPECT_FALSE(Kavlo::Controllers::DeveloperMode::IsOn());
}

TEST_F(DeveloperOptionsTest, UnchangedAddressesKeepTheSession) {
  open_panel();
  // A change that is not an address, so there is something to save while the session must survive.
  h.tap(std::string(kPanel) + "/ReadRemote");
  submit();
  DataManager::Forget();
  EXPECT_EQ(DataManager::gameData().user.token, "token-of-the-player");
  EXPECT_FALSE(DataManager::gameData().localData.readFromRemoteConfig);
  EXPECT_EQ(h.text("Toast/Panel/Text"), "ثبت شد.");
  EXPECT_TRUE(log_.contains("Toast (3.5 s): ثبت شد."));
  // Also longer than the three seconds after which a changed address quits, so the check below
  // would notice a wrong quit.
  h.step_seconds(3.6);  // past the long toast
  EXPECT_FALSE(h.engine().quit_requested());
  EXPECT_THROW(h.node("Toast"), engine::testing::HarnessError);  // the toast has gone
}

TEST_F(DeveloperOptionsTest, AChangedAddressResetsTheSessionAndQuitsThreeSecondsLater) {
  open_panel();
  replace_text("DjangoAddress", "https://api.two.example");
  submit();
  EXPECT_EQ(h.text("Toast/Panel/Text"), "ثبت شد. بازی را مجددا باز کنید");
  DataManager::Forget();
  const auto& session = DataManager::gameData();
  // A missing token and an empty one both count as logged out.
  EXPECT_FALSE(session.user.token.has_value() && !session.user.token->empty());
  EXPECT_EQ(session.localData.DjangoServerAddress, "https://api.two.example");
  EXPECT_EQ(session.localData.NodeJsServerAddress, "wss://rooms.one.example");
  // 2.9 seconds and then 0.2 more close in on the delay from both sides: no quit at 2.9, quit by
  // 3.1.
  h.step_seconds(2.9);
  EXPECT_FALSE(h.engine().quit_requested());
  h.step_seconds(0.2);
  EXPECT_TRUE(h.engine().quit_requested());
}

// A text typed into the value field and the number the session file must hold after submitting.
struct RemoteValueCase {
  const char* typed;
  std::int32_t stored;
};

class RemoteValue : public DeveloperOptionsTest, public ::testing::WithParamInterface<RemoteValueCase> {};

TEST_P(RemoteValue, AWholeNumberIsStoredAndAnythingElseChangesNothing) {
  // The starting value, which is also what must remain when the typed text is not accepted.
  DataManager::gameData().remoteConfigs.scoringMethod = 4;
  open_panel();
  h.tap(std::string(kPanel) + "/RemoteKey");
  // Item 0 is "no select", so item 1 is scoringMethod; choosing it fills the value field with the
  // current number.
  h.tap("Dropdown List/List/Item 1");
  EXPECT_EQ(h.text(std::string(kPanel) + "/RemoteValue/Text"), "4");
  replace_text("RemoteValue", GetParam().typed);
  submit();
  // The same toast appears for refused texts, so it does not tell whether the number was stored;
  // the file does.
  EXPECT_EQ(h.text("Toast/Panel/Text"), "ثبت شد.");
  DataManager::Forget();
  EXPECT_EQ(DataManager::gameData().remoteConfigs.scoringMethod, GetParam().stored);
}

// A negative number is accepted. The text 7.5 is refused as a whole instead of being cut to 7, and
// 99999999999 does not fit 32 bits, whose largest value is 2147483647, so 4 stays.
INSTANTIATE_TEST_SUITE_P(DeveloperOptions, RemoteValue,
                         ::testing::Values(RemoteValueCase{"7", 7}, RemoteValueCase{"-3", -3}, RemoteValueCase{"x7", 4},
                                           RemoteValueCase{"7.5", 4}, RemoteValueCase{"99999999999", 4}));

TEST_F(DeveloperOptionsTest, TheDropDownListsNoSelectThenTheRemoteProperties) {
  EXPECT_EQ(DeveloperOptions::RemoteKeyOptions(), (std::vector<std::string>{"no select", "scoringMethod"}));
}

TEST_F(DeveloperOptionsTest, DeletingTheHintKeysLeavesTheOtherKeys) {
  auto& store = engine::Preferences::device();
  using Keys = Kavlo::Helpers::PreferenceKeys;
  for (const auto key : Keys::Hints) store.set_float(key, Keys::HintTapped);
  // A key that is no hint, to show that the button does not clear the whole store.
  store.set_int(Keys::FirstPurchase, 1);
  open_panel();
  h.tap(std::string(kPanel) + "/DeleteHints");
  for (const auto key : Keys::Hints) EXPECT_FALSE(store.has_key(key)) << key;
  EXPECT_EQ(store.get_int(Keys::FirstPurchase), 1);
  EXPECT_EQ(h.text("Toast/Panel/Text"), "Deleted");
  // Removed by hand, as the button leaves it and the base TearDown() does not clear the
  // preferences.
  store.delete_key(Keys::FirstPurchase);
}

}  // namespace
}  // namespace app_services_test
