#pragma once
// A headless player for demos and for end-to-end runs of the client: it signs in, opens the
// menu, taps the match button and plays the match with the synthetic finger (people's drawings
// of the offered words, at a hand's pace, through the input layer), tapping clear when a
// drawing is not recognised, then continues from the results. It reports what it did and what
// it saw of its rivals, one line each, and quits when the match is over.

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/render/geometry.h"
#include "tools/finger/SyntheticFinger.h"

namespace client {

class MatchDemo : public engine::Component {
 public:
  std::function<void(const std::string&)> report;
  // False when the match-making page is already joining a match (after the tutorial): the demo
  // then neither signs in nor opens the menu, it plays the match that comes.
  bool signIn = true;

  void start() override;
  // One frame of play: call it after the frame's input was reset and before the frame runs,
  // so that what it feeds the input layer is this frame's finger.
  void Play();

 private:
  enum class Step { SigningIn, OpeningMenu, WaitingForMatch, Drawing, Judging, Results, Leaving, Done };

  // A tap at the centre of the node at `path`, over two frames; false when it is not on screen.
  bool Tap(const std::string& path);
  void Say(const std::string& line);
  void Next(Step step);
  void ReportRivals();

  Step _step = Step::SigningIn;
  int _frames = 0;  // frames in the current step
  int _attempt = 0;
  int _pair = -1;
  engine::Vec2 _releaseAt{-1, -1};
  finger::SyntheticFinger _hand;

};

}  // namespace client
