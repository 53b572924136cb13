// The settings dialog of the menu scene: opened from the top bar, its switches kept in the
// session file, the version line and the links handed to the phone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/sound/BackgroundMusicController.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/settings/ClientSettings.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/ui/graphic.h"
#include "menu/shop/ShopController.h"
#include "platform/openers/desktop_openers.h"
#include "tests/ui_menu/menu_fixture.h"
#include "ui/dialogs/MessageController.h"
#include "ui/menu/SettingController.h"

namespace menu_test {
namespace {

using Kavlo::Controllers::MessageController;
using Kavlo::Controllers::SettingController;
using Kavlo::Helpers::PlatformServices;
using Project::Common::Scripts::BackgroundMusicController;
using Project::Common::Scripts::NessessoryObject;

const std::string kSettings = "MenuDialogs/Settings";
const std::string kFrame = kSettings + "/Frame/";

class Settings : public MenuTest {
 protected:
  // Nothing here loads the menu. That waits for open_settings, so a test can still replace the
  // settings or change the session between SetUp and the start of the dialog.
  void SetUp() override {
    MenuTest::SetUp();
    Kavlo::Settings::ClientSettings settings;
    settings.appVersion = "2.5.1";
    settings.supportMail = "help@tramzo.ir";
    settings.makerSiteUrl = "https://studio.tramzo.ir";
    Kavlo::Settings::ClientSettings::Install(settings);
    auto openers = std::make_unique<platform::openers::DesktopOpeners>(std::nullopt);  // records, opens nothing
    // The raw pointer has to be taken before std::move empties the unique_ptr. The fixture does
    // not own the openers; it only reads their history while they are installed.
    recorded = openers.get();
    PlatformServices::UseOpeners(std::move(openers));
  }
  // Both installs are process-wide, so they are undone here, before the base teardown, or the next
  // test would start with this fixture's openers and settings.
  void TearDown() override {
    PlatformServices::UseOpeners(nullptr);
    Kavlo::Settings::ClientSettings::Install({});
    MenuTest::TearDown();
  }

  // Returns void because ASSERT_TRUE leaves a function with a plain return. The dialog is checked
  // only after its opening has run, so the taps that follow land on rows at rest.
  void open_settings() {
    load_menu();
    h_.tap("NavigationManager - main/TopBar/ResourceBar/SettingsButton");
    h_.step_seconds(1.2);  // the dialog's elastic opening
    ASSERT_TRUE(component<MessageController>(kSettings).IsOpen());
  }
  // Tests compare this with sprite() by EXPECT_EQ, which compares the pointers and not the
  // pictures. A match therefore needs Resources to give the same object for the same path.
  std::shared_ptr<const engine::ui::Sprite> icon(const std::string& row) {
    return component<engine::ui::Image>(kFrame + row + "/Badge/Icon").sprite;
  }
  static std::shared_ptr<const engine::ui::Sprite> sprite(const char* path) {
    return engine::Resources::instance().load<engine::ui::Sprite>(path);
  }
  // Goes through GameData::Load instead of DataManager::gameData(), so a test can tell a flag that
  // was stored from one changed only in memory.
  static Kavlo::Helpers::GameData saved() { return Kavlo::Helpers::GameData::Load(); }

  platform::openers::DesktopOpeners* recorded = nullptr;
};

TEST_F(Settings, TheGearOpensTheDialogOnTheStackWithTheVersionLine) {
  open_settings();
  EXPECT_EQ(NavigationManager::NavigationItems.Peek(), &component<MessageController>(kSettings));
  // The expected text holds the Persian label in its joined letter shapes and in drawing order
  // from left to right, which is why the version from SetUp comes first.
  EXPECT_EQ(h_.text(kFrame + "Version"), "V2.5.1 :ﻪﻣﺎﻧﺮﺑ ﻪﺨﺴﻧ");
  // The back key closes it and leaves the home page.
  h_.back();
  h_.step_seconds(0.5);
  EXPECT_FALSE(shown(kSettings));
  // The two entries left are the scene entry and the home page, so the back key took off the
  // dialog and nothing else.
  EXPECT_EQ(depth(), 2u);
}

// One tap has to reach the session in memory, the stored copy, the audio source and the icon, so
// each is checked by itself. The second tap shows that the switch goes both ways.
TEST_F(Settings, TheMusicSwitchFlipsTheSessionSavesItAndMutesTheMusic) {
  open_settings();
  auto& music = NessessoryObject::GetInstance<BackgroundMusicController>();
  EXPECT_FALSE(music._audioSource->mute());
  EXPECT_EQ(icon("Music"), sprite("UI/Icons/music_on"));

  h_.tap(kFrame + "Music");
  EXPECT_FALSE(DataManager::gameData().localData.isMusicOn);
  EXPECT_FALSE(saved().localData.isMusicOn);
  EXPECT_TRUE(music._audioSource->mute());
  EXPECT_EQ(icon("Music"), sprite("UI/Icons/music_off"));
  EXPECT_TRUE(saved().localData.isSoundOn);  // the other switch untouched

  h_.tap(kFrame + "Music");
  EXPECT_TRUE(saved().localData.isMusicOn);
  EXPECT_FALSE(music._audioSource->mute());
  EXPECT_EQ(icon("Music"), sprite("UI/Icons/music_on"));
}

TEST_F(Settings, TheSoundSwitchFlipsTheSessionAndSavesIt) {
  open_settings();
  h_.tap(kFrame + "Sound");
  EXPECT_FALSE(saved().localData.isSoundOn);
  EXPECT_EQ(icon("Sound"), sprite("UI/Icons/sound_off"));
  EXPECT_TRUE(saved().localData.isMusicOn);
  // The music source must keep playing: the sound switch has a flag of its own and does not mute
  // the music.
  EXPECT_FALSE(NessessoryObject::GetInstance<BackgroundMusicController>()._audioSource->mute());
}

// The flags are set before open_settings loads the menu and no row is tapped, so the off icons can
// only come from the session read at the start.
TEST_F(Settings, SwitchesOffInTheSessionShowTheirOffIconsWhenTheDialogStarts) {
  DataManager::gameData().localData.isMusicOn = false;
  DataManager::gameData().localData.isSoundOn = false;
  open_settings();
  EXPECT_EQ(icon("Music"), sprite("UI/Icons/music_off"));
  EXPECT_EQ(icon("Sound"), sprite("UI/Icons/sound_off"));
}

// The row is both the node name under the frame and the suffix of the test name, so it may hold
// only letters, digits and underscores, as GoogleTest requires.
struct Link {
  const char* row;
  std::string action;
  std::string data;
};

class SettingsLinks : public Settings, public ::testing::WithParamInterface<Link> {};

TEST_P(SettingsLinks, AreHandedToThePhone) {
  const Link link = GetParam();
  open_settings();
  h_.tap(kFrame + link.row);
  // This is an ASSERT because the next lines index the first entry. Exactly one entry also shows
  // that a single tap is not handed over twice.
  ASSERT_EQ(recorded->history().size(), 1u);
  EXPECT_EQ(recorded->history()[0].action, link.action);
  EXPECT_EQ(recorded->history()[0].data, link.data);
}

// The expected values follow from SetUp: About is makerSiteUrl as it stands, and Rules is the same
// with a path added. The mail row lets mail_intent build its data from the support address, a
// subject and a body, so the encoding is not spelled out again here.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsLinks,
    ::testing::Values(
        Link{"Report", "android.intent.action.SENDTO",
             platform::openers::mail_intent("help@tramzo.ir", "گزارش خطا", "لطفا مشکل پیش آمده را توضیح دهید.").data},
        Link{"About", "android.intent.action.VIEW", "https://studio.tramzo.ir"},
        Link{"Rules", "android.intent.action.VIEW", "https://studio.tramzo.ir/tramzo/rules"}),
    [](const auto& info) { return std::string(info.param.row); });

// The second Install replaces the settings from SetUp as a whole, so the fields not set here have
// their defaults. It has to come before open_settings.
TEST_F(Settings, ASupportAddressThatIsNoMailAddressIsLoggedAndNothingIsHandedOver) {
  Kavlo::Settings::ClientSettings settings;
  settings.supportMail = "help at tramzo";
  Kavlo::Settings::ClientSettings::Install(settings);
  engine::LogCapture log;
  open_settings();
  h_.tap(kFrame + "Report");
  EXPECT_TRUE(recorded->history().empty());
  EXPECT_EQ(log.count(engine::LogLevel::Error, "support address"), 1);
}

using PenRecharge = MenuTest;

// An index of -1 means that no pen waits, so the check must add no child to the dialogs container
// and leave the stack at scene entry and home page.
TEST_F(PenRecharge, NothingWaitsNothingIsOffered) {
  Kavlo::Controllers::ShopController::chargePenIndex = -1;
  load_menu();
  component<MenuController>("Menu").CheckPenRecharge();
  h_.step_frames(2);
  EXPECT_EQ(h_.node("NavigationManager - main/Dialogs").child_count(), 0u);
  EXPECT_EQ(depth(), 2u);
}

TEST_F(PenRecharge, APenWaitingOpensTheReminderWhoseButtonClosesItAndOpensTheShop) {
  Kavlo::Controllers::ShopController::chargePenIndex = 2;
  load_menu();
  component<MenuController>("Menu").CheckPenRecharge();
  h_.step_seconds(1.2);
  engine::Node& dialogs = h_.node("NavigationManager - main/Dialogs");
  ASSERT_EQ(dialogs.child_count(), 1u);
  // The reminder is taken from the container's only child, and the stack must hold that same
  // component on top, not merely some open dialog.
  auto* reminder = dialogs.child(0).get_component<MessageController>();
  ASSERT_NE(reminder, nullptr);
  EXPECT_EQ(NavigationManager::NavigationItems.Peek(), reminder);
  h_.tap("NavigationManager - main/Dialogs/PenRechargeAlertDialog/Dialog/Content/Recharge");
  h_.step_seconds(kPageAnimation);
  EXPECT_TRUE(shown("Menu/Pages/Shop"));
  EXPECT_EQ(MenuController::ShownPage(), MenuPage::Shop);
  EXPECT_EQ(depth(), 3u);  // scene, home, shop: the reminder is gone
  // The index is static and outlives the test, so it goes back to the value that means no pen
  // waits.
  Kavlo::Controllers::ShopController::chargePenIndex = -1;
}

}  // namespace
}  // namespace menu_test
