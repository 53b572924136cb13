#pragma once
// The pages that can be drawn on, and which one is shown.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace drawing {

struct Shape {
    bool showContents = true;
    engine::Node* gameTemplate = nullptr;  // the page's node; its child "Parts" holds the parts
};

class ShapesManager : public engine::Component {
public:
    static ShapesManager* instance;

    std::vector<Shape> shapes;
    int lastSelectedShape = 0;

    void awake() override;
    void on_destroy() override;

    static void reflect(engine::Reflection<ShapesManager>& r);

private:
    std::vector<engine::Node*> _pageNodes;  // what a prefab lists; each becomes a shape
};

}  // namespace drawing
