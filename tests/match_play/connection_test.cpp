// A lost connection against the real servers: cut in the match, the client rejoins its seat,
// the rival boards are rebuilt from the state and no later stroke is lost; cut while still
// waiting for players, the page goes.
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

  // An account that has finished a match (the first match does not wait for people).
  void PlayOnceWithoutTheGame() {
    platform::room::Client rooms(platform::net::IoPump::shared(), platform::net::process_http_client(),
                                 servers().rooms_url());
    std::optional<platform::room::JoinResult> joined;
    JoinGameRoom(rooms, DataManager::gameData().user.token.value_or(""), "beginners",
                 [&](const platform::room::JoinResult& r) { joined = r; });
    ASSERT_TRUE(RunUntil([&] { return joined.has_value(); }));
    ASSERT_TRUE(joined->ok()) << joined->error_message();
    auto room = joined->get_room();
    bool rewarded = false;
    OnReward(*room, [&](const Rewards&) { rewarded = true; });
    ASSERT_TRUE(RunUntil([&] { return room->state<GameState>()->Status() == GameStatus::PendingForInitScene; }));
    SendReady(*room);
    ASSERT_TRUE(RunUntil([&] { return rewarded; }, 30s));
    room->leave();
    Frames(10);
  }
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

}  // namespace
}  // namespace match_play
