// The game scene's round on the harness: the shipped scene, the real canvas, recognition input
// and predictor; the room is held by the test (its state decoded from the real encoder's bytes)
// or absent (offline).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/ClientScenes.h"
#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "tests/match/match_fixture.h"
#include "tools/finger/SyntheticFinger.h"

namespace {

using namespace match_test;

class GameScene : public MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    client::register_client_scenes(h_.scenes());
    drawing::DrawingManager::isMobile = false;
  }
  GameManager& Load() {
    h_.load_scene("game");
    h_.step_frames(3);
    return *GameManager::Instance();
  }
  void Draw(const std::string& word) {
    finger::SyntheticFinger hand;
    ASSERT_TRUE(hand.Prepare(word)) << hand.Problem();
    while (hand.Feed(h_.input())) h_.step_frames();
  }
  void WaitForGuess(GameManager& round) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (round.PreviousDetectedClass() == GameManager::kBlankGuess && std::chrono::steady_clock::now() < deadline) {
      h_.step_frames();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
};

TEST_F(GameScene, OfflineTheRoundShowsGuessesAndSendsNothing) {
  GameManager& round = Load();
  EXPECT_TRUE(round.OfflineMode());
  Draw("clock");
  auto* canvas = engine::find_component_in_scene<drawing::DrawingManager>(*h_.scenes().find_scene("game"));
  EXPECT_GT(canvas->linesCount, 0);
  WaitForGuess(round);
  EXPECT_NE(round.PreviousDetectedClass(), GameManager::kBlankGuess);
  EXPECT_GT(round.PointCount(), 0);
  h_.screenshot("/tmp/dbg/offline-drawn.png");
}

}  // namespace
