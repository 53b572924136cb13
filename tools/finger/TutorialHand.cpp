/*
 * Plays the drawing tutorial as a state machine that Play moves on by one frame per call. The
 * usual round waits for a pair of words, draws one of them through SyntheticFinger and judges
 * whether the tutorial's drawing count went up; if not, it taps clear and tries again. Once the
 * dialog appears, the hand taps its button and is done. Taps take two frames: a press stores its
 * position in _releaseAt, and the next Play lets go there before doing anything else.
 */
#include "tools/finger/TutorialHand.h"

#include <functional>

#include "drawing/DrawingPredictor.h"
#include "drawing/tutorial/TutorialController.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "ui/navigation/NavigationManager.h"

namespace finger {

namespace {

using Project::Tutorial::TutorialController;

// The new pair pops in for a few frames before a hand would start.
constexpr int kSettleFrames = 20;
// After the finger lifts, at least this long before a drawing counts as not taken.
constexpr int kJudgingFrames = 30;
// The dialog pops in; a person reads it first.
constexpr int kReadingFrames = 70;
constexpr const char* kClearButton = "TutorialCanvas/Buttons/Clear";

// The node must have a RectTransform; both press methods check that before they call this.
engine::Vec2 CentreOf(const engine::Node& node) {
  const auto* rect = node.get_component<engine::ui::RectTransform>();
  const auto& box = rect->screen_rect();
  return {box.x + box.w / 2, box.y + box.h / 2};
}

// Falls back to the index as text when there is no predictor or the index lies outside its class
// list, so messages can be built in any state.
std::string WordName(TutorialController& tutorial, int which) {
  const int index = tutorial.OfferedWord(which);
  const auto& names =
      tutorial.drawingPredictor ? tutorial.drawingPredictor->PersianClasses() : std::vector<std::string>{};
  return index >= 0 && static_cast<std::size_t>(index) < names.size() ? names[static_cast<std::size_t>(index)]
                                                                      : std::to_string(index);
}

}  // namespace

TutorialHand::TutorialHand(SyntheticFinger::Options options) : _hand(std::move(options)) {}

// Looked up anew on each frame rather than kept, since the controller comes and goes with its
// scene. Null without a running engine or a tutorial.
TutorialController* TutorialHand::Tutorial() {
  engine::Engine* running = engine::Engine::current();
  return running ? running->scene_manager().find_component<TutorialController>() : nullptr;
}

// Steps are changed through here so that _frames counts from the start of the current step; the
// waits in Play rely on that.
void TutorialHand::Next(Step step) {
  _step = step;
  _frames = 0;
}

void TutorialHand::Say(const std::string& line) {
  if (report) report(line);
}

// Ends the play early. The stored problem is what tells this ending from a tutorial played
// through, as both finish in Step::Done.
void TutorialHand::Stop(const std::string& problem) {
  _problem = problem;
  Say("tutorial: " + problem);
  Next(Step::Done);
}

// Takes the first loaded scene in which the node is active and has a rectangle; a hidden match in
// one scene does not end the search.
bool TutorialHand::Press(engine::input::Input& input, const std::string& path) {
  engine::Engine* running = engine::Engine::current();
  if (!running) return false;
  for (engine::Scene* scene : running->scene_manager().loaded_scenes()) {
    engine::Node* node = scene->find(path);
    if (!node || !node->active_in_hierarchy() || !node->get_component<engine::ui::RectTransform>()) continue;
    _releaseAt = CentreOf(*node);
    input.mouse_button(true, _releaseAt);
    return true;
  }
  return false;
}

// Searches the dialogs depth first for an active button whose first child is a text with exactly
// the tutorial's button label.
bool TutorialHand::PressDialogButton(engine::input::Input& input) {
  engine::Node* dialogs = UiNavigationManager::NavigationManager::DialogsContainer();
  if (!dialogs) return false;
  engine::Node* found = nullptr;
  std::function<void(engine::Node&)> look = [&](engine::Node& node) {
    // Skips hidden branches whole, and ends the remaining calls quickly once a button is found.
    if (found || !node.active_in_hierarchy()) return;
    if (node.get_component<engine::ui::Button>() && node.child_count() > 0)
      if (auto* label = node.child(0).get_component<engine::ui::Text>();
          label && label->text() == TutorialController::kDialogButton) {
        found = &node;
        return;
      }
    for (engine::Node* child : node.children()) look(*child);
  };
  look(*dialogs);
  if (!found || !found->get_component<engine::ui::RectTransform>()) return false;
  _releaseAt = CentreOf(*found);
  input.mouse_button(true, _releaseAt);
  return true;
}

bool TutorialHand::Play(engine::input::Input& input) {
  // A press is always let go, even the last one.
  if (_releaseAt.x >= 0) {
    // A negative x means that no press is pending. This comes before the Done check because the
    // final tap changes the step to Done while the button is still held; Done() waits for the
    // release too.
    input.mouse_button(false, _releaseAt);
    _releaseAt = {-1, -1};
    return true;
  }
  if (_step == Step::Done) return false;
  ++_frames;
  TutorialController* tutorial = Tutorial();
  if (!tutorial) return true;  // the scene is still loading (or already gone)
  // Told at once: a drawing is often taken before its last stroke.
  if (tutorial->NumberOfDrawings() > _drawings) {
    _drawings = tutorial->NumberOfDrawings();
    ++_recognised;
    Say("tutorial drawing " + std::to_string(_drawings) +
        " recognised: " + (tutorial->guessText ? tutorial->guessText->text() : std::string()));
  }
  // Drawing is left out so the finger finishes its stroke and lifts first; the dialog is then
  // picked up from Judging. Finishing is left out because entering it again each frame would reset
  // _frames and the reading time would never pass.
  if (tutorial->DialogShown() && _step != Step::Finishing && _step != Step::Drawing) Next(Step::Finishing);
  switch (_step) {
    case Step::WaitingForWords: {
      const bool shown = tutorial->word1Object && tutorial->word1Object->active_in_hierarchy();
      const bool ready = tutorial->drawingPredictor && tutorial->drawingPredictor->isInitialised();
      if (!shown || !ready || tutorial->ShowingNextWords() || _frames < kSettleFrames) break;
      // Attempts 0 to 7 are drawn; the ninth round gives up on the pair.
      if (_attempt >= kAttemptsPerPair) {
        Stop("no drawing of " + WordName(*tutorial, 0) + " or " + WordName(*tutorial, 1) + " was recognised");
        break;
      }
      // Alternates the words and moves to another drawing after each round: attempts 0, 1, 2, 3
      // give word 0 variant 0, word 1 variant 0, word 0 variant 1, word 1 variant 1.
      const int which = _attempt % 2;
      if (!_hand.Prepare(tutorial->OfferedWord(which), _attempt / 2)) {
        // A word without a drawing costs an attempt, and the next frame tries the other word. If
        // the doodle folder itself is missing no word can be drawn, so the hand stops at once.
        ++_attempt;
        if (!SyntheticFinger::HasDrawings()) Stop(_hand.Problem());
        break;
      }
      if (_attempt == 0) Say("tutorial: the words " + WordName(*tutorial, 0) + " / " + WordName(*tutorial, 1));
      Say("tutorial: drawing " + WordName(*tutorial, which));
      Next(Step::Drawing);
      break;
    }
    case Step::Drawing:
      if (!_hand.Feed(input)) Next(Step::Judging);
      break;
    case Step::Judging: {
      // Compares counts because recognition may already have come during Drawing, before this step
      // began. A taken drawing brings a new pair, which starts with its full number of attempts.
      if (_drawings > _judged) {
        _judged = _drawings;
        _attempt = 0;
        Next(Step::WaitingForWords);
        break;
      }
      const drawing::DrawingPredictor* predictor = tutorial->drawingPredictor;
      // While the predictor is busy or still waiting for input its answer may yet come, so the
      // drawing is not given up however many frames pass.
      const bool judged = predictor && !predictor->isBusy() && !predictor->waitingInput();
      if (judged && _frames > kJudgingFrames) {
        Say("tutorial: not taken (the game saw " +
            (tutorial->guessText ? tutorial->guessText->text() : std::string("?")) + "), clearing");
        Next(Step::Clearing);
      }
      break;
    }
    case Step::Clearing:
      if (!Press(input, kClearButton)) {
        Stop("the clear button is not on screen");
        break;
      }
      // Counted once the clear button is pressed, so the next round draws the other word. The
      // release goes out on the following frame, before that round starts.
      ++_attempt;
      Next(Step::WaitingForWords);
      break;
    case Step::Finishing:
      if (_frames < kReadingFrames) break;
      // Tried on each frame from the 70th on, since the button may appear late; after 700 frames
      // without it the hand stops with a problem.
      if (PressDialogButton(input)) {
        Say("tutorial: tapped \"" + std::string(TutorialController::kDialogButton) + "\" for the first competition");
        Next(Step::Done);
      } else if (_frames > 10 * kReadingFrames) {
        Stop("the dialog's button is not on screen");
      }
      break;
    case Step::Done:
      break;
  }
  return true;
}

}  // namespace finger
