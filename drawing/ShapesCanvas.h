/*
 * Gives other code one static way to reach the page container and the page-number text, valid
 * between awake and on_destroy.
 */
#pragma once
// The holder of the pages and the page-number text ("2/5").

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/text.h"

namespace drawing {

class ShapesCanvas : public engine::Component {
public:
    inline static ShapesCanvas* instance = nullptr;
    engine::Node* shapesContainer = nullptr;
    engine::ui::Text* shapeOrder = nullptr;

    void awake() override { instance = this; }
    void on_destroy() override {
        // If another canvas has woken since and taken over the pointer, destroying this one must
        // not clear it.
        if (instance == this) instance = nullptr;
    }
    static void reflect(engine::Reflection<ShapesCanvas>& r) {
        r.field("shapesContainer", &ShapesCanvas::shapesContainer).field("shapeOrder", &ShapesCanvas::shapeOrder);
    }
};

}  // namespace drawing
