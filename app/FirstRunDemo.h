#pragma once
// A headless first run for demonstrations: the client starts at its splash scene and this
// player watches it go through the welcome screen and the guest sign-up, draws the tutorial
// through with the synthetic finger (TutorialHand), then plays the first match (MatchDemo) on
// the match-making page the tutorial opens. It reports each step, one line each, and the run
// ends with the match.

#include <functional>
#include <string>

#include "app/MatchDemo.h"
#include "engine/core/component.h"
#include "tools/finger/TutorialHand.h"

namespace client {

class FirstRunDemo : public engine::Component {
 public:
  std::function<void(const std::string&)> report;
  // Frames the run may take before it gives up (a minute's worth at 60 a second, per step).
  static constexpr int kStepFrames = 60 * 60;

  // One frame of play, before the frame runs (as MatchDemo::Play).
  void Play();

 private:
  void Say(const std::string& line);
  void Fail(const std::string& why);

  std::string _scene;
  bool _accountReported = false;
  bool _tutorialPlayed = false;
  finger::TutorialHand _tutorialHand;
  int _framesInScene = 0;
  engine::Weak<MatchDemo> _match;
};

}  // namespace client
