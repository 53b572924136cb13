#include "drawing/debug/DrawDebugScene.h"

#include "drawing/Area.h"
#include "drawing/BoardGeometry.h"
#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "drawing/InputGeneratorForAI.h"
#include "drawing/Registration.h"
#include "drawing/ShapesManager.h"
#include "drawing/ThicknessSize.h"
#include "drawing/Tool.h"
#include "drawing/ToolContent.h"
#include "drawing/UIEvents.h"
#include "drawing/debug/DrawDebugController.h"
#include "engine/core/core.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace drawing {

namespace {

constexpr float kBoardY = 160;  // the board sits a little above the canvas centre

std::shared_ptr<const engine::Prefab> StrokeTemplate(float width) {
    return engine::Prefab::parse(R"({"name": "Line", "components": [
        {"type": "UILineRenderer"},
        {"type": "Line", "fields": {"offsetBetweenPoints": )" + std::to_string(board::LineSpacing) +
                                     R"(, "useBezier": true, "startWidth": )" + std::to_string(width) +
                                     R"(, "endWidth": )" + std::to_string(width) + "}}]}",
                                 "draw scene stroke");
}

engine::ui::Text& Label(engine::Node& parent, const std::string& name, engine::Vec2 at, engine::Vec2 size, float fontSize) {
    engine::Node& node = parent.create_child(name);
    node.add_component<engine::ui::RectTransform>().place({0.5f, 0.5f}, size, at);
    auto& text = node.add_component<engine::ui::Text>();
    text.font_size = fontSize;
    text.color = engine::Color{0.1f, 0.1f, 0.15f, 1};
    text.alignment = engine::text::HAlign::Left;
    return text;
}

}  // namespace

void BuildDrawDebugScene(engine::Scene& scene) {
    RegisterComponents();
    Area::shapesDrawingContents = {};
    Tool::selectedContentIndex = 0;

    engine::Node& canvas = scene.create_node("Canvas");
    canvas.add_component<engine::ui::RectTransform>();
    canvas.add_component<engine::ui::Canvas>();
    canvas.add_component<engine::ui::CanvasScaler>().reference_resolution = {1080, 1920};
    engine::Node& background = canvas.create_child("Background");
    background.add_component<engine::ui::RectTransform>().stretch();
    background.add_component<engine::ui::Panel>().color = engine::Color{0.86f, 0.89f, 0.95f, 1};
    background.get_component<engine::ui::Panel>()->corner_radius = 0;

    engine::Node& board = canvas.create_child("DrawingBoard");
    board.add_component<engine::ui::RectTransform>().place({0.5f, 0.5f}, {board::BoardSide, board::BoardSide}, {0, kBoardY});
    board.add_component<engine::ui::Panel>().color = engine::Color::white();
    engine::Node& area = board.create_child("DrawingArea");
    area.add_component<engine::ui::RectTransform>().stretch();
    area.add_component<engine::ui::Image>().color = engine::Color{1, 1, 1, 0};  // takes the pointer
    auto& areaEvents = area.add_component<DrawAreaPointerEvents>();

    Label(canvas, "Title", {0, 820}, {1000, 80}, 44).set_text("Draw something");
    engine::Node& preview = canvas.create_child("InputPreview");
    preview.add_component<engine::ui::RectTransform>().place({0.5f, 0.5f}, {256, 256}, {-360, -560});
    auto& previewImage = preview.add_component<engine::ui::RawImage>();
    auto& guesses = Label(canvas, "Guesses", {160, -560}, {600, 260}, 40);
    auto& guessLine = Label(canvas, "GuessText", {0, -760}, {1000, 60}, 32);

    engine::Node& clear = canvas.create_child("ClearButton");
    clear.add_component<engine::ui::RectTransform>().place({0.5f, 0.5f}, {300, 110}, {0, -860});
    clear.add_component<engine::ui::Panel>().color = engine::Color{0.2f, 0.45f, 0.9f, 1};
    auto& clearButton = clear.add_component<engine::ui::Button>();
    Label(clear, "Label", {0, 0}, {260, 90}, 40).set_text("Clear");
    clear.find("Label")->get_component<engine::ui::Text>()->alignment = engine::text::HAlign::Center;
    clear.find("Label")->get_component<engine::ui::Text>()->color = engine::Color::white();

    engine::Node& tools = scene.create_node("Tools");
    engine::Node& penNode = tools.create_child("Pen");
    auto& pen = penNode.add_component<Tool>();
    pen.feature = ToolFeature::Line;
    pen.roundedEdges = true;
    engine::Node& ink = tools.create_child("Ink");
    ink.add_component<ToolContent>().gradientColor = Gradient::Solid(engine::Color{0.12f, 0.12f, 0.2f, 1});
    pen.contents = {&ink};
    engine::Node& thin = tools.create_child("Medium");
    auto& thickness = thin.add_component<ThicknessSize>();
    thickness.value = 12;
    engine::Node& contentsGrid = tools.create_child("ToolContents");

    engine::Node& shapes = scene.create_node("Shapes");
    auto& shapesManager = shapes.add_component<ShapesManager>();
    engine::Node& page = canvas.create_child("Page");
    page.add_component<engine::ui::RectTransform>();
    page.create_child("Parts");
    shapesManager.shapes = {{true, &page}};

    auto& uiEvents = scene.create_node("UIEvents").add_component<UIEvents>();
    areaEvents.uiEvents = &uiEvents;

    // The AI board lies outside every canvas: nothing draws it but its own camera.
    engine::Node& aiBoard = scene.create_node("BoardForAI");
    engine::Node& logic = scene.create_node("Drawing");
    logic.set_active(false);
    auto& manager = logic.add_component<DrawingManager>();
    manager.drawingCanvas = &canvas;
    manager.drawingArea = &area;
    manager.toolContentsParent = &contentsGrid;
    manager.lineTemplate = StrokeTemplate(12);
    manager.currentTool = &pen;
    manager.currentThickness = &thickness;
    auto& generator = logic.add_component<InputGeneratorForAI>();
    generator.boardForAI = &aiBoard;
    generator.lineTemplate = StrokeTemplate(InputGeneratorForAI::AIStrokeWidth);
    auto& predictor = logic.add_component<DrawingPredictor>();
    predictor.inputGeneratorForAI = &generator;
    predictor.inputPreviewImage = &previewImage;
    predictor.guessText = &guessLine;
    auto& controller = logic.add_component<DrawDebugController>();
    controller.drawingManager = &manager;
    controller.inputGeneratorForAI = &generator;
    controller.drawingPredictor = &predictor;
    controller.guessesText = &guesses;
    clearButton.on_click.connect([c = &controller] { c->Clear(); });
    logic.set_active(true);
}

void RegisterDrawDebugScene(engine::SceneManager& scenes) { scenes.register_scene("draw", BuildDrawDebugScene); }

}  // namespace drawing
