// A match against the real servers with bots that never draw recognisably: the own pen, worn
// out by the drawing the server scores, falls back to the default pen; and the bots' equal
// scores share a rank on the results page.
#include <fstream>

#include "drawing/DrawingManager.h"
#include "match/PensController.h"
#include "menu/shop/ShopController.h"
#include "tests/match_play/match_play_fixture.h"

namespace match_play {
namespace {

class PenAndRanks : public MatchPlayFixture {
 protected:
  static void SetUpTestSuite() {
    auto options = QuickMatches("30");
    options.env.push_back({"TRAMZO_ROOMS_BOT_SKILL_MIN", "0"});
    options.env.push_back({"TRAMZO_ROOMS_BOT_SKILL_MAX", "0"});
    StartServers(options);
  }
  static void TearDownTestSuite() { StopServers(); }

  // A blue pen that one scored drawing wears out, bought and put in hand.
  void TakeAPenOfOneCharge(int accountId) {
    const auto file = folder_ / "pen.json";
    std::ofstream(file) << R"({"id": 390, "kind": "pen", "buy_type": 1, "price": 10, "amount": 0, "level": 0,
      "max_charge": 1, "charge_type": 1, "charge_value": 1, "sort": 390, "name": "pen_1_1",
      "title": "خودکار آبی کوتاه", "image": "/media/pens/pen_1_1.png", "tag": "", "attribution_token": "pn11sh",
      "type": 1, "color": 1, "list": 1})";
    servers().admin({"product", "--file", file.string()});
    servers().admin({"player", "--id", std::to_string(accountId), "--coins", "500"});
    auto* host = &h_.scene().create_node("Shop").add_component<Host>();
    bool bought = false, set = false;
    auto failed = [](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) {
      ADD_FAILURE() << error;
    };
    Kavlo::Api::ServerApi::BuyItemWithCoins(
        host, 390, [&](std::int64_t, Kavlo::Models::KavloModel) { bought = true; }, failed);
    ASSERT_TRUE(RunUntil([&] { return bought; }));
    Kavlo::Api::ServerApi::SetPencil(
        host, 390, [&](std::int64_t, Kavlo::Models::KavloModel) { set = true; }, failed);
    ASSERT_TRUE(RunUntil([&] { return set; }));
    LoadInitialData(host);
    host->node().destroy();
  }
};

TEST_F(PenAndRanks, AWornOutPenFallsBackToTheDefaultPenAndEqualScoresShareARank) {
  if (!finger::SyntheticFinger::HasDrawings()) GTEST_SKIP() << "no doodle folder to draw from";

  const auto account = SignIn();
  ASSERT_NO_FATAL_FAILURE(TakeAPenOfOneCharge(account.id));
  auto& data = DataManager::gameData();
  ASSERT_TRUE(data.user.pen.has_value());
  ASSERT_EQ(data.user.pen->item, 390);
  Kavlo::Controllers::ShopController::chargePenIndex = -1;
  OpenMatchMaking();
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 40s));
  auto* pens = engine::find_component_in_scene<PensController>(*h_.scenes().find_scene("game"));
  auto* canvas = engine::find_component_in_scene<drawing::DrawingManager>(*h_.scenes().find_scene("game"));
  ASSERT_NE(pens, nullptr);
  EXPECT_EQ(canvas->currentTool, pens->Catalog()->pens[1].tool) << "the blue pen in hand";

  int paidSkips = 0;
  ASSERT_TRUE(ScoreADrawing(paidSkips)) << "no drawing was recognised and scored";
  // The scored drawing took the pen's last charge: the room says so and the default pen takes over.
  ASSERT_TRUE(RunUntil([&] { return data.user.pen->item == data.config.defaultPenID; }, 10s));
  EXPECT_EQ(canvas->currentTool, pens->Catalog()->pens[0].tool);
  const auto worn = std::find_if(data.pencils.begin(), data.pencils.end(),
                                 [](const Kavlo::Models::ProductModel& p) { return p.id == 390; });
  ASSERT_NE(worn, data.pencils.end());
  EXPECT_EQ(Kavlo::Controllers::ShopController::chargePenIndex, static_cast<int>(worn - data.pencils.begin()))
      << "the menu offers to recharge it";

  // The bots never scored: behind the player they share the second place.
  ASSERT_TRUE(RunUntil([&] { return FinishDialogController::IsEnable; }, 60s));
  Frames(30);
  const auto& rewards = Round()->RewardsMessage();
  ASSERT_EQ(rewards.size(), 4u);
  EXPECT_EQ(rewards[0].first, MatchMakingController::_room->session_id());
  const char* ranks[] = {"1", "2", "2", "2"};
  for (int row = 1; row <= 4; ++row)
    EXPECT_EQ(Text("FinishCanvas/Dialog/ScoreList/Row" + std::to_string(row) + "/Rank/Text"), ranks[row - 1]) << row;
  EXPECT_EQ(FinishDialogController::Instance()->OwnRankText(), "1");
}

}  // namespace
}  // namespace match_play
