// How many finger positions per second the canvas keeps up with while drawing: each position
// goes through the player's stroke (point keeping and the smoothed curve the renderer shows)
// and each kept point on to the AI board's stroke, as in a match. Strokes of 100 and 1000 kept
// points; the headline is the longer one.

#include <cmath>

#include "bench/drawing/headline.h"
#include "drawing/Line.h"
#include "drawing/Registration.h"
#include "drawing/UILineRenderer.h"
#include "engine/core/core.h"

namespace {

void Draw(benchmark::State& state) {
    const int keptPoints = static_cast<int>(state.range(0));
    drawing::RegisterComponents();
    engine::FakeClock clock{0}, wall{0};
    engine::Engine engine{{&clock, &wall}};
    engine::Scene& scene = engine.scene_manager().create_scene("bench");
    auto stroke = [&](const char* name) -> drawing::Line& {
        engine::Node& node = scene.create_node(name);
        node.add_component<drawing::UILineRenderer>();
        auto& line = node.add_component<drawing::Line>();
        line.offsetBetweenPoints = 10;
        return line;
    };
    int64_t positions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drawing::Line& player = stroke("Line");
        drawing::Line& ai = stroke("AILine");
        state.ResumeTiming();
        // A spiral walked at 6 units a frame: every other position is kept.
        for (int i = 0; i < keptPoints * 2; ++i) {
            float t = i * 0.01f;
            drawing::Vector3 p{std::cos(t) * (100 + 30 * t), std::sin(t) * (100 + 30 * t), 0};
            player.AddPoint(p, [&] { ai.AddPoint(p, nullptr); });
        }
        positions += keptPoints * 2;
        state.PauseTiming();
        player.node().destroy();
        ai.node().destroy();
        engine.step();
        state.ResumeTiming();
    }
    state.counters["per_second"] = benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("canvas-points-100", Draw)->Arg(100)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("canvas-points", Draw)->Arg(1000)->Unit(benchmark::kMillisecond);
    return bench_support::RunMedians(argc, argv, {{"canvas-points-100", "points/s"}, {"canvas-points", "points/s"}}, 5);
}
