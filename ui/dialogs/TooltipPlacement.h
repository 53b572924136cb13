#pragma once
#include "engine/core/math.h"

namespace Kavlo::Controllers {

// Where a tooltip's bubble and arrow go, in the reference canvas's space (y up, origin at its
// centre): above the target, kept off the side edges, below it when there is no room above.
struct TooltipPlacement {
  static constexpr float EdgeMargin = 50;    // kept free between the bubble and a side edge
  static constexpr float GapAbove = 40;      // between the target and a bubble above it
  static constexpr float TopMargin = 150;    // room a bubble needs above itself
  static constexpr float ArrowFlipLift = 19; // the arrow's own height past the bubble's edge

  engine::Vec2 bubble;
  engine::Vec2 arrowHolder;
  bool below = false;

  // `target` is the target's centre, `targetHeight` its height, `canvas` the canvas size.
  static TooltipPlacement Compute(engine::Vec2 target, engine::Vec2 bubbleSize, float targetHeight,
                                  engine::Vec2 canvas, bool topPosition);
};

}  // namespace Kavlo::Controllers
