// The rooms page on the real menu scene: one card per room kind that is not hidden, the two fee
// forms, locks below the unlock level, and the tap that picks a room kind for matchmaking.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/helpers/PlatformServices.h"
#include "menu/adverts/ADController.h"
#include "tests/support/reliable_adverts.h"

#include "match/MatchMakingController.h"
#include "menu/rooms/RoomsController.h"
#include "tests/ui_menu/menu_fixture.h"
#include "tests/ui_menu/sample_rooms.h"

namespace menu_test {
namespace {

using Kavlo::Controllers::RoomCardController;
using Kavlo::Controllers::RoomsController;
using Kavlo::Helpers::PlatformServices;
using Project::Game::Scripts::MatchMakingController;

// Gives every test the sample rooms and a level 7 player with 300 coins: enough for the beginners'
// fee of 100, too few for the minimum balance of 500, and below the masters' level 10.
class RoomsPage : public MenuTest {
 protected:
  void SetUp() override {
    // First, because the base fixture forgets the session; rooms and player set before it would be
    // lost.
    MenuTest::SetUp();
    // These are static and outlive a test. Known values that differ from those of the sample rooms
    // let a test see whether a tap has changed them.
    MatchMakingController::RoomID = "";
    MatchMakingController::CompetitionTime = 60;
    MatchMakingController::SkipPrice = 12;
    auto& game = DataManager::gameData();
    game.Rooms = SampleRooms();
    game.user.level = 7;
    game.user.coin = 300;
  }
  void TearDown() override {
    // Undoes the state in reverse: the banner goes before its advert network is replaced, and the
    // base fixture clears the stack and the session last.
    Kavlo::Controllers::ADController::_bannerAd.reset();
    PlatformServices::UseAdverts(nullptr);
    MarkGameInformationLoaded(false);
    MenuTest::TearDown();
  }

  void open_rooms() {
    load_menu();
    MenuController::ChangePage(MenuPage::Rooms);
    h_.step_seconds(kPageAnimation);
  }
  RoomCardController& card(std::size_t i) {
    // EXPECT_LT only reports a bad index and goes on; at() then throws, so no card outside the
    // list is ever used.
    EXPECT_LT(i, RoomsController::Rooms.size());
    return *RoomsController::Rooms.at(i);
  }
  std::string path(std::size_t i) { return card(i).node().path(); }
};

TEST_F(RoomsPage, AHiddenRoomKindGetsNoCardAndTheOthersKeepTheirOrder) {
  open_rooms();
  // Four sample rooms less the hidden "secret" one, which stands second in the list, so "rich"
  // moves up to index 1.
  ASSERT_EQ(RoomsController::Rooms.size(), 3u);
  EXPECT_EQ(card(0).RoomID(), "beginners");
  EXPECT_EQ(card(1).RoomID(), "rich");
  EXPECT_EQ(card(2).RoomID(), "masters");
  EXPECT_EQ(h_.node("Menu/Pages/Rooms/List/Content").children().size(), 3u);
}

TEST_F(RoomsPage, CardsShowAFixedFeeOrAMinimumBalance) {
  open_rooms();
  struct Case {
    std::size_t card;
    const char* prize;
    const char* button;
    const char* fee;
    int entryFee;
  };
  // Beginners has a fee of 100 and a prize of 100 * 4 = 400. Rich has the fee -1, which selects
  // the other form: the card and EntryFee() then use the minimum balance of 500.
  for (const Case& c : {Case{0, "<sprite=1>400", "ورود به بازی:", "<sprite=1>100", 100},
                        Case{1, "ورودی 2 ×", "حداقل سکه:", "<sprite=1>500", 500}}) {
    RoomCardController& room = card(c.card);
    EXPECT_EQ(room.prizeAmountText->text(), c.prize) << c.card;
    EXPECT_EQ(room.buttonText->text(), c.button) << c.card;
    EXPECT_EQ(room.entryFeeText->text(), c.fee) << c.card;
    EXPECT_EQ(room.EntryFee(), c.entryFee) << c.card;
  }
  EXPECT_EQ(h_.text(path(0) + "/Name"), "اتاق تازه‌کارها");
  EXPECT_EQ(h_.text(path(0) + "/Term"), "۳ دقیقه، ۴ نفر");
}

TEST_F(RoomsPage, BelowTheUnlockLevelACardShowsTheLevelAndCannotBeTapped) {
  open_rooms();
  EXPECT_FALSE(shown(path(0) + "/Lock"));
  EXPECT_TRUE(card(0).CardButton()->interactable);
  EXPECT_TRUE(shown(path(2) + "/Lock"));
  EXPECT_EQ(h_.text(path(2) + "/Lock/Badge/Level"), "10");
  EXPECT_FALSE(card(2).CardButton()->interactable);
  EXPECT_EQ(RoomsController::UnlockRoomCheck(card(2), 7), "");
  // Reaching the unlock level exactly is enough: 10 opens the room, returns its name and removes
  // the lock, while 7 on the line above left the card as it was.
  EXPECT_EQ(RoomsController::UnlockRoomCheck(card(2), 10), "اتاق استادها");
  EXPECT_FALSE(shown(path(2) + "/Lock"));
}

TEST_F(RoomsPage, TappingAnOpenCardPicksItsRoomKindAndOpensMatchMaking) {
  open_rooms();
  // The tap lands on a child of the card, which must still count as a tap on the whole card.
  h_.tap(path(0) + "/Prize");
  h_.step_seconds(kPageAnimation);
  EXPECT_EQ(MatchMakingController::RoomID, "beginners");
  // Taken from the room's rules: 90 + 1 = 91 for the time and 20 + 1 = 21 for the skip price, with
  // beginners unlocking at level 1.
  EXPECT_EQ(MatchMakingController::CompetitionTime, 91);
  EXPECT_EQ(MatchMakingController::SkipPrice, 21);
  EXPECT_TRUE(shown("Menu/Pages/MatchMaking"));
  EXPECT_EQ(DataManager::gameData().user.coin, 300);  // the room server charges the fee
}

TEST_F(RoomsPage, EnteringARoomHidesTheMenusBanner) {
  // Replaces the seeded network from the fixture, so that the banner does not depend on the
  // emulation's timing. It has to be in place before the menu loads.
  test_support::UseAdvertsThatAlwaysLoad();
  // A signed-in player, whose home page asks for the banner.
  DataManager::gameData().user.token = "a-session";
  // Makes the home page keep the session prepared here; otherwise it would fetch the player again
  // from the back end.
  MarkGameInformationLoaded();
  open_rooms();
  h_.step_seconds(0.5);
  ASSERT_TRUE(shown("Ads/Banner"));  // a level-7 player sees it
  h_.tap(path(0) + "/Prize");
  // Two frames only: the banner must go with the tap itself, not at the end of the page animation.
  h_.step_frames(2);
  EXPECT_FALSE(shown("Ads/Banner"));
  EXPECT_TRUE(shown("Menu/Pages/MatchMaking"));
}

TEST_F(RoomsPage, TooFewCoinsForTheMinimumBalanceShowsTheNoticeAndPicksNothing) {
  open_rooms();
  h_.tap(path(1) + "/Prize");  // needs 500, has 300
  h_.step_seconds(1);
  EXPECT_TRUE(shown("NavigationManager - main/Dialogs/NotEnoughCoinDialog"));
  // Still the value from SetUp, so the refused tap has not chosen a room.
  EXPECT_EQ(MatchMakingController::RoomID, "");
  EXPECT_FALSE(shown("Menu/Pages/MatchMaking"));
}

TEST_F(RoomsPage, TheInfoButtonShowsTheRoomsInformation) {
  open_rooms();
  h_.tap(path(0) + "/Info");
  h_.step_seconds(1);
  EXPECT_EQ(MatchMakingController::RoomID, "");  // the info tap is not the card's tap
  EXPECT_EQ(h_.text("NavigationManager - main/Dialogs/MessageDialog/MessageController/Dialog/Top/title"), "اطلاعات این اتاق");
  EXPECT_EQ(h_.text("NavigationManager - main/Dialogs/MessageDialog/MessageController/Dialog/Content/Message"), "قوانین اتاق تازه‌کارها");
}

TEST_F(RoomsPage, BuildingThePageAgainKeepsOnlyTheNewCards) {
  open_rooms();
  // The card list is static and survives the scene. After the second load it must hold this one
  // card, not the three old ones as well, whose nodes belonged to the previous scene.
  DataManager::gameData().Rooms = {Room("solo", 1, 10)};
  load_menu();
  MenuController::ChangePage(MenuPage::Rooms);
  h_.step_seconds(kPageAnimation);
  ASSERT_EQ(RoomsController::Rooms.size(), 1u);
  EXPECT_EQ(card(0).RoomID(), "solo");
}

}  // namespace
}  // namespace menu_test
