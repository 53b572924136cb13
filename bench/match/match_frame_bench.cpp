// match-frame: the 99th percentile of a frame of the game scene while three rivals draw at 60
// points a second each and the player draws with the synthetic finger (the recogniser judging
// each stroke on its worker), over the median frame of the widget gallery measured in the same
// run, both offscreen at 1080 × 1920 on one core. The gallery is painted whole every frame; the
// match as the client paints it (what changed). Rival points go to their boards as the round
// controller hands them on; the room's patch decoding is measured by room-patch-decode.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/ClientScenes.h"
#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "bench/ui/gallery_frames.h"
#include "drawing/DrawingManager.h"
#include "engine/testing/harness.h"
#include "match/GameManager.h"
#include "match/MatchMakingController.h"
#include "match/RivalBoardManager.h"
#include "tests/support/held_room.h"
#include "tests/support/temp_dir.h"
#include "tools/doodle/Replay.h"
#include "tools/finger/SyntheticFinger.h"

namespace {

using namespace Project::Game::Scripts;
using Clock = std::chrono::steady_clock;

double GalleryMedian() {
  engine::testing::Harness h;
  bench_support::LoadGallery(h);
  const std::vector<double> ms = bench_support::FullGalleryFrames(h);
  return ms[ms.size() / 2];
}

// A rival drawing people's drawings of a word, one point a frame, line by line; a new pair
// (a clean board) when the drawing is done.
struct Rival {
  RivalBoardManager* board = nullptr;
  std::vector<std::vector<drawing::Vector3>> strokes;
  std::size_t stroke = 0, point = 0;
  int line = 0;

  void Draw() {
    if (!board || strokes.empty()) return;
    if (stroke >= strokes.size()) {
      board->ClearBoard();
      stroke = point = 0;
      line = 0;
    }
    if (point == 0) board->MakeNewLine(++line);
    board->AddPointsToCurrentLine(line, {strokes[stroke][point]});
    if (++point >= strokes[stroke].size()) {
      point = 0;
      ++stroke;
    }
  }
};

std::vector<std::vector<drawing::Vector3>> FingerStrokes(const char* word) {
  finger::SyntheticFinger hand;
  std::vector<std::vector<drawing::Vector3>> out;
  if (!hand.Prepare(word)) return out;
  for (const auto& stroke : hand.Strokes()) out.push_back(doodle::FingerPositions(stroke, 24));
  return out;
}

double MatchP99() {
  Kavlo::Helpers::GameData::path = test_support::own_temp_dir("bench-match-frame") / "data.xml";
  Project::Common::Controllers::DataManager::ResetDb();
  engine::testing::Harness h;
  client::register_client_scenes(h.scenes());
  drawing::DrawingManager::isMobile = false;
  auto room = std::make_shared<test_support::HeldRoom>("session0");
  room->Apply("full-state");
  MatchMakingController::_room = room;
  MatchMakingController::IsConnected = true;
  h.load_scene("game");
  h.step_frames(30);
  GameManager& round = *GameManager::Instance();
  std::vector<Rival> rivals;
  const char* words[] = {"cat", "house", "bicycle"};
  for (int i = 0; i < 3; ++i)
    rivals.push_back({round.RivalBoard("session" + std::to_string(i + 1)), FingerStrokes(words[i])});
  finger::SyntheticFinger hand;
  const char* drawn[] = {"clock", "camera", "cloud", "candle"};
  int next = 0;
  std::vector<double> ms;
  for (int frame = 0; frame < 1200; ++frame) {
    if (hand.Done()) {
      round.OnClearClick(false);
      hand.Prepare(drawn[next++ % 4]);
    }
    const auto t0 = Clock::now();
    for (auto& rival : rivals) rival.Draw();
    hand.Feed(h.input());
    h.step_frames();
    if (frame >= 60) ms.push_back(bench_support::MillisecondsSince(t0));  // the first second warms the caches
  }
  MatchMakingController::_room.reset();
  MatchMakingController::IsConnected = false;
  std::sort(ms.begin(), ms.end());
  std::printf("match-frame-median: %.3f ms\n", ms[ms.size() / 2]);
  return ms[ms.size() * 99 / 100];
}

}  // namespace

int main() {
  const double gallery = GalleryMedian();
  const double match = MatchP99();
  std::printf("gallery-frame: %.3f ms\n", gallery);
  std::printf("match-frame-p99: %.3f ms\n", match);
  std::printf("match-frame: %.2f\n", match / gallery);
}
