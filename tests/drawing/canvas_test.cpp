/*
 * Drives the drawing board with simulated presses, moves and releases, then checks both what it
 * reports and which stroke nodes remain. Build sets up the board, and a test that draws raises
 * EnableGameManager before each stroke, because a release switches drawing off again. Kept points
 * arrive in points, where first marks the opening point of a line, while newLines, finished and
 * cleans count events. Reports and nodes are checked separately since they can differ: a stroke
 * discarded as too short has still reported its points and its finish.
 */
#include "tests/drawing/canvas_fixture.h"

#include "drawing/History.h"
#include "drawing/ThicknessSize.h"
#include "drawing/UILineRenderer.h"

namespace drawing_test {
namespace {

using drawing::DrawingManager;
using drawing::UILineRenderer;
using engine::input::TouchPhase;

// The parameter becomes Build's first argument and decides whether a tap survives as a dot.
class TapTest : public CanvasFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TapTest, TapLeavesADotOrNothing) {
    const bool rounded = GetParam();
    {
        Build(rounded);
        events->EnableGameManager();
        Press(100, 50);
        Release(100, 50);
        // Press and release fall on the same spot, so together they report one line and one point,
        // not two.
        EXPECT_EQ(newLines, 1);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_TRUE(points[0].first);
        EXPECT_NEAR(points[0].point.x, 100, 1e-3f);
        EXPECT_NEAR(points[0].point.y, 50, 1e-3f);  // board coordinates: the board offset is taken off
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(DrawingManager::interactable);  // a release ends drawing until the area is entered again
        auto strokes = StrokeNodes();
        if (rounded) {
            ASSERT_EQ(strokes.size(), 1u);
            auto& positions = strokes[0]->get_component<UILineRenderer>()->Positions();
            // The dot is a tiny segment: its second position is 0.015 less than the first on both
            // axes, so the two ends do not coincide.
            ASSERT_EQ(positions.size(), 2u);
            EXPECT_NEAR(positions[1].x - positions[0].x, -0.015f, 1e-5f);
            EXPECT_NEAR(positions[1].y - positions[0].y, -0.015f, 1e-5f);
            EXPECT_EQ(Contents().currentSortingOrder, 1);
        } else {
            EXPECT_TRUE(strokes.empty());
            EXPECT_EQ(Contents().currentSortingOrder, 0);  // the sorting step is undone
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, TapTest, ::testing::Bool());

// Two points make no stroke either: a press and one move are discarded like a tap.
TEST_F(CanvasFixture, TwoPointStrokeIsDiscarded) {
    Build(false);
    events->EnableGameManager();
    Press(0, 0);
    MoveTo(50, 0);
    Release(50, 0);
    // Discarding the stroke does not take back what was reported: both points and the finish
    // stand.
    EXPECT_EQ(points.size(), 2u);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(StrokeNodes().empty());
}

TEST_F(CanvasFixture, PointsWithinTheSpacingAreNotReported) {
    Build(false);
    events->EnableGameManager();
    Press(0, 0);
    MoveTo(4, 0);  // closer than the spacing of 10
    // About 8.5 from the kept point (0, 0), as sqrt(64 + 9) shows, so this one stays pending too.
    MoveTo(8, 3);
    ASSERT_EQ(points.size(), 1u);
    engine::Node* stroke = StrokeNodes().at(0);
    auto* renderer = stroke->get_component<UILineRenderer>();
    // The renderer follows the finger through the pending points.
    ASSERT_FALSE(renderer->Positions().empty());
    EXPECT_NEAR(renderer->Positions().back().x, 8, 1e-3f);
    EXPECT_NEAR(renderer->Positions().back().y, 3, 1e-3f);
    MoveTo(12, 0);  // 12 from the kept point
    // The last step, from (8, 3) to (12, 0), is only 5 long; the point counts because spacing is
    // measured from the last kept point, not from the last move.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FALSE(points[1].first);
    EXPECT_NEAR(points[1].point.x, 12, 1e-3f);
    EXPECT_EQ(stroke->get_component<drawing::Line>()->GetPointsCount(), 2);  // pending points pruned
    // 18 from (12, 0), so a third point is kept, and three are enough for the stroke to survive
    // its release.
    MoveTo(30, 0);
    Release(30, 0);
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(StrokeNodes().size(), 1u);
}

TEST_F(CanvasFixture, SecondFingerDropsTheStrokeWithoutFinishingIt) {
    Build(false);
    // Set before the first touch, since this test draws with numbered fingers instead of the Press
    // and MoveTo helpers.
    DrawingManager::isMobile = true;
    events->EnableGameManager();
    h_.finger(1, TouchPhase::Began, Pixel(0, 0));
    h_.finger(1, TouchPhase::Moved, Pixel(20, 0));
    h_.finger(1, TouchPhase::Moved, Pixel(40, 0));
    EXPECT_EQ(points.size(), 3u);
    h_.finger(2, TouchPhase::Began, Pixel(300, 300));
    EXPECT_FALSE(manager->currentLine);
    // The first finger is still down, but its stroke has been dropped, so this move must not add a
    // fourth point.
    h_.finger(1, TouchPhase::Moved, Pixel(60, 0));
    // Both lifts are handed to the input before a single step_frames call; neither may count as
    // finishing the dropped stroke.
    h_.input().finger(2, TouchPhase::Ended, Pixel(300, 300));
    h_.input().finger(1, TouchPhase::Ended, Pixel(60, 0));
    h_.step_frames();
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(StrokeNodes().size(), 1u);  // the dropped stroke stays as drawn
    h_.step_frames();
    // Drawing has to be enabled again before a new finger can start a line.
    events->EnableGameManager();
    h_.finger(3, TouchPhase::Began, Pixel(-100, 0));
    EXPECT_EQ(newLines, 2);
    // The list keeps growing across strokes: three points from the dropped one plus this press
    // make four, so the new one has index 3.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_TRUE(points[3].first);
    h_.finger(3, TouchPhase::Moved, Pixel(-60, 0));
    h_.finger(3, TouchPhase::Moved, Pixel(-20, 0));
    h_.finger(3, TouchPhase::Ended, Pixel(-20, 0));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(StrokeNodes().size(), 2u);
}

TEST_F(CanvasFixture, CleanIsRaisedAfterTheFrameWithTheStrokesGone) {
    Build(false);
    events->EnableGameManager();
    Press(0, 0);
    MoveTo(50, 0);
    MoveTo(100, 0);
    Release(100, 0);
    ASSERT_EQ(StrokeNodes().size(), 1u);
    // A start value that cannot be mistaken for the expected 0 if the handler does not run.
    size_t strokesSeen = 99;
    // The count is taken inside the handler, which proves the strokes are already gone when the
    // event is raised, not merely by the end of the frame.
    manager->OnClean.connect([&] { strokesSeen = Contents().node().child_count(); });
    manager->CleanBoard();
    EXPECT_EQ(cleans, 0);  // not at once
    h_.step_frames();
    EXPECT_EQ(cleans, 1);
    EXPECT_EQ(strokesSeen, 0u);
    EXPECT_EQ(manager->linesCount, 0);
    // A further frame shows that the request is used up and the event is not raised again.
    h_.step_frames();
    EXPECT_EQ(cleans, 1);
}

TEST_F(CanvasFixture, PagesWrapAround) {
    Build(false, 3);
    auto* shapes = drawing::ShapesManager::instance;
    EXPECT_EQ(pageText->text(), "1/3");
    std::vector<int> forward;
    for (int i = 0; i < 3; ++i) {
        manager->NextShape();
        forward.push_back(shapes->lastSelectedShape);
    }
    // Page indices start at 0 and the label at 1, so three steps from index 0 give 1, 2 and back
    // to 0; stepping back from there lands on index 2, shown as 3/3.
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 0}));
    manager->PreviousShape();
    EXPECT_EQ(shapes->lastSelectedShape, 2);
    EXPECT_EQ(pageText->text(), "3/3");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[i]->active_self(), i == 2) << i;
}

TEST_F(CanvasFixture, HistoryUndoesAndRedoesStrokes) {
    Build(false, 1, true);
    for (float y : {0.0f, 100.0f}) {
        // The release of the previous stroke ended drawing, so each pass enables it afresh. Three
        // points per stroke keep it from being discarded.
        events->EnableGameManager();
        Press(0, y);
        MoveTo(30, y);
        MoveTo(60, y);
        Release(60, y);
    }
    auto* history = manager->CurrentHistory();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->pool.size(), 2u);
    history->Undo();
    // Undo only deactivates the node, which is what lets Redo bring the same stroke back.
    EXPECT_FALSE(StrokeNodes()[1]->active_self());
    EXPECT_TRUE(history->CanRedo());
    history->Redo();
    EXPECT_TRUE(StrokeNodes()[1]->active_self());
    // A new stroke after an undo drops the undone one for good.
    history->Undo();
    events->EnableGameManager();
    Press(0, 200);
    MoveTo(30, 200);
    MoveTo(60, 200);
    Release(60, 200);
    h_.step_frames();
    // Three strokes were drawn in all; the undone one has left both the pool and the board, so two
    // remain and nothing is left to redo.
    EXPECT_EQ(history->pool.size(), 2u);
    EXPECT_EQ(StrokeNodes().size(), 2u);
    EXPECT_FALSE(history->CanRedo());
}

TEST_F(CanvasFixture, MissingReferencesAreLogged) {
    engine::LogCapture log;
    Build(false);
    // Each reference is cleared just before the call that needs it. The calls must log the gap and
    // return, so that the next one is reached.
    manager->toolContentsParent = nullptr;
    manager->InstantiateToolsContents();
    manager->currentTool = nullptr;
    manager->LoadCurrentToolContents();
    manager->currentToolContent = nullptr;
    manager->ChangeThicknessSizeColor();
    EXPECT_TRUE(log.contains("toolContentsParent is undefined"));
    EXPECT_TRUE(log.contains("Current tool is undefined"));
    EXPECT_TRUE(log.contains("currentToolContent is undefined"));
}

}  // namespace
}  // namespace drawing_test

namespace drawing_test {
namespace {

TEST_F(CanvasFixture, SelectedColourAndWidthStyleTheNextStroke) {
    Build(false);
    // A second colour, and a width choice; the pen doubles widths.
    engine::Node& red = scene->create_node("Red");
    red.add_component<drawing::ToolContent>().gradientColor = drawing::Gradient::Solid(engine::Color{1, 0, 0, 1});
    // Appended behind the content the pen already has at index 0, so clicking it selects index 1.
    pen->contents.push_back(&red);
    pen->lineThicknessFactor = 2;
    engine::Node& width = scene->create_node("Thick");
    auto& thickness = width.add_component<drawing::ThicknessSize>();
    thickness.value = 7;
    events->ThicknessSizeEvent(&thickness);
    events->ToolContentClickEvent(red.get_component<drawing::ToolContent>());
    EXPECT_EQ(drawing::Tool::selectedContentIndex, 1);
    EXPECT_EQ(manager->currentToolContent, red.get_component<drawing::ToolContent>());

    events->EnableGameManager();
    Press(0, 0);
    MoveTo(40, 0);
    MoveTo(80, 0);
    Release(80, 0);
    ASSERT_EQ(StrokeNodes().size(), 1u);
    auto* renderer = StrokeNodes()[0]->get_component<UILineRenderer>();
    EXPECT_EQ(renderer->colorGradient.Evaluate(0), (engine::Color{1, 0, 0, 1}));
    // The chosen width 7 times the pen's factor 2, applied to both ends of the line.
    EXPECT_FLOAT_EQ(renderer->startWidth, 14);
    EXPECT_FLOAT_EQ(renderer->endWidth, 14);
    // A tool of its own: selecting it takes over the contents' grid.
    engine::Node& otherNode = scene->create_node("Marker");
    auto& marker = otherNode.add_component<drawing::Tool>();
    // The marker shares the red content with the pen, so the click below changes the tool without
    // needing a new colour.
    marker.contents = {&red};
    events->ToolClickEvent(&marker);
    EXPECT_EQ(manager->currentTool, &marker);
}

}  // namespace
}  // namespace drawing_test
