// A lost connection against the real servers: cut in the match, the client rejoins its seat,
// the rival boards are rebuilt from the state and no later stroke is lost; cut while still
// waiting for players, the page goes; sent away because the entry fee could not be paid, the
// page goes and says why.
#include "platform/room/client.h"
#include "tests/match_play/match_play_fixture.h"

namespace match_play {
namespace {

class CutInTheMatch : public MatchPlayFixture {
 protected:
  static void SetUpTestSuite() { StartServers(QuickMatches("16")); }
  static void TearDownTestSuite() { StopServers(); }
};

// The points the room holds of a rival's current line, and the board's line for it.
struct RivalLine {
  std::size_t roomPoints = 0;
  std::size_t boardPoints = 0;
  int boardLines = 0;
  int roomLines = 0;
};

TEST_F(CutInTheMatch, ARejoinRebuildsTheRivalBoardsAndLosesNoLaterStroke) {
  SignIn();
  OpenMatchMaking();
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 40s));
  const std::string session = MatchMakingController::_room->session_id();
  const std::string roomId = MatchMakingController::_room->id();
  auto lines = [&] {
    std::vector<RivalLine> out;
    const auto state = MatchMakingController::State();
    int rival = 0;
    for (const auto& [key, player] : state->players->entries()) {
      if (key == MatchMakingController::_room->session_id()) continue;
      ++rival;
      RivalLine line;
      line.roomLines = static_cast<int>(player->painting->size());
      if (line.roomLines > 0) line.roomPoints = player->painting->at(player->painting->size() - 1)->points->size();
      engine::Node& lines = h_.node("GameCanvas/PlayersBoards/Rival" + std::to_string(rival) + "/DrawingArea/Lines");
      for (engine::Node* node : lines.children())
        if (!node->is_destroying()) ++line.boardLines;
      if (RivalBoardManager* board = Round()->RivalBoard(key); board && line.boardLines > 0) {
        engine::Node* last = nullptr;
        for (engine::Node* node : lines.children())
          if (!node->is_destroying()) last = node;
        if (auto* stroke = last->get_component<drawing::Line>()) line.boardPoints = stroke->points().size();
      }
      out.push_back(line);
    }
    return out;
  };
  // Bots draw; their strokes are on the boards.
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& line : lines())
      if (line.roomPoints > 5) return true;
    return false;
  }));

  // The socket goes without a goodbye.
  MatchMakingController::_room->leave(false);
  // The client takes its seat back by itself: the same session, the match on.
  ASSERT_TRUE(RunUntil([&] { return MatchMakingController::IsConnected; }, 20s)) << "no rejoin";
  EXPECT_EQ(MatchMakingController::_room->session_id(), session);
  EXPECT_EQ(MatchMakingController::_room->id(), roomId);
  ASSERT_TRUE(RunUntil([&] { return Me() && Me()->Status() == PlayerStatus::Connected; }));
  Frames(5);
  // The boards show what the room holds: as many lines, and the current line's every point.
  for (const auto& line : lines()) {
    EXPECT_EQ(line.boardLines, line.roomLines);
    EXPECT_EQ(line.boardPoints, line.roomPoints);
  }
  // Strokes after the rejoin keep arriving, point for point.
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& line : lines())
      if (line.roomPoints > line.boardPoints || line.boardLines != line.roomLines) return false;
    return true;
  }, 5s));
  Frames(60);
  for (const auto& line : lines()) {
    EXPECT_EQ(line.boardLines, line.roomLines);
    EXPECT_EQ(line.boardPoints, line.roomPoints);
  }
  // The own player can still play: the round goes on to its results.
  ASSERT_TRUE(RunUntil([&] { return FinishDialogController::IsEnable; }, 40s));
}

class CutWhileWaiting : public MatchPlayFixture {
 protected:
  static void SetUpTestSuite() {
    auto options = QuickMatches("3");
    for (auto& [key, value] : options.env)
      if (key == "TRAMZO_ROOMS_BOT_WAIT") value = "60";  // people are waited for
    StartServers(options);
  }
  static void TearDownTestSuite() { StopServers(); }
};

TEST_F(CutWhileWaiting, ALostConnectionBeforeTheRoomIsFullLeavesThePage) {
  SignIn();
  PlayOnceWithoutTheGame();
  OpenMatchMaking();
  Frames(60);
  ASSERT_TRUE(RunUntil([&] { return MatchMakingController::IsConnected; }));
  ASSERT_TRUE(RunUntil([&] { return MatchMakingController::State()->Status() == GameStatus::PendingForUser; }));
  auto* page = MatchMakingController::Instance();
  ASSERT_TRUE(page->node().active_in_hierarchy());
  EXPECT_EQ(page->JoinedPlayers().size(), 1u);
  EXPECT_TRUE(h_.node("Menu/Pages/MatchMaking/Card/Slots/Slot1").active_self());
  EXPECT_FALSE(h_.node("Menu/Pages/MatchMaking/Card/Slots/Slot2").active_self());


  MatchMakingController::_room->leave(false);
  // No rejoin while waiting: the page closes and its room is forgotten.
  ASSERT_TRUE(RunUntil([&] { return !page->node().active_in_hierarchy(); }, 10s));
  Frames(30);
  EXPECT_EQ(MatchMakingController::_room, nullptr);
  EXPECT_FALSE(MatchMakingController::IsConnected);
  EXPECT_EQ(GameManager::Instance(), nullptr);
  EXPECT_FALSE(h_.scenes().find_scene("game")) << "the game scene waiting in the background goes too";
}

class FeeRefused : public MatchPlayFixture {
 protected:
  static void SetUpTestSuite() {
    auto options = QuickMatches("3");
    for (auto& [key, value] : options.env)
      if (key == "TRAMZO_ROOMS_BOT_WAIT") value = "4";  // time to spend the coins while waiting
    StartServers(options);
  }
  static void TearDownTestSuite() { StopServers(); }
};

TEST_F(FeeRefused, CoinsSpentWhileWaitingLoseTheSeatWithTheNotEnoughCoinsNoticeAndNoRejoin) {
  const auto account = SignIn();
  PlayOnceWithoutTheGame();
  // The classic room: level 2, a fee of 20 taken when the match begins.
  servers().admin({"player", "--id", std::to_string(account.id), "--coins", "20", "--level", "2"});
  auto* host = &h_.scene().create_node("Again").add_component<Host>();
  LoadInitialData(host);
  host->node().destroy();
  MatchMakingController::RoomID = "classic";
  OpenMatchMaking();
  ASSERT_TRUE(RunUntil([&] { return MatchMakingController::IsConnected; }));
  ASSERT_EQ(MatchMakingController::RoomID, "classic");
  auto* page = MatchMakingController::Instance();
  // Elsewhere the coins go before the bots come.
  servers().admin({"player", "--id", std::to_string(account.id), "--coins", "5"});
  engine::LogCapture log(false);
  ASSERT_TRUE(RunUntil([&] { return !page->node().active_in_hierarchy(); }, 20s));
  Frames(60);
  EXPECT_TRUE(log.contains("OnRoomLeave 4402"));
  EXPECT_FALSE(log.contains("Reconnecting... ")) << "no seat to take back";
  EXPECT_FALSE(MatchMakingController::IsConnected);
  EXPECT_FALSE(h_.scenes().find_scene("game"));
  bool notice = false;
  for (engine::Node* dialog : UiNavigationManager::NavigationManager::DialogsContainer()->children())
    notice |= !dialog->is_destroying() && dialog->name().find("NotEnoughCoinDialog") != std::string::npos;
  EXPECT_TRUE(notice) << "the not-enough-coins dialog";
  EXPECT_EQ(BackEndUser().at("coin").get<int>(), 5) << "no fee was taken";
}

}  // namespace
}  // namespace match_play
