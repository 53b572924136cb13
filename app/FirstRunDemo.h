#pragma once
// A headless first run for demonstrations: the client starts at its splash scene and this
// player watches it go through the welcome screen and the guest sign-up, then plays the first
// match with the synthetic finger (MatchDemo) once the menu is up. It reports each step, one
// line each, and the run ends with the match.

#include <functional>
#include <string>

#include "app/MatchDemo.h"
#include "engine/core/component.h"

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
  int _framesInScene = 0;
  engine::Weak<MatchDemo> _match;
};

}  // namespace client
