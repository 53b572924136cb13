// The menu's match-making page with the room service held by the test: the room kind it joins,
// the waiting slots, failures, time limits and what a lost room leads to.
#include <gtest/gtest.h>

#include "app/ClientScenes.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "platform/room/errors.h"
#include "tests/match/match_fixture.h"
#include "ui/dialogs/MessageController.h"
#include "ui/menu/MenuController.h"
#include "ui/navigation/NavigationManager.h"

namespace {

using namespace match_test;
using test_support::HeldRoom;
using test_support::HeldRoomService;

// Drives the menu's match-making page from opening to a lost room, with the test deciding when and
// how each join is answered. Opening the page makes it ask the injected factory for a room
// service, whose join request stays pending until the test finishes it with a room or an error.
// The test then applies states to that room, closes it or delivers messages, and steps frames or
// seconds so the page can react. Results are read from the controller's statics, the slot texts,
// the captured log and the open dialogs, while the number of recorded addresses tells how many
// attempts were made.
Kavlo::Models::RoomModel Kind(const std::string& id, int competitionTime, int skipPrice, bool skipIsEnable) {
  Kavlo::Models::RoomModel kind;
  kind.RoomID = id;
  kind.Rules = Kavlo::Models::RoomRulesModel{};
  kind.Rules->CompetitionTime = competitionTime;
  kind.Rules->SkipPrice = skipPrice;
  kind.Rules->SkipIsEnable = skipIsEnable;
  return kind;
}

class MatchMaking : public MatchFixture {
 protected:
  // The base SetUp comes first because it forgets the session data and resets the match context.
  // The token, address and room kinds are filled in before the menu loads, and the factory is in
  // place before a test opens the page.
  void SetUp() override {
    MatchFixture::SetUp();
    client::register_client_scenes(h_.scenes());
    auto& data = DataManager::gameData();
    data.user.token = "token-7";
    data.localData.NodeJsServerAddress = "ws://rooms.test:2567";
    data.Rooms = {Kind("beginners", 45, 7, true), Kind("classic", 90, 10, false)};
    Kavlo::Controllers::MessageController::ClearQueue();
    UiNavigationManager::NavigationManager::LoadScene("menu", engine::LoadMode::Single);
    h_.step_frames(10);
    page = engine::find_component_in_scene<MatchMakingController>(*h_.scenes().find_scene("menu"), true);
    page->roomServiceFactory = [this](const std::string& address) {
      // One address is recorded per service made, so addresses.size() counts joins and rejoins
      // together.
      addresses.push_back(address);
      auto service = std::make_unique<HeldRoomService>();
      latest = service.get();
      return service;
    };
  }
  void Open() {
    Project::Menu::Common::MenuController::ChangePage(Project::Menu::Common::MenuPage::MatchMaking);
    h_.step_frames(30);
  }
  // The latest join asked for is answered with `room` (its state decoded from the encoder's bytes).
  std::shared_ptr<HeldRoom> Join() {
    auto room = std::make_shared<HeldRoom>("session0", "room-9");
    // Open must have run before this, since latest is null until the factory is called. The state
    // is applied before the frame step, so both the join and the first state have had a frame to
    // reach the page when Join returns.
    latest->requests.back().completion->finish(platform::room::JoinResult(room));
    room->Apply("full-state");
    h_.step_frames();
    return room;
  }
  std::vector<std::string> SlotNames() {
    std::vector<std::string> names;
    // Inactive slots are skipped, so the list is as long as the number of slots on show.
    for (engine::Node* slot : h_.node("Menu/Pages/MatchMaking/Card/Slots").children())
      if (slot->active_self()) names.push_back(slot->child(1).get_component<engine::ui::Text>()->text());
    return names;
  }
  bool PageOpen() { return page->node().active_in_hierarchy(); }

  MatchMakingController* page = nullptr;
  // Not owned: the factory's caller holds the service. Each new attempt points this at a newer
  // one.
  HeldRoomService* latest = nullptr;
  std::vector<std::string> addresses;
  engine::LogCapture log{false};
};

TEST_F(MatchMaking, TheChosenRoomKindIsJoinedWithTheTokenOrTheFirstKindWhenTheListLacksIt) {
  struct Case {
    std::string asked, joined;
    int competitionTime, skipPrice;
    bool skipIsEnable;
  };
  // "classic" is second in the list, so it has to be found by its id and not by position.
  // "no-such-room" matches nothing and falls back to the first kind, "beginners", with its 45, 7
  // and true.
  const Case cases[] = {{"classic", "classic", 90, 10, false}, {"no-such-room", "beginners", 45, 7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    MatchMakingController::RoomID = c.asked;
    Open();
    ASSERT_NE(latest, nullptr);
    const auto& request = latest->requests.back();
    EXPECT_EQ(request.operation, "join_or_create");
    EXPECT_EQ(request.target, "game_room");
    EXPECT_EQ(request.options,
              (platform::room::JoinOptions{{"token", std::string("token-7")}, {"roomIdentification", c.joined}}));
    EXPECT_EQ(addresses.back(), "ws://rooms.test:2567");
    // After a fallback the static holds the kind really joined: asked for "no-such-room", it reads
    // "beginners".
    EXPECT_EQ(MatchMakingController::RoomID, c.joined);
    EXPECT_EQ(MatchMakingController::CompetitionTime, c.competitionTime);
    EXPECT_EQ(MatchMakingController::SkipPrice, c.skipPrice);
    EXPECT_EQ(MatchMakingController::SkipIsEnable, c.skipIsEnable);
    // The join was never answered, so it is still pending when the page closes. Going home also
    // lets the next round open the page afresh.
    Project::Menu::Common::MenuController::ChangePage(Project::Menu::Common::MenuPage::Home);
    h_.step_frames(30);
    EXPECT_TRUE(request.cancel.is_cancelled()) << "closing the page cancels the join in flight";
  }
}

TEST_F(MatchMaking, TheSlotsShowThePlayersInJoinOrderAndALeaverIsTakenOut) {
  Open();
  auto room = Join();
  EXPECT_TRUE(MatchMakingController::IsConnected);
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"بازیکن-0", "بازیکن-1", "بازیکن-2", "بازیکن-3"}));
  room->Apply("patch-append-points");
  room->Apply("patch-replace-and-remove");  // session3 leaves
  // No frame is stepped after the patches, so the slots must already be up to date when Apply
  // returns.
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"بازیکن-0", "بازیکن-1", "بازیکن-2"}));
  EXPECT_EQ(page->JoinedPlayers(), (std::vector<std::string>{"session0", "session1", "session2"}));
}

TEST_F(MatchMaking, ARefusalShowsItsMessageAndTheMenuComesBackWithoutARejoin) {
  Open();
  latest->requests.back().completion->finish(platform::room::JoinResult(
      std::make_exception_ptr(platform::room::MatchMakeError(4403, "cannot enter speed: level 5 is needed"))));
  h_.step_frames(40);
  EXPECT_TRUE(log.contains("cannot enter speed: level 5 is needed"));
  EXPECT_FALSE(PageOpen());
  EXPECT_EQ(addresses.size(), 1u) << "no second attempt";
}

TEST_F(MatchMaking, AJoinLongerThanTheTimeLimitFailsNamingItAndIsCancelled) {
  Open();
  const auto& request = latest->requests.back();
  // The join is left unanswered. Nine seconds stay inside the limit of 10000 milliseconds, and
  // another 1.5 bring the wait to at least 10.5 seconds, past it.
  h_.step_seconds(9);
  EXPECT_TRUE(PageOpen());
  h_.step_seconds(1.5);
  EXPECT_TRUE(log.contains("Connection timed out after 10000 milliseconds."));
  EXPECT_TRUE(request.cancel.is_cancelled()) << "a join that completes later leaves again";
  h_.step_frames(40);
  EXPECT_FALSE(PageOpen());
}

TEST_F(MatchMaking, ANormalCloseEndsTheMatchOtherCodesRejoinTheSeat) {
  Open();
  auto room = Join();
  room->leave(true);  // 1000
  // Three seconds outlast the two-second spacing of rejoins, so a rejoin wrongly started would
  // show up as a second address.
  h_.step_seconds(3);
  EXPECT_FALSE(MatchMakingController::IsConnected);
  EXPECT_EQ(addresses.size(), 1u);

  // Another match, lost without a goodbye: the seat is asked back by room and session.
  Project::Menu::Common::MenuController::ChangePage(Project::Menu::Common::MenuPage::Home);
  h_.step_frames(30);
  Open();
  room = Join();
  room->leave(false);  // 4000
  h_.step_frames();
  // Three attempts so far: the first match's join, the second's join and the rejoin, which is
  // asked for within one frame of the loss.
  ASSERT_EQ(addresses.size(), 3u);
  const auto& rejoin = latest->requests.back();
  EXPECT_EQ(rejoin.operation, "reconnect");
  EXPECT_EQ(rejoin.target, "room-9");
  EXPECT_EQ(rejoin.options, (platform::room::JoinOptions{{"sessionId", std::string("session0")}}));
  // A new room object with the same ids, so the last check can tell that _room was swapped for it.
  // No state is applied to it: the answered rejoin alone restores IsConnected.
  auto back = std::make_shared<HeldRoom>("session0", "room-9");
  rejoin.completion->finish(platform::room::JoinResult(back));
  h_.step_frames();
  EXPECT_TRUE(MatchMakingController::IsConnected);
  EXPECT_EQ(MatchMakingController::_room, back);
}

TEST_F(MatchMaking, RejoinsThatFailEachWaitOutTheirTimeThenTheRetryDialogOpens) {
  Open();
  auto room = Join();
  room->leave(false);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    h_.step_frames();
    // The first join counts as one, so the rejoins bring the total to 2, 3 and 4.
    ASSERT_EQ(addresses.size(), 1u + attempt) << attempt;
    latest->requests.back().completion->finish(
        platform::room::JoinResult(std::make_exception_ptr(platform::room::TransportError("connection refused"))));
    h_.step_frames();
    // The next attempt comes when this one's two seconds are over.
    EXPECT_EQ(addresses.size(), 1u + attempt);
    h_.step_seconds(2.1);
  }
  EXPECT_EQ(addresses.size(), 4u) << "three rejoins, then no more";
  // Unlike a refused or timed-out first join, which closes the page, running out of rejoins leaves
  // it open with the dialog.
  EXPECT_TRUE(PageOpen());
  EXPECT_NE(h_.scenes().find_component<Kavlo::Controllers::MessageController>(), nullptr) << "the retry-or-exit dialog";
}

}  // namespace

namespace {

// The room sends away a player whose entry fee could not be taken when the match began: no
// connection trouble, so no rejoin and no connection dialog; the page goes and says why.
TEST_F(MatchMaking, SentAwayForTheEntryFeeThePageGoesWithTheNotEnoughCoinsNotice) {
  Open();
  auto room = Join();
  room->Close(MatchMakingController::kFeeRefusedClose);
  h_.step_seconds(3);
  EXPECT_FALSE(MatchMakingController::IsConnected);
  EXPECT_EQ(addresses.size(), 1u) << "no rejoin";
  EXPECT_FALSE(PageOpen());
  EXPECT_TRUE(log.contains("OnRoomLeave 4402"));
  std::vector<std::string> dialogs;
  for (engine::Node* dialog : UiNavigationManager::NavigationManager::DialogsContainer()->children())
    if (!dialog->is_destroying()) dialogs.push_back(dialog->name());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].find("NotEnoughCoinDialog"), std::string::npos) << dialogs[0];
}

// The fee the room takes when the match begins goes through the top bar.
TEST_F(MatchMaking, TheEntryFeeIsTakenOffThroughTheTopBar) {
  // The balance is set before the page opens: 40 less the fee of 15 leaves 25. The session data is
  // checked straight after the message, the label only after a frame.
  DataManager::gameData().user.coin = 40;
  Open();
  auto room = Join();
  room->Deliver("join_game_fee", platform::room::MessageValue::integer(15));
  EXPECT_EQ(DataManager::gameData().user.coin, 25);
  h_.step_frames();
  EXPECT_EQ(h_.text("NavigationManager - main/TopBar/ResourceBar/coin/Amount"), "25");
}

}  // namespace
