// guess-latency: frames at 60 Hz (paced in real time, as the phone's frames run while the
// recogniser works on its own thread) from the finger lifting off the board to the guess text
// changing, median over people's drawings of several words drawn with the synthetic finger on
// the game scene's real canvas, recognition input and predictor.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/ClientScenes.h"
#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "drawing/DrawingManager.h"
#include "engine/testing/harness.h"
#include "match/GameManager.h"
#include "tests/support/temp_dir.h"
#include "tools/finger/SyntheticFinger.h"

int main() {
  using Project::Game::Scripts::GameManager;
  Kavlo::Helpers::GameData::path = test_support::own_temp_dir("bench-guess-latency") / "data.xml";
  Project::Common::Controllers::DataManager::ResetDb();
  engine::testing::Harness h;
  client::register_client_scenes(h.scenes());
  drawing::DrawingManager::isMobile = false;
  h.load_scene("game");  // offline: the round judges and shows guesses
  h.step_frames(30);
  GameManager& round = *GameManager::Instance();
  auto frame = [&, due = std::chrono::steady_clock::now()]() mutable {
    due += std::chrono::microseconds(engine::testing::Harness::kFrame);
    std::this_thread::sleep_until(due);
    h.step_frames();
  };
  const char* words[] = {"clock", "camera", "cloud", "candle", "angel", "bowtie", "broccoli", "cello"};
  std::vector<int> latencies;
  for (int variant = 0; variant < 3; ++variant) {
    for (const char* word : words) {
      finger::SyntheticFinger hand;
      if (!hand.Prepare(word, variant)) continue;
      round.OnClearClick(false);
      for (int i = 0; i < 5; ++i) frame();
      // Every stroke's lift is timed: each one is judged.
      bool down = false;
      while (!hand.Done()) {
        hand.Feed(h.input());
        const bool lifted = down && !h.input().mouse_button_held();
        down = h.input().mouse_button_held();
        const std::string before = round.guessText ? round.guessText->text() : std::string();
        frame();
        if (!lifted) continue;
        int frames = 1;
        while (frames < 30 && round.guessText && round.guessText->text() == before) {
          frame();
          ++frames;
        }
        if (frames < 30) latencies.push_back(frames);
      }
    }
  }
  if (latencies.empty()) {
    std::printf("guess-latency: no guess was shown (is the doodle folder there?)\n");
    return 1;
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("guess-latency-strokes: %zu\n", latencies.size());
  std::printf("guess-latency-p90: %d frames\n", latencies[latencies.size() * 9 / 10]);
  std::printf("guess-latency: %d frames\n", latencies[latencies.size() / 2]);
}
