/*
 * Turns pointer events and button taps into calls on the drawing manager. The pointer components
 * find a UIEvents object and call its handlers. These either set the manager's static flags
 * directly or look up the manager and forward the request, doing nothing when there is none.
 */
#include "drawing/UIEvents.h"

#include "drawing/DrawingManager.h"
#include "drawing/History.h"
#include "drawing/ThicknessSize.h"
#include "drawing/Tool.h"
#include "drawing/ToolContent.h"
#include "engine/core/scene.h"

namespace drawing {

DrawingManager* UIEvents::Manager() {
    // The result is kept, so the scene is searched once; a failed search is repeated on the next
    // call.
    if (!drawingManager) drawingManager = engine::find_component_in_scene<DrawingManager>(node().scene(), true);
    return drawingManager;
}

void UIEvents::EnableGameManager() { DrawingManager::interactable = true; }
void UIEvents::DisableGameManager() {
    // A press that began in the area keeps drawing enabled, so dragging out of the area doesn't
    // cut it off.
    if (!DrawingManager::clickDownOnDrawArea) DrawingManager::interactable = false;
}
void UIEvents::OnDrawAreaClickDown() { DrawingManager::clickDownOnDrawArea = true; }
void UIEvents::OnDrawAreaClickUp() { DrawingManager::clickDownOnDrawArea = false; }
void UIEvents::OnPointerEnterDrawArea() { DrawingManager::pointerInDrawArea = true; }
void UIEvents::OnPointerExitDrawArea() { DrawingManager::pointerInDrawArea = false; }
void UIEvents::ChangeCursorToArrow() {
    if (auto* m = Manager()) m->HideCursor();
}
void UIEvents::ChangeCursorToCurrentSprite() {
    if (auto* m = Manager()) m->ShowCursor();
}
void UIEvents::ToolClickEvent(Tool* tool) {
    if (auto* m = Manager()) m->SelectTool(tool);
}
void UIEvents::ToolContentClickEvent(ToolContent* content) {
    if (auto* m = Manager()) m->SelectToolContent(content);
}
void UIEvents::ThicknessSizeEvent(ThicknessSize* thickness) {
    if (auto* m = Manager()) {
        // Set before the call, so the new choice is already in place when the colours change.
        m->currentThickness = thickness;
        m->ChangeThicknessSizeColor();
    }
}
void UIEvents::NextButtonClickEvent() {
    if (auto* m = Manager()) m->NextShape();
}
void UIEvents::PreviousButtonClickEvent() {
    if (auto* m = Manager()) m->PreviousShape();
}
void UIEvents::UndoClickEvent() {
    if (auto* m = Manager())
        if (History* history = m->CurrentHistory()) history->Undo();
}
void UIEvents::RedoClickEvent() {
    if (auto* m = Manager())
        if (History* history = m->CurrentHistory()) history->Redo();
}

UIEvents* DrawAreaPointerEvents::Events() {
    // A link set in the prefab wins; otherwise the manager's shared one is taken and kept.
    if (!uiEvents) uiEvents = DrawingManager::uiEvents;
    return uiEvents;
}

void DrawAreaPointerEvents::on_pointer_down(engine::ui::PointerEvent&) {
    if (auto* events = Events()) {
        events->OnDrawAreaClickDown();
        // Enabled here too, so a press works even if no enter event came first.
        events->EnableGameManager();
    }
}
void DrawAreaPointerEvents::on_pointer_up(engine::ui::PointerEvent&) {
    if (auto* events = Events()) events->OnDrawAreaClickUp();
}
void DrawAreaPointerEvents::on_pointer_enter(engine::ui::PointerEvent&) {
    if (auto* events = Events()) {
        events->OnPointerEnterDrawArea();
        events->EnableGameManager();
        events->ChangeCursorToCurrentSprite();
    }
}
void DrawAreaPointerEvents::on_pointer_exit(engine::ui::PointerEvent&) {
    if (auto* events = Events()) {
        events->OnPointerExitDrawArea();
        // Relies on the press flag, which only the down and up handlers change.
        events->DisableGameManager();
        events->ChangeCursorToArrow();
    }
}

void ToolContentButton::on_pointer_click(engine::ui::PointerEvent&) {
    // The content is looked up on the button's own node, so the two components belong together.
    if (DrawingManager::uiEvents) DrawingManager::uiEvents->ToolContentClickEvent(get_component<ToolContent>());
}

void ToolButton::on_pointer_click(engine::ui::PointerEvent&) {
    if (DrawingManager::uiEvents) DrawingManager::uiEvents->ToolClickEvent(get_component<Tool>());
}

}  // namespace drawing
