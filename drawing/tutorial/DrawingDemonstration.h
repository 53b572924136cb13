#pragma once
// The tutorial's "draw here" demonstration: a hand traces a drawing on the board again and
// again while its line grows behind the fingertip. Child 0 of its node is the line, child 1 the
// hand; both stay hidden until Play.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace drawing {
class UILineRenderer;
}

namespace Project::Tutorial {

class DrawingDemonstration : public engine::Component {
 public:
  // The traced drawing, in the node's own canvas units (y up, from its centre).
  std::vector<engine::Vec2> path;
  float drawSeconds = 2.4f;
  // The finished drawing stays this long before the hand starts again.
  float holdSeconds = 0.9f;

  void awake() override;
  void update() override;
  void Play();
  bool IsPlaying() const { return _playing; }

  static void reflect(engine::Reflection<DrawingDemonstration>& r);

 private:
  void Show(float fraction);

  bool _playing = false;
  float _time = 0;
  std::vector<float> _lengths;  // running length of the path at each point
};

}  // namespace Project::Tutorial
