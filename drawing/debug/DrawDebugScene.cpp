/*
 * Registers the engine's UI components, the drawing components and the debug controller, so that a
 * prefab can name them.
 */
#include "drawing/debug/DrawDebugScene.h"

#include "drawing/Registration.h"
#include "drawing/debug/DrawDebugController.h"
#include "engine/ui/ui_components.h"

namespace drawing {

void RegisterDrawDebugComponents() {
    engine::ui::register_ui_components();
    RegisterComponents();
    engine::register_component<DrawDebugController>("DrawDebugController");
}

}  // namespace drawing
