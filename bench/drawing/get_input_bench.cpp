// The recognition input of a drawing that covers the whole board: AI-board read-back, crop,
// progressive scaling, level stretch, square and tensor. Headline: get-input (goal under 1 ms).

#include <cmath>

#include "bench/drawing/headline.h"
#include "drawing/AIBoard.h"
#include "drawing/BoardGeometry.h"
#include "drawing/RecognitionInput.h"
#include "drawing/StrokePoints.h"
#include "tools/doodle/Replay.h"

namespace {

// A spiral and a frame from edge to edge of the player's board, drawn as a finger would.
std::vector<std::vector<drawing::Vector3>> FullBoardDrawing() {
    // Coordinates are centred on the board, so its edges lie at plus and minus half the side. The
    // frame repeats its first corner to close the square.
    const float half = drawing::board::BoardSide / 2;
    std::vector<std::vector<drawing::Vector3>> strokes;
    strokes.push_back({{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}, {-half, -half, 0}});
    std::vector<drawing::Vector3> spiral;
    for (int i = 0; i < 400; ++i) {
        // t runs from 0 to 0.9975, giving nearly six turns whose radius stays inside the frame: at
        // i = 200, t is 0.5 and the point is about (half / 2, 0).
        float t = i / 400.0f, angle = t * 12 * 3.14159265f;
        spiral.push_back({std::cos(angle) * half * t, std::sin(angle) * half * t, 0});
    }
    strokes.push_back(spiral);
    return strokes;
}

const engine::render::Image& Board() {
    // Built on the first call and kept, so repeated runs of GetInput read the same picture.
    static engine::render::Image picture = [] {
        engine::render::Image image = drawing::AIBoard::NewPicture();
        std::vector<drawing::Vector3> rendered;
        for (const auto& stroke : FullBoardDrawing()) {
            // A new point list per stroke keeps the frame's end from being joined to the spiral's
            // start.
            drawing::StrokePoints points;
            points.offsetBetweenPoints = drawing::board::LineSpacing;
            for (const auto& p : doodle::FingerPositions(stroke, doodle::DefaultFingerStep)) points.Add(p);
            points.RenderPoints(true, rendered);
            drawing::AIBoard::DrawStroke(image, rendered, drawing::board::AIStrokeWidth, engine::Color::black());
        }
        return image;
    }();
    return picture;
}

void GetInput(benchmark::State& state) {
    // Fetched before the loop so that drawing the picture is not timed; the conversion of the
    // board picture is inside the loop and counts.
    const engine::render::Image& board = Board();
    for (auto _ : state) {
        auto result = drawing::RecognitionInput::FromBoardPicture(drawing::AIBoard::ConvertRenderTextureToTexture2D(board));
        benchmark::DoNotOptimize(result.tensor.values().data());
    }
}

void RenderBoard(benchmark::State& state) {
    auto strokes = FullBoardDrawing();
    for (auto _ : state) {
        // Unlike Board(), this replays both strokes in each iteration, so the drawing itself is
        // timed.
        auto board = doodle::ReplayOnAIBoard(strokes, doodle::ReplaySettings());
        benchmark::DoNotOptimize(board.Pixels().data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The names must match the figure list below: a figure with no case of that name is skipped
    // silently.
    benchmark::RegisterBenchmark("get-input-board-replay", RenderBoard)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("get-input", GetInput)->Unit(benchmark::kMillisecond);
    return bench_support::RunMedians(argc, argv, {{"get-input-board-replay", "ms"}, {"get-input", "ms"}});
}
