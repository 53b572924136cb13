#pragma once
// Plays the drawing tutorial with the synthetic finger, for headless demonstrations and tests:
// for each offered pair it draws a person's drawing of one of the two words, waits for the
// recogniser, taps clear and draws another person's drawing when neither word was taken, and
// taps the final dialog's button once the tutorial offers the first competition. It says what
// happened, one line each ("drawing 1 recognised: خانه").

#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "tools/finger/SyntheticFinger.h"

namespace Project::Tutorial {
class TutorialController;
}

namespace finger {

class TutorialHand {
 public:
  // Drawings of one pair tried before the hand gives up on the tutorial.
  static constexpr int kAttemptsPerPair = 8;

  explicit TutorialHand(SyntheticFinger::Options options = {});

  std::function<void(const std::string&)> report;

  // One frame of play: call it after the frame's input was reset and before the frame runs, so
  // that what it feeds the input layer is this frame's finger. False once it is done (the first
  // competition was asked for, or no drawing could be made).
  bool Play(engine::input::Input& input);
  bool Done() const { return _step == Step::Done && _releaseAt.x < 0; }
  int Recognised() const { return _recognised; }
  // Why the hand stopped early; empty when it played the tutorial through.
  const std::string& Problem() const { return _problem; }

 private:
  enum class Step { WaitingForWords, Drawing, Judging, Clearing, Finishing, Done };

  static Project::Tutorial::TutorialController* Tutorial();
  // Presses at the centre of the node (released on the next frame); false when it is not on screen.
  bool Press(engine::input::Input& input, const std::string& path);
  bool PressDialogButton(engine::input::Input& input);
  void Next(Step step);
  void Say(const std::string& line);
  void Stop(const std::string& problem);

  SyntheticFinger _hand;
  Step _step = Step::WaitingForWords;
  int _frames = 0;
  int _attempt = 0;
  int _drawings = 0;  // recognised so far
  int _judged = 0;    // of those, the ones the hand has moved on from
  int _recognised = 0;
  engine::Vec2 _releaseAt{-1, -1};
  std::string _problem;
};

}  // namespace finger
