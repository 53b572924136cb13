#pragma once
// The drawing canvas: turns the finger (or, off mobile, the mouse) into strokes on the player's
// board and raises OnNewLine, OnNewPoint, OnLineFinished and OnClean for the rest of the game.
// Also runs the fill and stamp tools, the pages and their undo/redo history, the cursor, and
// tool, colour and width selection.
//
// Stroke points are in canvas units: x from the canvas centre, y from the drawing board's
// position (the canvas centre moved up by DrawingBoardPosition), z = 0.

#include <memory>
#include <random>
#include <vector>

#include "base/signal.h"
#include "drawing/Line.h"
#include "drawing/Vector3.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/ui/services.h"

namespace engine::ui {
class Image;
}

namespace drawing {

class DrawingContents;
class History;
class ShapePart;
class ThicknessSize;
class Tool;
class ToolContent;
class UIEvents;

class DrawingManager : public engine::Component {
public:
    int linesCount = 0;
    engine::Node* cursor = nullptr;
    std::shared_ptr<const engine::Prefab> lineTemplate;
    std::shared_ptr<const engine::Prefab> stampTemplate;
    engine::Weak<Line> currentLine;
    engine::Node* drawingCanvas = nullptr;
    engine::Node* drawingArea = nullptr;
    engine::Node* toolContentsParent = nullptr;
    static bool interactable;
    static bool pointerInDrawArea;
    static bool clickDownOnDrawArea;
    static Vector3 _drawingCanvasSize;
    static float DrawingBoardPosition;
    static Vector3 DrawingBoardSize;
    static engine::Vec2 DrawingCanvasResolution;
    engine::Vec2 cursorDefaultSize{1, 1};
    engine::Vec2 cursorClickSize{1, 1};
    std::shared_ptr<const engine::ui::Sprite> arrowSprite;
    std::shared_ptr<const engine::ui::Sprite> currentCursorSprite;
    Tool* currentTool = nullptr;
    std::vector<Tool*> tools;
    base::Signal<> OnNewLine;
    base::Signal<Vector3, bool> OnNewPoint;
    base::Signal<> OnClean;
    base::Signal<> OnLineFinished;
    ToolContent* currentToolContent = nullptr;
    ToolContent* defaultToolContent = nullptr;
    ThicknessSize* currentThickness = nullptr;
    std::vector<engine::ui::Image*> thicknessSizeImages;
    static UIEvents* uiEvents;
    bool isHistoryEnabled = false;
    // Touch rules (one finger draws; a second drops the stroke) instead of mouse rules.
    static bool isMobile;

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    void CleanBoard();
    void CleanShapes();
    void SelectToolContent(ToolContent* content);
    void SelectTool(Tool* tool);
    void SetCursorSprite(std::shared_ptr<const engine::ui::Sprite> sprite);
    void ShowCursor();
    void HideCursor();
    void SetCursorClickSize();
    void SetCursorDefaultSize();
    void ChangeThicknessSizeColor();
    void InstantiateToolsContents();
    void LoadCurrentToolContents();
    void LoadCurrentShape();
    void NextShape();
    void PreviousShape();
    void SetShapeOrder();
    void SetShapeOrderColor();
    void HideToolContents(Tool* tool);
    void ShowToolContents(Tool* tool);

    // The current page's container and history (none when the page has none).
    DrawingContents* CurrentContents() const;
    History* CurrentHistory() const;
    // The pointer's canvas position (without the board offset).
    Vector3 PointerCanvasPosition() const;

    static void reflect(engine::Reflection<DrawingManager>& r);

private:
    struct PointerPhase {
        bool press, release;
    };
    // Mouse: the primary button this frame; touch: the one finger's first or ended phase.
    PointerPhase PressAndRelease() const;
    // Raises the page's sorting counter above its parts and records the piece in the history.
    void PlaceOnTop(DrawingContents& contents, engine::Node& piece);
    void RecordGeometry();
    void BuildPageContainers();
    void LineFeature();
    void PressLine();
    void AddCurrentPoint();
    void ReleaseLine();
    void StampFeature();
    void FillFeature();
    void ShowPage(int index, bool shown);
    ShapePart* PartAt(const Vector3& boardPoint) const;
    engine::Routine RaiseCleanAtEndOfFrame();

    std::mt19937 _random{std::random_device{}()};
};

}  // namespace drawing
