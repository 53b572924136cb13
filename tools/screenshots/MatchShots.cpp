// Shots of the match: the game scene in play, with people's drawings on the rival boards and
// the player's own drawing judged, and the results page. The room is held by the shot (its
// state decoded from the real schema encoder's bytes), so no server is needed.
#include <chrono>
#include <memory>
#include <thread>

#include "app/ClientScenes.h"
#include "backend/session/DataManager.h"
#include "drawing/DrawingManager.h"
#include "match/FinishDialogController.h"
#include "match/GameManager.h"
#include "match/MatchMakingController.h"
#include "match/RivalBoardManager.h"
#include "tests/support/held_room.h"
#include "tools/finger/SyntheticFinger.h"
#include "tools/screenshots/Shots.h"

namespace screenshots {
namespace {

using namespace Project::Game::Scripts;
using platform::room::MessageValue;
using Project::Common::Controllers::DataManager;

// The match context of the held room, cleared again when the shot is done.
struct HeldMatch {
  explicit HeldMatch(ShotContext& c) : c(c) {
    client::register_client_scenes(c.h.scenes());
    drawing::DrawingManager::isMobile = false;
    auto& data = DataManager::gameData();
    data.user.username = "بازیکن-0";
    data.user.coin = 260;
    room->Apply("full-state");
    MatchMakingController::_room = room;
    MatchMakingController::IsConnected = true;
    MatchMakingController::RoomID = "beginners";
    c.h.load_scene("game");
    c.h.step_frames(3);
  }
  ~HeldMatch() {
    MatchMakingController::_room.reset();
    MatchMakingController::IsConnected = false;
    FinishDialogController::IsEnable = false;
  }
  // A person's drawing of `word` on a rival's board, point by point as the room relays it.
  void RivalDraws(const std::string& key, const std::string& word) {
    finger::SyntheticFinger hand;
    RivalBoardManager* board = GameManager::Instance()->RivalBoard(key);
    if (!board || !hand.Prepare(word, 1)) return;
    board->ClearBoard();
    int line = 0;
    for (const auto& stroke : hand.Strokes()) {
      board->MakeNewLine(++line);
      board->AddPointsToCurrentLine(line, stroke);
    }
  }
  // The finger draws `word` on the player's canvas; the frames run until the guess is shown.
  void PlayerDraws(const std::string& word) {
    finger::SyntheticFinger hand;
    if (!hand.Prepare(word)) return;
    while (hand.Feed(c.h.input())) c.h.step_frames();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GameManager::Instance()->PreviousDetectedClass() == GameManager::kBlankGuess &&
           std::chrono::steady_clock::now() < deadline) {
      c.h.step_frames();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    c.h.step_frames(40);
  }

  ShotContext& c;
  std::shared_ptr<test_support::HeldRoom> room = std::make_shared<test_support::HeldRoom>("session0");
};

}  // namespace

std::vector<Shot> match_shots() {
  return {
      {"game-in-play", "a match in play: the rivals' drawings on their boards, the player's own drawing judged",
       [](ShotContext& c) {
         HeldMatch match(c);
         match.RivalDraws("session1", "cat");
         match.RivalDraws("session2", "house");
         match.RivalDraws("session3", "bicycle");
         match.PlayerDraws("clock");
       }},
      {"game-results", "the results page: places, a shared rank, scores and prizes, the own row",
       [](ShotContext& c) {
         HeldMatch match(c);
         match.room->Apply("patch-replace-and-remove");
         match.room->Apply("patch-replace-words");
         match.room->Apply("patch-equal-scores");
         auto reward = [](int coin, int xp) {
           return MessageValue::object({{"coin", MessageValue::integer(coin)}, {"xp", MessageValue::integer(xp)}});
         };
         match.room->Deliver("reward", MessageValue::array({MessageValue::object({{"session1", reward(75, 10)}}),
                                                             MessageValue::object({{"session0", reward(75, 10)}}),
                                                             MessageValue::object({{"session2", reward(25, 5)}})}));
         GameManager::Instance()->OnCompetitionEnd();
         c.h.step_seconds(6);
       }},
  };
}

}  // namespace screenshots
