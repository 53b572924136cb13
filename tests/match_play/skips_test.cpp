// Skipping a word pair against the real servers: free skips first, then coins at the room
// kind's price, both paid when the server moves the player on and always equal to what the
// back end holds; with neither, a notice and nothing sent.
#include "engine/core/log.h"
#include "tests/match_play/match_play_fixture.h"

namespace match_play {
namespace {

class Skips : public MatchPlayFixture {
 protected:
  static void SetUpTestSuite() { StartServers(QuickMatches("20")); }
  static void TearDownTestSuite() { StopServers(); }

  void BuySkips(int productId) {
    auto* host = &h_.scene().create_node("Shop").add_component<Host>();
    bool bought = false;
    Kavlo::Api::ServerApi::BuyItemWithCoins(
        host, productId, [&](std::int64_t, Kavlo::Models::KavloModel) { bought = true; },
        [](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) { ADD_FAILURE() << error; });
    ASSERT_TRUE(RunUntil([&] { return bought; }));
    LoadInitialData(host);
    host->node().destroy();
  }
  // Taps skip and waits for the server's next pair; false when none came.
  bool Skip() {
    const int pair = Round()->WordCounter();
    h_.tap("GameCanvas/Buttons/Skip");
    return RunUntil([&] { return Round()->WordCounter() != pair; }, 5s);
  }
};

TEST_F(Skips, FreeSkipsGoFirstThenEachSkipCostsTheRoomsPrice) {
  SignIn();
  BuySkips(121);  // three skips
  auto& user = DataManager::gameData().user;
  ASSERT_EQ(user.skips, 3);
  const int coins = user.coin;
  OpenMatchMaking();
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 40s));
  EXPECT_EQ(MatchMakingController::SkipPrice, 10);  // the beginners' room
  EXPECT_EQ(Text("GameCanvas/Buttons/Skip/Price/Text"), "3");
  for (int left = 2; left >= 0; --left) {
    ASSERT_TRUE(Skip()) << "free skip " << 3 - left;
    EXPECT_EQ(user.skips, left);
    EXPECT_EQ(user.coin, coins);
  }
  EXPECT_EQ(Text("GameCanvas/Buttons/Skip/Price/Text"), "<sprite=1>10");
  ASSERT_TRUE(Skip());
  EXPECT_EQ(user.coin, coins - 10);
  ASSERT_TRUE(Skip());
  EXPECT_EQ(user.coin, coins - 20);
  const nlohmann::json backEnd = BackEndUser();
  EXPECT_EQ(backEnd.at("skips").get<int>(), 0);
  EXPECT_EQ(backEnd.at("coin").get<int>(), user.coin);
}

TEST_F(Skips, WithoutFreeSkipsOrEnoughCoinsASkipIsOnlyANotice) {
  const auto account = SignIn();
  servers().admin({"player", "--id", std::to_string(account.id), "--coins", "5"});
  auto* host = &h_.scene().create_node("Again").add_component<Host>();
  LoadInitialData(host);
  ASSERT_EQ(DataManager::gameData().user.coin, 5);
  ASSERT_EQ(DataManager::gameData().user.skips, 0);
  OpenMatchMaking();
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 40s));
  engine::LogCapture log(false);
  EXPECT_FALSE(Skip());
  EXPECT_TRUE(log.contains("اینقدر سکه نداری که!"));
  EXPECT_EQ(DataManager::gameData().user.coin, 5);
  EXPECT_EQ(BackEndUser().at("coin").get<int>(), 5);
}

}  // namespace
}  // namespace match_play
