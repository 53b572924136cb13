#pragma once
// Where the spotlight overlay puts its pointing hand, text panel and extra arrow around the
// target. Canvas coordinates: y up, from the canvas centre; the target's position is its pivot.
#include "engine/core/math.h"

namespace Kavlo::Controllers {

struct SpotlightPlacement {
  static constexpr float HandOffsetX = 30;
  static constexpr float HandGap = 15;
  static constexpr float PanelBelowHand = 150;
  static constexpr float PanelGapAbove = 50;
  static constexpr float ArrowBelowHand = 30;

  engine::Vec2 hand;
  float panelY = 0;
  float arrowY = 0;

  // The hand just under the target; the panel under the hand, or above the target when it
  // would reach the bottom of the canvas.
  static SpotlightPlacement Compute(engine::Vec2 target, float targetHeight, float pivotY, float panelHeight,
                                    float canvasHeight) {
    SpotlightPlacement p;
    p.hand = {target.x + HandOffsetX, target.y - (targetHeight * pivotY + HandGap)};
    p.panelY = p.hand.y - PanelBelowHand;
    if (p.panelY - panelHeight <= -canvasHeight / 2)
      p.panelY = panelHeight + target.y + targetHeight * (1 - pivotY) + PanelGapAbove;
    p.arrowY = p.hand.y - ArrowBelowHand;
    return p;
  }
};

}  // namespace Kavlo::Controllers
