/*
 * Registers the component types of the drawing code with the engine in one call, each under a name
 * spelled exactly like its class. Those strings are the link between prefab data and C++: the data
 * names a component, and the registration ties that name to a type. The calls don't depend on each
 * other here, and the list runs alphabetically.
 */
#include "drawing/Registration.h"

#include "drawing/Area.h"
#include "drawing/DrawingContents.h"
#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "drawing/History.h"
#include "drawing/InputGeneratorForAI.h"
#include "drawing/Line.h"
#include "drawing/ShapePart.h"
#include "drawing/ShapesCanvas.h"
#include "drawing/ShapesManager.h"
#include "drawing/ThicknessSize.h"
#include "drawing/Tool.h"
#include "drawing/ToolContent.h"
#include "drawing/UIEvents.h"
#include "drawing/UILineRenderer.h"
#include "engine/core/component_type.h"
#include "engine/core/reflection.h"

namespace drawing {

// A new component needs its own line here as well as its header above. DrawAreaPointerEvents,
// ToolButton and ToolContentButton have no header of their own: they come with UIEvents.h.
void RegisterComponents() {
    engine::register_component<Area>("Area");
    engine::register_component<DrawAreaPointerEvents>("DrawAreaPointerEvents");
    engine::register_component<DrawingContents>("DrawingContents");
    engine::register_component<DrawingManager>("DrawingManager");
    engine::register_component<DrawingPredictor>("DrawingPredictor");
    engine::register_component<History>("History");
    engine::register_component<InputGeneratorForAI>("InputGeneratorForAI");
    engine::register_component<Line>("Line");
    engine::register_component<ShapePart>("ShapePart");
    engine::register_component<ShapesCanvas>("ShapesCanvas");
    engine::register_component<ShapesManager>("ShapesManager");
    engine::register_component<ThicknessSize>("ThicknessSize");
    engine::register_component<Tool>("Tool");
    engine::register_component<ToolButton>("ToolButton");
    engine::register_component<ToolContent>("ToolContent");
    engine::register_component<ToolContentButton>("ToolContentButton");
    engine::register_component<UIEvents>("UIEvents");
    engine::register_component<UILineRenderer>("UILineRenderer");
}

}  // namespace drawing
