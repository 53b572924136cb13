#pragma once
// The handlers the scene binds to the drawing area's pointer events and to the tool buttons.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/events.h"

namespace drawing {

class DrawingManager;
class Tool;
class ToolContent;
class ThicknessSize;

class UIEvents : public engine::Component {
public:
    DrawingManager* drawingManager = nullptr;  // found in the scene when not set

    void EnableGameManager();
    void DisableGameManager();
    void OnDrawAreaClickDown();
    void OnDrawAreaClickUp();
    void OnPointerEnterDrawArea();
    void OnPointerExitDrawArea();
    void ChangeCursorToArrow();
    void ChangeCursorToCurrentSprite();
    void ToolClickEvent(Tool* tool);
    void ToolContentClickEvent(ToolContent* content);
    void ThicknessSizeEvent(ThicknessSize* thickness);
    void NextButtonClickEvent();
    void PreviousButtonClickEvent();
    void UndoClickEvent();
    void RedoClickEvent();

private:
    DrawingManager* Manager();
};

// Binds the drawing area's pointer events to UIEvents: entering or pressing the area enables
// drawing and shows the canvas cursor; leaving it disables drawing (unless a press is on) and
// brings the arrow back.
class DrawAreaPointerEvents : public engine::Component,
                              public engine::ui::PointerDownHandler,
                              public engine::ui::PointerUpHandler,
                              public engine::ui::PointerEnterHandler,
                              public engine::ui::PointerExitHandler {
public:
    UIEvents* uiEvents = nullptr;
    static void reflect(engine::Reflection<DrawAreaPointerEvents>& r) { r.field("uiEvents", &DrawAreaPointerEvents::uiEvents); }
    void on_pointer_down(engine::ui::PointerEvent& e) override;
    void on_pointer_up(engine::ui::PointerEvent& e) override;
    void on_pointer_enter(engine::ui::PointerEvent& e) override;
    void on_pointer_exit(engine::ui::PointerEvent& e) override;

private:
    UIEvents* Events();
};

// A tool-content copy's button: a tap selects its content.
class ToolContentButton : public engine::Component, public engine::ui::PointerClickHandler {
public:
    void on_pointer_click(engine::ui::PointerEvent& e) override;
};

// A tool's own button: a tap makes it the current tool.
class ToolButton : public engine::Component, public engine::ui::PointerClickHandler {
public:
    void on_pointer_click(engine::ui::PointerEvent& e) override;
};

}  // namespace drawing
