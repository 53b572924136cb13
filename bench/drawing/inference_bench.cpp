// One prediction of the shipped model on a drawing's input. Headline: inference (goal under
// 0.2 ms), the network run on the worker thread including the hand-over and the main thread's
// wait; inference-run is the bare run on the calling thread.

#include <thread>

#include "bench/drawing/headline.h"
#include "platform/inference/worker.h"
#include "tools/doodle/Replay.h"

namespace {

const std::string kModel = std::string(TRAMZO_RESOURCE_DIR) + "/Common/AIModel/model.onnx";

platform::inference::TensorPtr Input() {
    auto drawing = doodle::ParseDrawing(R"({"key_id":"1","drawing":[[[0,128,255,0],[255,0,255,255]],[[60,200],[180,180]]]})");
    return std::make_shared<platform::inference::Tensor>(std::move(doodle::BuildInput(drawing, 0, {}, 0, 0, 0)->tensor));
}

void Run(benchmark::State& state) {
    auto model = platform::inference::Model::load(kModel);
    auto input = Input();
    for (auto _ : state) benchmark::DoNotOptimize(model.run(*input).values().data());
}

void Predict(benchmark::State& state) {
    platform::inference::Worker worker(platform::inference::Model::load(kModel));
    auto input = Input();
    for (auto _ : state) {
        worker.execute(input);
        while (!worker.is_finished()) std::this_thread::yield();
        benchmark::DoNotOptimize(worker.peek_output()->values().data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("inference-run", Run)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("inference", Predict)->Unit(benchmark::kMillisecond);
    return bench_support::RunMedians(argc, argv, {{"inference-run", "ms"}, {"inference", "ms"}});
}
