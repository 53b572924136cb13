// A whole match of one headless client and three bots, from the menu's match button to the
// results page, against the real back end and room server.
#include "tools/finger/SyntheticFinger.h"
#include "tests/match_play/match_play_fixture.h"

namespace match_play {
namespace {

class FullMatch : public MatchPlayFixture {
 protected:
  static void SetUpTestSuite() { StartServers(QuickMatches("24")); }
  static void TearDownTestSuite() { StopServers(); }
};

TEST_F(FullMatch, FromTheMatchButtonToTheResultsPageWithADrawingRecognisedAndThePrizesPaid) {
  if (!finger::SyntheticFinger::HasDrawings()) GTEST_SKIP() << "no doodle folder to draw from";

  SignIn();
  const nlohmann::json before = BackEndUser();
  OpenMatchMaking();
  // The waiting screen shows the own player first, then the bots as they come.
  ASSERT_TRUE(RunUntil([&] { return MatchMakingController::IsConnected; }));
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 40s)) << "the game scene never started its match";
  auto* page = MatchMakingController::Instance();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->JoinedPlayers().size(), 4u);
  EXPECT_EQ(page->JoinedPlayers().front(), MatchMakingController::_room->session_id());
  EXPECT_EQ(Text("Menu/Pages/MatchMaking/Card/Slots/Slot1/Name"), DataManager::gameData().user.username.value_or(""));
  EXPECT_EQ(Round()->RivalCount(), 3u);
  EXPECT_EQ(GameManager::playersData.size(), 4u);

  // Draw the offered words until the recogniser takes one and the server scores it; a pair
  // whose two words both fail is skipped (at the room's price, which the balance check counts).
  int paidSkips = 0;
  const int sentBefore = Round()->PointCount();
  const bool scored = ScoreADrawing(paidSkips);
  ASSERT_TRUE(scored) << "no drawing was recognised and scored";
  EXPECT_GT(Round()->PointCount(), sentBefore);
  // The server's points, shown once the score has flown in.
  Frames(60);
  EXPECT_EQ(Text("GameCanvas/PlayersBoards/Me/Progress"), std::to_string(Me()->point));

  // Rival strokes arrive on their boards.
  ASSERT_TRUE(RunUntil([&] {
    for (const char* board : {"GameCanvas/PlayersBoards/Rival1", "GameCanvas/PlayersBoards/Rival2",
                              "GameCanvas/PlayersBoards/Rival3"})
      if (LinesOn(h_.node(board)) > 0) return true;
    return false;
  }));
  h_.screenshot(folder_ / "match-in-progress.png");

  // The server ends the match; the results page ranks the players.
  ASSERT_TRUE(RunUntil([&] { return FinishDialogController::IsEnable; }, 40s));
  Frames(150);
  h_.screenshot(folder_ / "results.png");
  auto* results = FinishDialogController::Instance();
  ASSERT_NE(results, nullptr);
  const auto& rewards = Round()->RewardsMessage();
  ASSERT_EQ(rewards.size(), 4u);
  for (std::size_t i = 0; i < rewards.size(); ++i) {
    const auto player = MatchMakingController::State()->players->get(rewards[i].first);
    const std::string row = "FinishCanvas/Dialog/ScoreList/Row" + std::to_string(i + 1);
    EXPECT_EQ(Text(row + "/Name"), player->username);
    EXPECT_EQ(Text(row + "/Score"), std::to_string(player->point));
  }
  // Coins now, experience on continuing; the phone's balance is the back end's.
  const nlohmann::json paid = BackEndUser();
  EXPECT_EQ(DataManager::gameData().user.coin, paid.at("coin").get<int>());
  EXPECT_EQ(paid.at("coin").get<int>(),
            before.at("coin").get<int>() + results->OwnCoins() - paidSkips * MatchMakingController::SkipPrice);
  h_.tap("FinishCanvas/Dialog/Continue");
  // The match is over: the scene goes and the menu is back, where the top bar takes the
  // experience in.
  ASSERT_TRUE(RunUntil([&] { return GameManager::Instance() == nullptr; }, 10s));
  EXPECT_FALSE(MatchMakingController::IsConnected);
  const nlohmann::json after = BackEndUser();
  EXPECT_GT(after.at("xp").get<int>(), before.at("xp").get<int>());
  EXPECT_TRUE(RunUntil([&] { return DataManager::gameData().user.xp == after.at("xp").get<int>(); }, 10s))
      << DataManager::gameData().user.xp << " against " << after.at("xp").get<int>();
  EXPECT_EQ(DataManager::gameData().user.coin, after.at("coin").get<int>());
}

}  // namespace
}  // namespace match_play
