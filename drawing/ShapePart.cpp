/*
 * Fades a part's picture towards a target colour, a bit each frame, and can put back the colour
 * and sorting order it started with.
 */
#include "drawing/ShapePart.h"

#include <algorithm>

namespace drawing {

void ShapePart::awake() {
    if (!spriteRenderer) spriteRenderer = get_component<engine::ui::Image>();
    if (spriteRenderer) _initialColor = spriteRenderer->color;
    sortingOrder = initialSortingOrder;
}

void ShapePart::update() {
    if (!spriteRenderer) return;
    // With a speed of 10, a 0.016 s frame closes 16% of the remaining gap. A 0.25 s frame would
    // give 2.5, so the clamp makes it land on the target instead of overshooting.
    float t = std::clamp(colorLerpSpeed * delta_time(), 0.0f, 1.0f);
    spriteRenderer->color = engine::Color::lerp_unclamped(spriteRenderer->color, targetColor, t);
}

void ShapePart::ApplyInitialSortingOrder() { sortingOrder = initialSortingOrder; }

void ShapePart::ApplyInitialColor() {
    // Both are set, or update() would pull the picture back to the old target.
    targetColor = _initialColor;
    if (spriteRenderer) spriteRenderer->color = _initialColor;
}

void ShapePart::SetColor(engine::Color color) { targetColor = color; }

void ShapePart::reflect(engine::Reflection<ShapePart>& r) {
    r.field("initialSortingOrder", &ShapePart::initialSortingOrder)
        .field("spriteRenderer", &ShapePart::spriteRenderer)
        .field("colorLerpSpeed", &ShapePart::colorLerpSpeed)
        .field("targetColor", &ShapePart::targetColor);
}

}  // namespace drawing
