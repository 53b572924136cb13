#pragma once
// One colour or stamp of a drawing tool.

#include <memory>

#include "drawing/Gradient.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/services.h"

namespace drawing {

class ToolContent : public engine::Component {
public:
    Gradient gradientColor;
    std::shared_ptr<const engine::ui::Sprite> sprite;
    bool applyColor = true;

    // The colour of the first colour key: "the content's colour".
    engine::Color color() const { return gradientColor.FirstColor(); }
    void SetSelected(bool selected);
    bool selected() const { return _selected; }

    static void reflect(engine::Reflection<ToolContent>& r);

private:
    bool _selected = false;
};

}  // namespace drawing
