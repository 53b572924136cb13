/*
 * Drives a match as a state machine that advances by one call to Play per frame. Next changes the
 * step and restarts its frame count, which the waits and time limits are measured by. Signing in
 * is the exception: Play idles there until the session callback moves the step on. Each pair of
 * words passes through waiting, drawing and judging, and the finish dialog cuts in on whichever of
 * these is running. A tap spans two calls, with the release sent by the call after the press.
 */
#include "app/MatchDemo.h"

#include "app/SessionStart.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "match/FinishDialogController.h"
#include "match/GameManager.h"
#include "match/MatchMakingController.h"
#include "match/RivalBoardManager.h"
#include "ui/navigation/NavigationManager.h"

namespace client {

using Project::Game::Scripts::FinishDialogController;
using Project::Game::Scripts::GameManager;
using Project::Game::Scripts::GameStatus;
using Project::Game::Scripts::MatchMakingController;

namespace {

// Counted in frames; at 60 a second these are half a second, 1.5 seconds, 2.5 seconds and two
// minutes.
constexpr int kMenuSettleFrames = 30;
constexpr int kJudgingFrames = 90;
constexpr int kResultsFrames = 150;
constexpr int kWaitingFrames = 60 * 120;

engine::input::Input* Input() {
  auto* screen = engine::ui::Screen::current();
  return screen ? &screen->input() : nullptr;
}

}  // namespace

void MatchDemo::Say(const std::string& line) {
  // report is optional, and calling an empty std::function would throw.
  if (report) report("demo: " + line);
}

void MatchDemo::Next(Step step) {
  _step = step;
  _frames = 0;
}

void MatchDemo::start() {
  if (!signIn) {
    Next(Step::WaitingForMatch);
    return;
  }
  // The answer may arrive after this component is gone, so the callback holds a weak reference and
  // does nothing if it has expired.
  engine::Weak<MatchDemo> self(this);
  StartSession(this, [self](bool ok, const std::string& error) {
    MatchDemo* demo = self.get();
    if (!demo) return;
    if (!ok) {
      demo->Say("cannot sign in: " + error);
      demo->Next(Step::Done);
      demo->engine().quit();
      return;
    }
    demo->Say("signed in as " + Project::Common::Controllers::DataManager::gameData().user.username.value_or(""));
    UiNavigationManager::NavigationManager::LoadScene("menu", engine::LoadMode::Single);
    demo->Next(Step::OpeningMenu);
  });
}

bool MatchDemo::Tap(const std::string& path) {
  engine::Node* node = nullptr;
  for (engine::Scene* scene : engine().scene_manager().loaded_scenes())
    if ((node = scene->find(path))) break;
  auto* rect = node ? node->get_component<engine::ui::RectTransform>() : nullptr;
  engine::input::Input* input = Input();
  // rect is null whenever node is, so testing it first guards the use of node.
  if (!rect || !input || !node->active_in_hierarchy()) return false;
  const auto& box = rect->screen_rect();
  // The middle of the box: x = 100 and w = 40 give 120.
  const engine::Vec2 at{box.x + box.w / 2, box.y + box.h / 2};
  input->mouse_button(true, at);
  // Only the press is sent here. Keeping the position makes the next Play send the release at the
  // same point.
  _releaseAt = at;
  return true;
}

void MatchDemo::ReportRivals() {
  GameManager* round = GameManager::Instance();
  if (!round) return;
  for (const auto& [key, board] : round->RivalBoards())
    Say("rival " + board->player()->username + " drew " + std::to_string(board->pointsDrawn()) + " points on its board");
}

void MatchDemo::Play() {
  ++_frames;
  engine::input::Input* input = Input();
  // A negative x means that no press is pending. The release takes up the whole call, though the
  // frame still counts towards the current step.
  if (input && _releaseAt.x >= 0) {
    input->mouse_button(false, _releaseAt);
    _releaseAt = {-1, -1};
    return;
  }
  // The match can end in the middle of a drawing, so this is tested ahead of the steps. The later
  // steps are left out because entering Results again on every frame would keep its count from
  // ever reaching kResultsFrames.
  if (FinishDialogController::IsEnable && _step != Step::Results && _step != Step::Leaving && _step != Step::Done) {
    Say("the match is over");
    Next(Step::Results);
  }
  GameManager* round = GameManager::Instance();
  const auto state = MatchMakingController::State();
  switch (_step) {
    case Step::SigningIn:
    case Step::Done:
      break;
    case Step::OpeningMenu:
      if (_frames == kMenuSettleFrames && Tap("Menu/BottomNav/MatchMaking")) {
        Say("tapped the match button");
        Next(Step::WaitingForMatch);
      }
      break;
    case Step::WaitingForMatch:
      // This step also serves between pairs, where it waits for sending to finish. _pair is
      // negative only before the first pair, so the start is announced once.
      if (round && state && state->Status() == GameStatus::Started && !round->IsSending()) {
        if (_pair < 0) Say("the match started");
        Next(Step::Drawing);
      } else if (_frames > kWaitingFrames) {
        Say("no match came");
        Next(Step::Done);
        engine().quit();
      }
      break;
    case Step::Drawing: {
      if (!round || !state) break;
      // The round has moved on to another pair, so the attempts start again from its first word.
      if (_pair != round->WordCounter()) {
        _pair = round->WordCounter();
        _attempt = 0;
      }
      if (_frames == 1) {
        const auto& pair = state->words->at(static_cast<std::size_t>(_pair));
        // Attempts alternate between the two words and move to a new drawing after both: 0 is
        // firstWord with drawing 0, 1 is twoWord with drawing 0, 2 is firstWord with drawing 1.
        const int word = _attempt % 2 == 0 ? pair->firstWord : pair->twoWord;
        if (!_hand.Prepare(word, _attempt / 2)) {
          ++_attempt;
          // Re-entering the step sets the count to 0, so the next call sees frame 1 and prepares
          // the other word.
          Next(Step::Drawing);
          break;
        }
      }
      // Feed returns false when the drawing is finished.
      if (input && !_hand.Feed(*input)) Next(Step::Judging);
      break;
    }
    case Step::Judging:
      if (!round) break;
      // A changed counter is the sign that the pair was completed; _pair still holds the old
      // number for the report.
      if (round->WordCounter() != _pair) {
        Say("pair " + std::to_string(_pair) + " done");
        Next(Step::WaitingForMatch);
      } else if (!round->IsSending() && _frames > kJudgingFrames) {
        // Not taken for either word: a clean board and another drawing.
        Tap("GameCanvas/Buttons/Clear");
        ++_attempt;
        Next(Step::Drawing);
      }
      break;
    case Step::Results:
      if (_frames == kResultsFrames) {
        ReportRivals();
        if (auto* results = FinishDialogController::Instance())
          Say("place " + results->OwnRankText() + ", " + std::to_string(results->OwnCoins()) + " coins");
        Tap("FinishCanvas/Dialog/Continue");
        Next(Step::Leaving);
      }
      break;
    case Step::Leaving:
      // Ends when the round is gone, or after 600 frames if it stays.
      if (!round || _frames > 600) {
        Say("done");
        Next(Step::Done);
        engine().quit();
      }
      break;
  }
}

}  // namespace client
