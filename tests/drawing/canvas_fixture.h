/*
 * Builds a small drawing scene and records what it reports, so that tests can drive it with a
 * finger and look at the outcome. Build has to run first: it creates canvas, pages, tool and
 * manager, connects the manager's signals to counters and a list of points, and steps the frames
 * once. Press, MoveTo and Release then turn board units into screen pixels for the harness, while
 * Strokes and StrokeNodes read back what is on the first page.
 */
#pragma once
// A drawing board built into the test harness: a 1080 x 1920 canvas whose drawing board sits 200
// units above the centre, one line tool, and a finger that works in board units.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/Area.h"
#include "drawing/DrawingContents.h"
#include "drawing/DrawingManager.h"
#include "drawing/Registration.h"
#include "drawing/ShapesCanvas.h"
#include "drawing/ShapesManager.h"
#include "drawing/Tool.h"
#include "drawing/ToolContent.h"
#include "drawing/UIEvents.h"
#include "engine/core/core.h"
#include "engine/testing/harness_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace drawing_test {

// Registration comes first because the JSON names component types. The spacing is pasted in as a
// number, so 10 becomes 10.000000, and it sets how far apart a stroke's points are.
inline std::shared_ptr<const engine::Prefab> StrokeTemplate(float spacing) {
    drawing::RegisterComponents();
    return engine::Prefab::parse(R"({"name": "Line", "components": [
        {"type": "UILineRenderer"},
        {"type": "Line", "fields": {"offsetBetweenPoints": )" + std::to_string(spacing) + R"(, "useBezier": true}}]})",
                                 "stroke template");
}

class CanvasFixture : public engine::testing::HarnessTest {
protected:
    static constexpr float kBoardY = 200;
    static constexpr float kSpacing = 10;

    // These pointers refer to nodes and components created in the scene, which owns them. They are
    // null until Build has run.
    engine::Scene* scene = nullptr;
    drawing::DrawingManager* manager = nullptr;
    drawing::Tool* pen = nullptr;
    drawing::UIEvents* events = nullptr;
    engine::ui::Text* pageText = nullptr;
    std::vector<engine::Node*> pages;

    // Counts and points grow from the end of Build and are not reset by a new stroke or a clean,
    // so a test compares them with what it did in total.
    int newLines = 0, finished = 0, cleans = 0;
    struct Reported {
        drawing::Vector3 point;
        bool first;
    };
    std::vector<Reported> points;

    void Build(bool roundedEdges, int pageCount = 1, bool history = false) {
        drawing::RegisterComponents();
        // These are static and outlive a single test. Without the reset, contents left by an
        // earlier scene would still be listed, and the platform flag or the selected colour could
        // carry over.
        drawing::Area::shapesDrawingContents = {};
        drawing::DrawingManager::isMobile = false;
        drawing::Tool::selectedContentIndex = 0;
        scene = &h_.scene();
        engine::Node& canvas = scene->create_node("Canvas");
        canvas.add_component<engine::ui::RectTransform>();
        canvas.add_component<engine::ui::Canvas>();
        // At this reference size, one canvas unit is one pixel on a 1080 x 1920 screen, which the
        // mapping in Pixel relies on.
        canvas.add_component<engine::ui::CanvasScaler>().reference_resolution = {1080, 1920};
        engine::Node& board = canvas.create_child("Board");
        board.add_component<engine::ui::RectTransform>().place({0.5f, 0.5f}, {1000, 1000}, {0, kBoardY});
        engine::Node& area = board.create_child("DrawingArea");
        area.add_component<engine::ui::RectTransform>().stretch();
        engine::Node& text = canvas.create_child("PageNumber");
        text.add_component<engine::ui::RectTransform>();
        pageText = &text.add_component<engine::ui::Text>();
        auto& shapesCanvas = canvas.add_component<drawing::ShapesCanvas>();
        shapesCanvas.shapeOrder = pageText;

        engine::Node& shapesNode = scene->create_node("Shapes");
        auto& shapes = shapesNode.add_component<drawing::ShapesManager>();
        for (int i = 0; i < pageCount; ++i) {
            engine::Node& page = canvas.create_child("Page" + std::to_string(i));
            page.add_component<engine::ui::RectTransform>();
            page.create_child("Parts");
            // Pages start hidden and are listed in creation order, so index 0, chosen below as the
            // last selected shape, is the page that Contents reads.
            page.set_active(false);
            pages.push_back(&page);
            shapes.shapes.push_back({true, &page});
        }
        shapes.lastSelectedShape = 0;

        engine::Node& eventsNode = scene->create_node("UIEvents");
        events = &eventsNode.add_component<drawing::UIEvents>();

        engine::Node& tools = scene->create_node("Tools");
        engine::Node& penNode = tools.create_child("Pen");
        pen = &penNode.add_component<drawing::Tool>();
        pen->feature = drawing::ToolFeature::Line;
        pen->roundedEdges = roundedEdges;
        engine::Node& black = tools.create_child("Black");
        black.add_component<drawing::ToolContent>().gradientColor = drawing::Gradient::Solid(engine::Color::black());
        pen->contents = {&black};
        engine::Node& grid = canvas.create_child("ToolContents");
        grid.add_component<engine::ui::RectTransform>();

        engine::Node& managerNode = scene->create_node("DrawingManager");
        // The manager is kept inactive until its references and settings are filled in, so that it
        // starts with the canvas, area, template and pen in place.
        managerNode.set_active(false);
        manager = &managerNode.add_component<drawing::DrawingManager>();
        manager->drawingCanvas = &canvas;
        manager->drawingArea = &area;
        manager->toolContentsParent = &grid;
        manager->lineTemplate = StrokeTemplate(kSpacing);
        manager->currentTool = pen;
        manager->isHistoryEnabled = history;
        managerNode.set_active(true);

        // The listeners are connected after activation and before the first frames, so signals
        // sent while activating are not counted, but those sent during the step below are.
        manager->OnNewLine.connect([this] { ++newLines; });
        manager->OnNewPoint.connect([this](drawing::Vector3 p, bool first) { points.push_back({p, first}); });
        manager->OnLineFinished.connect([this] { ++finished; });
        manager->OnClean.connect([this] { ++cleans; });
        h_.step_frames();  // lay out once so the canvas geometry is known
    }

    // A screen pixel for a point on the board (board units, y up from the board centre).
    static engine::render::Vec2 Pixel(float boardX, float boardY) { return {540 + boardX, 960 - (boardY + kBoardY)}; }

    // The finger helpers take board units. The board's centre (0,0) lands on pixel (540,760), and
    // (100,50) on (640,710), because pixels count downwards from the top.
    void Press(float x, float y) { h_.press(Pixel(x, y)); }
    void MoveTo(float x, float y) { h_.move(Pixel(x, y)); }
    void Release(float x, float y) { h_.release(Pixel(x, y)); }

    drawing::DrawingContents& Contents() { return *drawing::Area::shapesDrawingContents.at(0); }
    // Goes through the children in their order and skips nodes that are marked for destruction,
    // since these can still be listed as children after a clean or an undo. Children without a
    // Line component are left out.
    std::vector<drawing::Line*> Strokes() {
        std::vector<drawing::Line*> out;
        for (engine::Node* child : Contents().node().children())
            if (!child->is_destroying())
                if (auto* line = child->get_component<drawing::Line>()) out.push_back(line);
        return out;
    }
    // Unlike Strokes, this also returns children that have no Line, so it shows whatever else is
    // placed on the page.
    std::vector<engine::Node*> StrokeNodes() {
        std::vector<engine::Node*> out;
        for (engine::Node* child : Contents().node().children())
            if (!child->is_destroying()) out.push_back(child);
        return out;
    }
};

}  // namespace drawing_test
