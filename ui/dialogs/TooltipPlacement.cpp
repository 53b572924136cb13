/*
 * Computes the tooltip's place from sizes alone, touching no nodes, so updatePosition can apply
 * the result.
 */
#include "ui/dialogs/TooltipPlacement.h"

namespace Kavlo::Controllers {

TooltipPlacement TooltipPlacement::Compute(engine::Vec2 target, engine::Vec2 bubbleSize, float targetHeight,
                                           engine::Vec2 canvas, bool topPosition) {
  const float w = bubbleSize.x, h = bubbleSize.y;
  float x = target.x;
  // On a canvas 1000 wide, a bubble of 300 at x 400 would need 600 of the 500 available, so it
  // moves to 300.
  if (target.x + w / 2 + EdgeMargin > canvas.x / 2) x = canvas.x / 2 - w / 2 - EdgeMargin;
  if (target.x - w / 2 - EdgeMargin < -canvas.x / 2) x = w / 2 - canvas.x / 2 + EdgeMargin;

  float y = target.y + h / 2 + targetHeight / 2 + GapAbove;
  const bool below = !topPosition || y + h / 2 + TopMargin > canvas.y / 2;
  if (below) y = target.y - h / 2 - targetHeight / 2;
  return {{x, y}, {target.x, y}, below};
}

}  // namespace Kavlo::Controllers
