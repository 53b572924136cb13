#pragma once
// What the round controller asks of a tutorial that runs its round offline (the "tutorial"
// scene): to begin once the round has wired the canvas and the predictor, and to move on when
// the round recognised one of the tutorial's words. The tutorial lives above match/, so the
// round knows it only through this.

namespace Project::Game::Scripts {

class RoundTutorial {
 public:
  virtual ~RoundTutorial() = default;
  virtual void Init() = 0;
  virtual void ShowNextWords() = 0;
};

}  // namespace Project::Game::Scripts
