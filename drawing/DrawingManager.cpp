/*
 * Turns pointer input into strokes, fills and stamps on the page selected in ShapesManager, and
 * keeps that page's container, sorting counters and undo history in step. awake measures the
 * canvas and builds the page containers; start then collects the tools, swaps their contents for
 * copies and shows the selected page. From then on update measures again, moves the cursor and
 * passes the frame to the current tool's feature. The features get the press and release from
 * PressAndRelease and the target container from CurrentContents, which relies on ShapesManager's
 * shapes and Area's static list sharing one index. This code clears interactable at start and on
 * release but does not set it, so input draws after something else has turned it on.
 */
#include "drawing/DrawingManager.h"

#include <algorithm>

#include "drawing/Area.h"
#include "drawing/DrawingContents.h"
#include "drawing/History.h"
#include "drawing/Selection.h"
#include "drawing/ShapePart.h"
#include "drawing/ShapesCanvas.h"
#include "drawing/ShapesManager.h"
#include "drawing/ThicknessSize.h"
#include "drawing/Tool.h"
#include "drawing/ToolContent.h"
#include "drawing/UIEvents.h"
#include "app/sound/SoundEffectsController.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"

namespace drawing {

bool DrawingManager::interactable = false;
bool DrawingManager::pointerInDrawArea = false;
bool DrawingManager::clickDownOnDrawArea = false;
Vector3 DrawingManager::_drawingCanvasSize;
float DrawingManager::DrawingBoardPosition = 0;
Vector3 DrawingManager::DrawingBoardSize;
engine::Vec2 DrawingManager::DrawingCanvasResolution;
UIEvents* DrawingManager::uiEvents = nullptr;
bool DrawingManager::isMobile = false;

namespace {

engine::ui::RectTransform* RectOf(engine::Node* node) {
    return node ? node->get_component<engine::ui::RectTransform>() : nullptr;
}

// Falls back to size_delta when the measured size is zero in both directions. One positive side is
// enough to keep the measured size, so {300, 0} is returned as it is.
engine::Vec2 SizeOf(const engine::ui::RectTransform& rect) {
    engine::Vec2 size = rect.size();
    return size.x > 0 || size.y > 0 ? size : rect.size_delta;
}

// Null while there is no current screen. update returns early in that case, which is why
// LineFeature and PressAndRelease use the result without a check; a new caller outside update
// needs its own.
engine::input::Input* CurrentInput() {
    auto* screen = engine::ui::Screen::current();
    return screen ? &screen->input() : nullptr;
}

// Takes the children off the board at once (they go for good at the end of the frame), so
// that whoever looks at the board later in the frame no longer sees them.
void RemoveChildren(engine::Node& parent) {
    for (engine::Node* child : parent.children()) {
        child->set_active(false);
        child->set_parent(nullptr, false);
        child->destroy();
    }
}

// Points are stored relative to the board, so a container or stroke with an offset or scale of its
// own would draw them away from the pointer. Both the plain transform and the anchored position
// are reset.
void PlaceAtOrigin(engine::Node& node) {
    node.transform().set_local_position({0, 0});
    node.transform().set_local_scale({1, 1});
    if (auto* rect = RectOf(&node)) rect->set_anchored_position({0, 0});
}

}  // namespace

// --- creation -------------------------------------------------------------------------------

void DrawingManager::RecordGeometry() {
    // Runs in awake and again at the start of update, so a canvas that changes size is picked up
    // on the next frame. Whatever cannot be found keeps its last recorded value.
    if (auto* canvasRect = RectOf(drawingCanvas)) {
        engine::Vec2 size = SizeOf(*canvasRect);
        _drawingCanvasSize = {size.x, size.y, 0};
    }
    if (auto* scaler = drawingCanvas ? drawingCanvas->get_component<engine::ui::CanvasScaler>() : nullptr) {
        DrawingCanvasResolution = scaler->reference_resolution;
    }
    // The board is the parent of drawingArea, not drawingArea itself. Without a RectTransform the
    // board still gives its y position, but DrawingBoardSize is left as it was.
    if (drawingArea && drawingArea->parent()) {
        engine::Node* board = drawingArea->parent();
        auto* boardRect = RectOf(board);
        DrawingBoardPosition = boardRect ? boardRect->anchored_position().y : board->transform().local_position().y;
        if (boardRect) {
            engine::Vec2 size = SizeOf(*boardRect);
            DrawingBoardSize = {size.x, size.y, 0};
        }
    }
}

void DrawingManager::awake() {
    RecordGeometry();
    uiEvents = engine::find_component_in_scene<UIEvents>(node().scene(), true);
    BuildPageContainers();
}

void DrawingManager::BuildPageContainers() {
    // The list is static and can already be filled when this runs; in that case the existing
    // containers are kept and no second set is made.
    if (!Area::shapesDrawingContents.empty() || !ShapesManager::instance || !drawingArea) return;
    // A shape without a gameTemplate still gets a container. Skipping it would shift the later
    // entries, and CurrentContents and ShowPage would then pair a page with another page's
    // strokes.
    for (const Shape& shape : ShapesManager::instance->shapes) {
        std::string name = (shape.gameTemplate ? shape.gameTemplate->name() : std::string("Page")) + " Contents";
        engine::Node& container = drawingArea->create_child(name);
        container.add_component<engine::ui::RectTransform>().stretch();
        auto& contents = container.add_component<DrawingContents>();
        // The History is added at build time, so switching isHistoryEnabled on later leaves
        // existing pages without one. Callers therefore test CurrentHistory for null as well as
        // the flag.
        if (isHistoryEnabled) container.add_component<History>();
        PlaceAtOrigin(container);
        container.set_active(false);
        if (engine::Node* parts = shape.gameTemplate ? shape.gameTemplate->find("Parts") : nullptr) {
            for (engine::Node* child : parts->children()) {
                auto* part = child->get_component<ShapePart>();
                auto* picture = child->get_component<engine::ui::Image>();
                // A child counts as colourable when it has both a ShapePart and an Image. Entries
                // are keyed by node name, so two parts of one page with the same name would share
                // an entry and the later one would win.
                if (!part || !picture) continue;
                contents.shapePartsColors[child->name()] = Gradient::Solid(picture->color);
                contents.shapePartsSortingOrder[child->name()] = part->sortingOrder;
            }
        }
        Area::shapesDrawingContents.push_back(&contents);
    }
}

void DrawingManager::start() {
    tools = {};
    for (std::size_t i = 0; i < node().scene().root_count(); ++i) {
        for (Tool* tool : node().scene().root(i).get_components_in_children<Tool>(true)) tools.push_back(tool);
    }
    if (cursor) {
        cursorDefaultSize = cursor->transform().local_scale();
        // The cursor shrinks while pressed: a default scale of 1.2 becomes 1.
        cursorClickSize = cursorDefaultSize / 1.2f;
    }
    interactable = false;
    clickDownOnDrawArea = false;
    linesCount = 0;
    HideCursor();
    if (currentTool) {
        currentTool->SetSelected(true);
        for (Tool* tool : tools) {
            if (tool->contents.empty() || tool->useAsCursor) continue;
            // selectedContentIndex is static and shared by all tools, so it may not fit this one:
            // index 5 on a tool with three contents is skipped, and the button keeps its own
            // sprite.
            if (Tool::selectedContentIndex < 0 || Tool::selectedContentIndex >= static_cast<int>(tool->contents.size())) continue;
            auto* content = tool->contents[Tool::selectedContentIndex]->get_component<ToolContent>();
            auto* button = tool->get_component<engine::ui::Image>();
            if (content && button && content->sprite) button->sprite = content->sprite;
        }
    }
    // The copies must exist before the contents are loaded. InstantiateToolsContents replaces the
    // pointers in each tool, and LoadCurrentToolContents takes currentToolContent from them; in
    // the other order it would point at an original rather than at the copy on show.
    InstantiateToolsContents();
    LoadCurrentToolContents();
    LoadCurrentShape();
}

// --- every frame ----------------------------------------------------------------------------

Vector3 DrawingManager::PointerCanvasPosition() const {
    engine::input::Input* input = CurrentInput();
    auto* screen = engine::ui::Screen::current();
    if (!input || !screen) return {};
    engine::render::Vec2 pointer{0, 0};
    if (!isMobile) {
        pointer = input->mouse_position();
    } else if (input->touch_count() > 0) {
        pointer = input->touch(0).position;
    } else {
        return {-_drawingCanvasSize.x * 0.5f, -_drawingCanvasSize.y * 0.5f, 0};  // the screen origin
    }
    // Scales screen pixels to canvas units and moves the origin to the centre. On a 500 by 1000
    // screen with a 1000 by 2000 canvas, a pointer at (100, 250) gives x = 100 / 500 * 1000 - 500
    // = -300 and y = 750 / 1000 * 2000 - 1000 = 500.
    const float W = static_cast<float>(screen->width()), H = static_cast<float>(screen->height());
    const float w = _drawingCanvasSize.x, h = _drawingCanvasSize.y;
    // Input rows run downwards; the canvas's y runs upwards.
    return {pointer.x / W * w - w * 0.5f, (H - pointer.y) / H * h - h * 0.5f, 0};
}

void DrawingManager::update() {
    // Has to come before PointerCanvasPosition, which scales by the canvas size recorded here.
    RecordGeometry();
    Vector3 pointer = PointerCanvasPosition();
    if (auto* rect = RectOf(cursor)) rect->set_anchored_position({pointer.x, pointer.y});
    // The cursor has already been moved, so it follows the pointer even while drawing is off. The
    // arrow keys below come after this test and do nothing until interactable is set.
    if (!interactable || !currentTool) return;
    engine::input::Input* input = CurrentInput();
    if (!input) return;
    if (!isMobile) {
        if (input->key_down(engine::input::Key::Right)) NextShape();
        if (input->key_down(engine::input::Key::Left)) PreviousShape();
    }
    bool released = isMobile ? (input->touch_count() > 0 && input->touch(0).phase == engine::input::TouchPhase::Ended)
                             : input->mouse_button_up();
    // The flag is cleared before the switch, but the test above has already passed, so the feature
    // still sees this release and can finish its stroke or restore the cursor. From the next frame
    // on, input is ignored until interactable is set again.
    if (released) interactable = false;
    switch (currentTool->feature) {
        case ToolFeature::Line: LineFeature(); break;
        case ToolFeature::Fill: FillFeature(); break;
        case ToolFeature::Stamp: StampFeature(); break;
        case ToolFeature::Hand: break;
    }
}

void DrawingManager::LineFeature() {
    // ReleaseLine is bypassed here, so OnLineFinished is not raised for a stroke dropped this way.
    // When the count returns to one, the remaining finger does not resume the stroke, since a new
    // one starts from a press.
    if (isMobile && CurrentInput()->touch_count() != 1 && currentLine) {
        // Another finger: the stroke stays as drawn, but it is over and not finished.
        currentLine.reset();
    }
    auto [press, release] = PressAndRelease();
    if (press) PressLine();
    // A press and release in one frame (a quick tap) still leaves its point.
    if (press && release && currentLine) AddCurrentPoint();
    if (release && !press && !currentLine) return;
    // No point is added on a release frame unless the press came in the same frame, so a longer
    // stroke ends at the pointer position of an earlier frame.
    if (release) {
        if (currentLine) ReleaseLine();
        return;
    }
    if (currentLine) AddCurrentPoint();
}

void DrawingManager::PressLine() {
    DrawingContents* contents = CurrentContents();
    if (!contents || !lineTemplate) return;
    SetCursorClickSize();
    engine::Node& stroke = lineTemplate->instantiate(&contents->node());
    // A template without a RectTransform gets one stretched over the container. This comes before
    // PlaceAtOrigin so that its anchored position is reset too.
    if (!RectOf(&stroke)) stroke.add_component<engine::ui::RectTransform>().stretch();
    PlaceAtOrigin(stroke);
    stroke.transform().set_local_rotation(0);
    stroke.set_name("Line");
    Line* line = stroke.get_component<Line>();
    // Checked before the counters and the history are touched, so a template without a Line leaves
    // no trace on the page.
    if (!line) {
        engine::Log::error("lineTemplate has no Line");
        stroke.destroy();
        return;
    }
    currentLine = line;
    ++linesCount;
    PlaceOnTop(*contents, stroke);
    // A repeated texture gets a new material for this stroke, because the texture comes from the
    // content selected now; writing it into the tool's shared drawMaterial would also affect other
    // strokes that use it. Other tools hand over drawMaterial itself.
    if (currentTool->repeatedTexture) {
        auto material = std::make_shared<Material>();
        if (currentToolContent && currentToolContent->sprite) material->mainTexture = currentToolContent->sprite->image;
        line->SetMaterial(material);
        if (line->lineRenderer) line->lineRenderer->numCapVertices = 0;
    } else {
        line->SetMaterial(currentTool->drawMaterial);
    }
    line->createPaintLines = currentTool->createPaintLines;
    // When applyColor is off the stroke keeps the colours it got from the template and material.
    if (currentToolContent && currentToolContent->applyColor) line->SetColor(currentToolContent->gradientColor);
    if (currentThickness) {
        // The same width is used at both ends: a thickness value of 20 with a tool factor of 0.5
        // gives a stroke 10 units wide. Without a current thickness the template's width stays.
        float width = currentThickness->value * currentTool->lineThicknessFactor;
        line->SetWidth(width, width);
    }
    if (line->lineRenderer) line->lineRenderer->textureMode = currentTool->lineTextureMode;
    // Raised last, so listeners find currentLine set and fully styled but still without a point
    // from this press; the first point is added after PressLine returns.
    OnNewLine.emit();
}

void DrawingManager::AddCurrentPoint() {
    Line* line = currentLine.get();
    if (!line) return;
    Vector3 point = PointerCanvasPosition();
    // Moves the point from canvas to board coordinates: with the board at y = 100, a pointer at
    // canvas y = 300 is stored as 200. x needs no shift.
    point.y -= DrawingBoardPosition;
    point.z = 0;
    // Read before AddPoint, because afterwards the new point may already be counted. OnNewPoint is
    // raised from the callback, so whether a position is announced is up to Line.
    const bool isFirstPoint = line->GetPointsCount() == 0;
    line->AddPoint(point, [this, point, isFirstPoint] { OnNewPoint.emit(point, isFirstPoint); });
}

void DrawingManager::ReleaseLine() {
    // Expects currentLine to be set; LineFeature checks that. A stroke without points is removed,
    // one with one or two points becomes a dot or is taken back, and a longer one stays as drawn.
    Line* line = currentLine.get();
    if (line->GetPointsCount() == 0) {
        line->node().destroy();
    } else if (line->GetPointsCount() <= 2) {
        if (currentTool->roundedEdges) {
            Vector3 first = line->points().front();
            // The dot is a very short segment, 0.015 units along each axis, so the renderer has
            // two different positions to draw between.
            if (line->lineRenderer) line->lineRenderer->SetPositions({first, first + Vector3{-0.015f, -0.015f, 0}});
        } else {
            // Takes back what PlaceOnTop did for this stroke. If the counter went from 5 to 6, it
            // returns to 5 and the next piece gets 6 again. The history entry must go too, or undo
            // would have a step for a stroke that no longer exists.
            if (DrawingContents* contents = CurrentContents()) --contents->currentSortingOrder;
            if (isHistoryEnabled) {
                if (History* history = CurrentHistory()) history->RemoveLastElement();
            }
            line->node().destroy();
        }
    }
    line->destroy();  // the stroke stops taking points; a kept stroke stays drawn
    SetCursorDefaultSize();
    // Reset before the signal, so listeners see no stroke in progress. OnLineFinished is also
    // raised when the stroke has just been removed, so a listener cannot assume that a new stroke
    // is on the board.
    currentLine.reset();
    OnLineFinished.emit();
}

DrawingManager::PointerPhase DrawingManager::PressAndRelease() const {
    engine::input::Input* input = CurrentInput();
    if (!isMobile) return {input->mouse_button_down(), input->mouse_button_up()};
    // With no finger or several, neither flag is set, so a multi-finger gesture starts no stroke,
    // fill or stamp.
    if (input->touch_count() != 1) return {false, false};
    const auto& touch = input->touch(0);
    // Both flags can be true in one frame for a quick tap: began_this_frame still reports the
    // press when the phase has already moved on to Ended. A canceled touch counts as a release.
    return {touch.began_this_frame || touch.phase == engine::input::TouchPhase::Began,
            touch.phase == engine::input::TouchPhase::Ended || touch.phase == engine::input::TouchPhase::Canceled};
}

void DrawingManager::PlaceOnTop(DrawingContents& contents, engine::Node& piece) {
    // Strokes and stamps must sort above the last filled part. With the counter at 2 and
    // lastPartSortingOrder at 5, the increment gives 3, which is not above 5, so the counter jumps
    // to 6. The history stores the final number.
    ++contents.currentSortingOrder;
    if (contents.currentSortingOrder <= contents.lastPartSortingOrder) {
        contents.currentSortingOrder = contents.lastPartSortingOrder + 1;
    }
    if (isHistoryEnabled) {
        if (History* history = CurrentHistory()) history->AddToPool({History::EType::Object, &piece, {}, contents.currentSortingOrder});
    }
}

void DrawingManager::StampFeature() {
    auto [press, release] = PressAndRelease();
    if (press) {
        SetCursorClickSize();
        DrawingContents* contents = CurrentContents();
        if (contents && stampTemplate) {
            engine::Node& stamp = stampTemplate->instantiate(&contents->node());
            stamp.set_name("Stamp");
            // Tilts the stamp by a random whole step from -15 to 14, both ends included, so
            // repeated stamps do not all look alike.
            stamp.transform().set_local_rotation(static_cast<float>(std::uniform_int_distribution<int>(-15, 14)(_random)));
            Vector3 at = PointerCanvasPosition();
            at.y -= DrawingBoardPosition;
            stamp.transform().set_local_position({at.x, at.y});
            if (auto* rect = RectOf(&stamp)) rect->set_anchored_position({at.x, at.y});
            PlaceOnTop(*contents, stamp);
            // Without a selected content the stamp is still placed and recorded, but it keeps the
            // template's picture and makes no sound.
            if (auto* picture = stamp.get_component<engine::ui::Image>(); picture && currentToolContent) {
                if (currentTool->audioClip)
                    Project::Common::Scripts::SoundEffectsController::PlayOneShot(currentTool->audioClip, 1, true);
                picture->sprite = currentToolContent->sprite;
                if (currentToolContent->applyColor) picture->color = currentToolContent->color();
            }
        }
    }
    if (release) SetCursorDefaultSize();
}

ShapePart* DrawingManager::PartAt(const Vector3& boardPoint) const {
    ShapesManager* shapes = ShapesManager::instance;
    if (!shapes || shapes->lastSelectedShape < 0 || shapes->lastSelectedShape >= static_cast<int>(shapes->shapes.size())) return nullptr;
    engine::Node* page = shapes->shapes[shapes->lastSelectedShape].gameTemplate;
    engine::Node* parts = page ? page->find("Parts") : nullptr;
    if (!parts) return nullptr;
    auto* screen = engine::ui::Screen::current();
    engine::input::Input* input = CurrentInput();
    if (!screen || !input) return nullptr;
    // The hit test works on the raw screen position, so neither the canvas scaling nor the board
    // offset enters into it.
    engine::render::Vec2 pointer = isMobile && input->touch_count() > 0 ? input->touch(0).position : input->mouse_position();
    ShapePart* best = nullptr;
    for (engine::Node* child : parts->children()) {
        auto* part = child->get_component<ShapePart>();
        auto* rect = RectOf(child);
        if (!part || !part->spriteRenderer || !rect || !child->active_in_hierarchy()) continue;
        if (!rect->contains_screen_point({pointer.x, pointer.y})) continue;
        // The highest sorting order wins, and a tie goes to the later child: with orders 3, 7 and
        // 7 the third part is returned. Hidden parts were skipped above.
        if (!best || part->sortingOrder >= best->sortingOrder) best = part;
    }
    (void)boardPoint;
    return best;
}

void DrawingManager::FillFeature() {
    auto [press, release] = PressAndRelease();
    if (press) {
        SetCursorClickSize();
        DrawingContents* contents = CurrentContents();
        ShapePart* part = PartAt(PointerCanvasPosition());
        if (part && contents && currentToolContent) {
            if (currentTool->audioClip)
                Project::Common::Scripts::SoundEffectsController::PlayOneShot(currentTool->audioClip, 1, false);
            engine::Color colour = currentToolContent->color();
            bool unchanged = false;
            if (isHistoryEnabled) {
                History* history = CurrentHistory();
                const History::Element* last = history ? history->Last() : nullptr;
                // Filling the same part again with the same colour adds no undo step. This applies
                // only while that part is the latest history entry; after another piece the fill
                // is recorded again. The limit is on the squared distance, so colours less than
                // 0.00001 apart count as equal. The sound has already played either way.
                if (last && last->transform.get() == &part->node()) {
                    engine::Color d = part->targetColor - colour;
                    unchanged = d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
                }
            }
            if (!unchanged) {
                // The part receives a target colour; its Image is not written here. The page's
                // record keeps the whole gradient, while the part and the history get the single
                // colour.
                part->targetColor = colour;
                const std::string& name = part->node().name();
                contents->shapePartsColors[name] = currentToolContent->gradientColor;
                // The part goes above everything drawn so far, but the counter itself is not
                // raised. With the counter at 4 the part gets 5 and lastPartSortingOrder becomes
                // 5; the next stroke counts up to 5, finds that not above the part and takes 6.
                part->sortingOrder = contents->currentSortingOrder + 1;
                contents->shapePartsSortingOrder[name] = part->sortingOrder;
                contents->lastPartSortingOrder = part->sortingOrder;
                if (isHistoryEnabled) {
                    if (History* history = CurrentHistory()) history->AddToPool({History::EType::Color, &part->node(), colour, part->sortingOrder});
                }
            }
        }
    }
    if (release) SetCursorDefaultSize();
}

// --- cleaning -------------------------------------------------------------------------------

DrawingContents* DrawingManager::CurrentContents() const {
    ShapesManager* shapes = ShapesManager::instance;
    // Without a ShapesManager the first container is used. An index outside the list gives null,
    // which callers must handle.
    int index = shapes ? shapes->lastSelectedShape : 0;
    if (index < 0 || index >= static_cast<int>(Area::shapesDrawingContents.size())) return nullptr;
    return Area::shapesDrawingContents[index];
}

History* DrawingManager::CurrentHistory() const {
    DrawingContents* contents = CurrentContents();
    return contents ? contents->get_component<History>() : nullptr;
}

void DrawingManager::CleanBoard() {
    DrawingContents* contents = CurrentContents();
    if (!contents) return;
    if (isHistoryEnabled) {
        // The history is emptied before the strokes are removed, since its entries refer to those
        // nodes.
        if (History* history = CurrentHistory()) history->CleanPool();
    }
    RemoveChildren(contents->node());
    ShapesManager* shapes = ShapesManager::instance;
    if (shapes && shapes->lastSelectedShape >= 0 && shapes->lastSelectedShape < static_cast<int>(shapes->shapes.size())) {
        engine::Node* page = shapes->shapes[shapes->lastSelectedShape].gameTemplate;
        if (engine::Node* parts = page ? page->find("Parts") : nullptr) {
            for (engine::Node* child : parts->children()) {
                auto* part = child->get_component<ShapePart>();
                if (auto* picture = child->get_component<engine::ui::Image>()) picture->color = engine::Color::white();
                // White is recorded for each child of the page's parts, while the sorting order is
                // restored only for those with a ShapePart.
                contents->shapePartsColors[child->name()] = Gradient::Solid(engine::Color::white());
                if (part) {
                    part->ApplyInitialSortingOrder();
                    part->ApplyInitialColor();
                    contents->shapePartsSortingOrder[child->name()] = part->initialSortingOrder;
                }
            }
        }
    }
    linesCount = 0;
    contents->currentSortingOrder = 0;
    contents->lastPartSortingOrder = 0;
    // OnClean is held back until the end of the frame, so listeners run after the code that called
    // CleanBoard has finished.
    start_routine(RaiseCleanAtEndOfFrame());
}

engine::Routine DrawingManager::RaiseCleanAtEndOfFrame() {
    co_await engine::end_of_frame();
    OnClean.emit();
}

void DrawingManager::CleanShapes() {
    // Clears strokes, stamps and history on all pages, not just the selected one. Unlike
    // CleanBoard it leaves the parts' colours and sorting orders alone and does not raise OnClean.
    for (DrawingContents* contents : Area::shapesDrawingContents) {
        if (isHistoryEnabled) {
            if (auto* history = contents->get_component<History>()) history->CleanPool();
        }
        RemoveChildren(contents->node());
        contents->currentSortingOrder = 0;
        contents->lastPartSortingOrder = 0;
    }
    linesCount = 0;
}

// --- tools, colours and the cursor ----------------------------------------------------------

void DrawingManager::SetCursorSprite(std::shared_ptr<const engine::ui::Sprite> sprite) {
    if (!cursor) return;
    if (auto* image = cursor->get_component<engine::ui::Image>()) image->sprite = sprite;
    if (cursor->child_count() > 0) {
        if (auto* image = cursor->child(0).get_component<engine::ui::Image>()) image->sprite = sprite;
    }
}

void DrawingManager::ShowCursor() {
    if (cursor) cursor->set_active(true);
}

void DrawingManager::HideCursor() {
    if (cursor) cursor->set_active(false);
}

void DrawingManager::SetCursorClickSize() {
    if (cursor) cursor->transform().set_local_scale(cursorClickSize);
}

void DrawingManager::SetCursorDefaultSize() {
    if (cursor) cursor->transform().set_local_scale(cursorDefaultSize);
}

void DrawingManager::SelectToolContent(ToolContent* content) {
    if (!content) return;
    if (currentToolContent) currentToolContent->SetSelected(false);
    currentToolContent = content;
    // A tool that serves as its own cursor keeps its picture; otherwise the chosen content
    // supplies the cursor sprite.
    if (currentTool && !currentTool->useAsCursor) currentCursorSprite = content->sprite;
    if (currentTool) {
        for (std::size_t i = 0; i < currentTool->contents.size(); ++i) {
            // The content is matched by node name, which works because InstantiateToolsContents
            // gives a copy its original's name. The first match wins; with no match the shared
            // index keeps its old value.
            if (currentTool->contents[i] && currentTool->contents[i]->name() == content->node().name()) {
                Tool::selectedContentIndex = static_cast<int>(i);
                break;
            }
        }
    }
    // Both calls read currentToolContent, so they must come after it is replaced above.
    SetShapeOrderColor();
    ChangeThicknessSizeColor();
    content->SetSelected(true);
}

void DrawingManager::ChangeThicknessSizeColor() {
    if (!currentToolContent) {
        engine::Log::error("currentToolContent is undefined");
        return;
    }
    if (thicknessSizeImages.empty()) return;
    engine::Color colour = currentToolContent->color();
    // Forced opaque so that a translucent drawing colour still leaves the size buttons fully
    // visible.
    colour.a = 1;
    for (engine::ui::Image* image : thicknessSizeImages) {
        if (!image) continue;
        image->color = colour;
        ShowSelected(image->node(), currentThickness && image->get_component<ThicknessSize>() == currentThickness);
    }
}

void DrawingManager::InstantiateToolsContents() {
    if (!toolContentsParent) {
        engine::Log::error("toolContentsParent is undefined");
        return;
    }
    for (engine::Node* child : toolContentsParent->children()) child->destroy();
    for (Tool* tool : tools) {
        // The reference matters: the assignment at the end of the loop stores the copy in the
        // tool's own list, so later selection, hiding and showing act on the copies. Entries
        // without a ToolContent are not copied and stay as they are.
        for (engine::Node*& contentNode : tool->contents) {
            if (!contentNode || !contentNode->get_component<ToolContent>()) continue;
            engine::Node& copy = engine::instantiate(*contentNode, toolContentsParent);
            copy.set_name(contentNode->name());
            copy.transform().set_local_scale({1, 1});
            copy.transform().set_local_rotation(tool->contentRotation);
            if (!copy.get_component<ToolContentButton>()) copy.add_component<ToolContentButton>();
            copy.set_active(false);
            // The current tool's shadow setting is used for all copies at first;
            // LoadCurrentToolContents applies a tool's own setting when it is loaded.
            if (currentTool) ShowShadow(copy, currentTool->enableContentsShadow);
            if (tool == currentTool) copy.set_active(true);
            contentNode = &copy;
        }
    }
}

void DrawingManager::HideToolContents(Tool* tool) {
    if (!tool) return;
    for (engine::Node* content : tool->contents)
        if (content) content->set_active(false);
}

void DrawingManager::ShowToolContents(Tool* tool) {
    if (!tool) return;
    for (engine::Node* content : tool->contents)
        if (content) content->set_active(true);
}

void DrawingManager::LoadCurrentToolContents() {
    if (!currentTool) {
        engine::Log::error("Current tool is undefined");
        return;
    }
    if (!toolContentsParent) return;
    if (auto* grid = toolContentsParent->get_component<engine::ui::GridLayoutGroup>()) {
        grid->cell_size = currentTool->sliderContentsCellSize;
        grid->grid_spacing = currentTool->sliderContentsSpacing;
    }
    for (std::size_t i = 0; i < currentTool->contents.size(); ++i) {
        engine::Node* contentNode = currentTool->contents[i];
        if (!contentNode) continue;
        contentNode->set_active(currentTool->showContents);
        ShowShadow(*contentNode, currentTool->enableContentsShadow);
        auto* content = contentNode->get_component<ToolContent>();
        if (!content) continue;
        bool selected = static_cast<int>(i) == Tool::selectedContentIndex;
        content->SetSelected(selected);
        // If the shared index is beyond this tool's contents, no entry is selected and
        // currentToolContent keeps its previous value.
        if (selected) {
            currentToolContent = content;
            if (!currentTool->useAsCursor) currentCursorSprite = content->sprite;
        }
    }
    ChangeThicknessSizeColor();
}

void DrawingManager::SelectTool(Tool* tool) {
    if (!tool) return;
    // Set before LoadCurrentToolContents, so a content at the selected index of the tool's list
    // takes over from the tool's own ToolContent.
    if (tool->useAsToolContent) {
        if (auto* own = tool->get_component<ToolContent>()) currentToolContent = own;
    }
    if (tool->useAsCursor) {
        if (auto* image = tool->get_component<engine::ui::Image>()) SetCursorSprite(image->sprite);
    }
    // The old tool is deselected and its contents hidden while currentTool still points to it.
    // Choosing the same tool again works too, because it is selected and its contents are loaded
    // again afterwards.
    if (currentTool) {
        currentTool->SetSelected(false);
        HideToolContents(currentTool);
    }
    tool->SetSelected(true);
    currentTool = tool;
    LoadCurrentToolContents();
    if (Tool::selectedContentIndex >= 0 && Tool::selectedContentIndex < static_cast<int>(tool->contents.size())) {
        if (auto* content = tool->contents[Tool::selectedContentIndex]->get_component<ToolContent>()) SelectToolContent(content);
    }
}

// --- pages ----------------------------------------------------------------------------------

void DrawingManager::ShowPage(int index, bool shown) {
    ShapesManager* shapes = ShapesManager::instance;
    if (!shapes || index < 0 || index >= static_cast<int>(shapes->shapes.size())) return;
    if (engine::Node* page = shapes->shapes[index].gameTemplate) page->set_active(shown);
    // The page and its strokes are shown or hidden together. The container list has its own bounds
    // check because it can be shorter than the list of shapes.
    if (index < static_cast<int>(Area::shapesDrawingContents.size())) Area::shapesDrawingContents[index]->node().set_active(shown);
}

void DrawingManager::SetShapeOrder() {
    ShapesManager* shapes = ShapesManager::instance;
    ShapesCanvas* canvas = ShapesCanvas::instance;
    if (!shapes || !canvas || !canvas->shapeOrder) return;
    // Shown counting from one: index 0 of 12 pages reads "1/12".
    canvas->shapeOrder->set_text(std::to_string(shapes->lastSelectedShape + 1) + "/" + std::to_string(shapes->shapes.size()));
}

void DrawingManager::SetShapeOrderColor() {
    ShapesCanvas* canvas = ShapesCanvas::instance;
    if (!canvas || !canvas->shapeOrder || !currentToolContent) return;
    canvas->shapeOrder->color = currentToolContent->color();
}

void DrawingManager::LoadCurrentShape() {
    ShapesManager* shapes = ShapesManager::instance;
    if (!shapes || shapes->lastSelectedShape < 0 || shapes->lastSelectedShape >= static_cast<int>(shapes->shapes.size())) return;
    SetShapeOrder();
    SetShapeOrderColor();
    // Shows the selected page but hides no other; a caller that changes the index must hide the
    // old page first, as NextShape and PreviousShape do.
    ShowPage(shapes->lastSelectedShape, true);
    if (isHistoryEnabled) {
        // Each page has its own history, so the undo and redo buttons must be brought up to date
        // after a page change.
        if (History* history = CurrentHistory()) history->CheckUndoRedoButtons();
    }
}

void DrawingManager::NextShape() {
    ShapesManager* shapes = ShapesManager::instance;
    if (!shapes || shapes->shapes.empty()) return;
    ShowPage(shapes->lastSelectedShape, false);
    // Wraps round at the end: with five pages, index 4 is followed by 0. The old page is hidden
    // before this line because the index is overwritten here.
    shapes->lastSelectedShape = shapes->lastSelectedShape + 1 >= static_cast<int>(shapes->shapes.size()) ? 0 : shapes->lastSelectedShape + 1;
    LoadCurrentShape();
}

void DrawingManager::PreviousShape() {
    ShapesManager* shapes = ShapesManager::instance;
    if (!shapes || shapes->shapes.empty()) return;
    ShowPage(shapes->lastSelectedShape, false);
    // Wraps the other way: with five pages, index 0 goes to 4.
    shapes->lastSelectedShape = shapes->lastSelectedShape - 1 < 0 ? static_cast<int>(shapes->shapes.size()) - 1 : shapes->lastSelectedShape - 1;
    LoadCurrentShape();
}

void DrawingManager::on_destroy() {
    if (ShapesCanvas::instance && ShapesCanvas::instance->shapeOrder) ShapesCanvas::instance->shapeOrder->node().set_active(false);
    if (ShapesManager* shapes = ShapesManager::instance) {
        // Pages and containers are hidden, not destroyed, and Area's list keeps its entries.
        for (const Shape& shape : shapes->shapes)
            if (shape.gameTemplate) shape.gameTemplate->set_active(false);
    }
    for (DrawingContents* contents : Area::shapesDrawingContents) contents->node().set_active(false);
    // Cleared only if it still points here, so another manager that has registered itself in the
    // meantime is not disconnected.
    if (uiEvents && uiEvents->drawingManager == this) uiEvents->drawingManager = nullptr;
}

void DrawingManager::reflect(engine::Reflection<DrawingManager>& r) {
    // Runtime state such as tools, currentLine and linesCount is not registered; start and the
    // drawing code fill it in.
    r.field("cursor", &DrawingManager::cursor)
        .field("lineTemplate", &DrawingManager::lineTemplate)
        .field("stampTemplate", &DrawingManager::stampTemplate)
        .field("drawingCanvas", &DrawingManager::drawingCanvas)
        .field("drawingArea", &DrawingManager::drawingArea)
        .field("toolContentsParent", &DrawingManager::toolContentsParent)
        .field("currentTool", &DrawingManager::currentTool)
        .field("currentToolContent", &DrawingManager::currentToolContent)
        .field("defaultToolContent", &DrawingManager::defaultToolContent)
        .field("currentThickness", &DrawingManager::currentThickness)
        .field("thicknessSizeImages", &DrawingManager::thicknessSizeImages)
        .field("isHistoryEnabled", &DrawingManager::isHistoryEnabled);
}

}  // namespace drawing
