// Store intents: what the phone's store app is handed for each operation and market, and the
// rating opt-out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "backend/settings/ClientSettings.h"
#include "menu/intents/MarketIntent.h"
#include "platform/openers/desktop_openers.h"
#include "tests/backend/test_folder.h"
#include "ui/menu/MenuController.h"

namespace shop_test {
namespace {

using Kavlo::Controllers::MarketIntent;
using Kavlo::Helpers::PlatformServices;
using Project::Menu::Common::MenuController;

// Drives the static store operations with a desktop opener standing in for the phone's, then reads
// from its history what was handed over. SetUp gives PlatformServices the opener, points the saved
// game data at a fresh folder and forgets the session. TearDown takes the opener away, puts
// default settings back and forgets the session again, so no market or rating choice reaches the
// next test.
class StoreIntents : public ::testing::Test {
 protected:
  void SetUp() override {
    auto openers = std::make_unique<platform::openers::DesktopOpeners>(std::nullopt);
    // Taken before the move, since PlatformServices owns the opener from the next line on; the
    // pointer may be used only until TearDown installs nullptr.
    desktop = openers.get();
    PlatformServices::UseOpeners(std::move(openers));
    Kavlo::Helpers::GameData::path = tramzo::testing::freshTestFolder() / "data.xml";
    Project::Common::Controllers::DataManager::Forget();
  }
  void TearDown() override {
    PlatformServices::UseOpeners(nullptr);
    Kavlo::Settings::ClientSettings::Install({});
    Project::Common::Controllers::DataManager::Forget();
  }
  platform::openers::DesktopOpeners* desktop = nullptr;
};

TEST_F(StoreIntents, EachOperationHandsTheStoreAppItsActionAddressAndPackage) {
  struct Case {
    const char* market;
    void (*operation)(std::string_view);
    std::string action, data, package;
  };
  // With myket set, only Like moves to Myket's own address and package; OpenAPP and
  // OpenDeveloperWeb still expect the Bazaar ones. On bazar, Like differs from OpenAPP by its
  // action alone, EDIT against VIEW.
  const Case cases[] = {
      {"bazar", MarketIntent::OpenAPP, "android.intent.action.VIEW",
       "bazaar://details?id=ir.tramzo.game", "com.farsitel.bazaar"},
      {"myket", MarketIntent::OpenAPP, "android.intent.action.VIEW",
       "bazaar://details?id=ir.tramzo.game", "com.farsitel.bazaar"},
      {"bazar", MarketIntent::Like, "android.intent.action.EDIT",
       "bazaar://details?id=ir.tramzo.game", "com.farsitel.bazaar"},
      {"myket", MarketIntent::Like, "android.intent.action.VIEW",
       "myket://comment?id=ir.tramzo.game", "ir.mservices.market"},
      {"myket", MarketIntent::OpenDeveloperWeb, "android.intent.action.VIEW",
       "bazaar://collection?slug=by_author&aid=ir.tramzo.game", "com.farsitel.bazaar"},
  };
  for (const auto& c : cases) {
    Kavlo::Settings::ClientSettings settings;
    settings.storeMarket = c.market;
    Kavlo::Settings::ClientSettings::Install(settings);
    c.operation("ir.tramzo.game");
    ASSERT_FALSE(desktop->history().empty());
    const auto& handed = desktop->history().back();
    EXPECT_EQ(handed.action, c.action) << c.data;
    EXPECT_EQ(handed.data, c.data);
    EXPECT_EQ(handed.package, c.package);
  }
  // The history grows through the whole loop, so five cases must leave five entries: an operation
  // that handed over two intents could pass the checks on back() and would fail here.
  EXPECT_EQ(desktop->history().size(), std::size(cases));
}

TEST_F(StoreIntents, ANameThatWouldBreakTheAddressIsRefusedAndNothingIsHandedOver) {
  MarketIntent::OpenAPP("ir.tramzo game&x=1 ");
  MarketIntent::Like("");
  EXPECT_TRUE(desktop->history().empty());
}

TEST_F(StoreIntents, DontShowAgainStopsTheRatingQuestionForGood) {
  auto& data = Project::Common::Controllers::DataManager::gameData();
  ASSERT_TRUE(data.localData.wantShowRatings);
  MarketIntent::DontShowAgain();
  EXPECT_FALSE(data.localData.wantShowRatings);
  EXPECT_FALSE(Kavlo::Helpers::GameData::Load().localData.wantShowRatings) << "saved";
}

}  // namespace
}  // namespace shop_test
