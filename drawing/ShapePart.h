#pragma once
// A colourable part of a page: its picture eases towards the target colour.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"

namespace drawing {

class ShapePart : public engine::Component {
public:
    int initialSortingOrder = 0;
    engine::ui::Image* spriteRenderer = nullptr;
    float colorLerpSpeed = 10;
    engine::Color targetColor = engine::Color::white();
    int sortingOrder = 0;  // the picture's current drawing order among the page's pieces

    void awake() override;
    void update() override;
    void ApplyInitialSortingOrder();
    void ApplyInitialColor();
    void SetColor(engine::Color color);

    static void reflect(engine::Reflection<ShapePart>& r);

private:
    engine::Color _initialColor = engine::Color::white();
};

}  // namespace drawing
