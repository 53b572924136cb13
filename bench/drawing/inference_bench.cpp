// One prediction of the shipped model on a drawing's input, by the game's runtime and by ONNX
// Runtime (the room server's onnxruntime-node, driven as a child process) on the same file and
// input, single thread, in turns within one run so that both meet the same machine load.
// Figures are medians over the turns: inference-run, the game's bare run on the calling thread;
// onnxruntime-run, ONNX Runtime's; inference, the game's run on its worker thread including the
// hand-over and the main thread's wait. Headline: inference-vs-onnxruntime, the median over the
// turns of ours / ONNX Runtime's (at most 1.0 is the goal). `inference --model FILE` times another
// model file of the same input, such as a candidate network.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/inference/worker.h"
#include "tools/doodle/Replay.h"

namespace {

const std::string kModel = std::string(TRAMZO_RESOURCE_DIR) + "/Common/AIModel/model.onnx";
constexpr int kTurns = 15;
constexpr int kRunsPerTurn = 2000;

platform::inference::TensorPtr Input() {
    auto drawing = doodle::ParseDrawing(R"({"key_id":"1","drawing":[[[0,128,255,0],[255,0,255,255]],[[60,200],[180,180]]]})");
    return std::make_shared<platform::inference::Tensor>(std::move(doodle::BuildInput(drawing, 0, {}, 0, 0, 0)->tensor));
}

std::vector<int> TopThree(const platform::inference::Tensor& scores) {
    // Best first, ties in index order, as the server ranks.
    std::vector<int> order(scores.length());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return scores.values()[a] > scores.values()[b]; });
    return {order.begin(), order.begin() + 3};
}

// bench/drawing/onnxruntime_timer.mjs in a child process, spoken to over two pipes.
class OnnxRuntimeTimer {
public:
    OnnxRuntimeTimer(const std::string& model, const platform::inference::Tensor& input) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("no pipe for node");
        _pid = fork();
        if (_pid < 0) throw std::runtime_error("cannot start node");
        if (_pid == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            close(toChild[1]);
            close(fromChild[0]);
            const std::string script = std::string(TRAMZO_SOURCE_DIR) + "/bench/drawing/onnxruntime_timer.mjs";
            const std::string server = std::string(TRAMZO_SOURCE_DIR) + "/server";
            execlp("node", "node", script.c_str(), model.c_str(), server.c_str(), static_cast<char*>(nullptr));
            std::perror("inference bench: node");
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        _in = fdopen(toChild[1], "w");
        _out = fdopen(fromChild[0], "r");
        std::ostringstream values;
        for (size_t i = 0; i < input.length(); ++i) values << (i ? "," : "") << input.values()[i];
        Send(values.str());
        if (Receive() != "ready") throw std::runtime_error("ONNX Runtime did not load " + model);
    }
    OnnxRuntimeTimer(const OnnxRuntimeTimer&) = delete;
    OnnxRuntimeTimer& operator=(const OnnxRuntimeTimer&) = delete;
    ~OnnxRuntimeTimer() {
        if (_in) std::fclose(_in);
        if (_out) std::fclose(_out);
        if (_pid > 0) waitpid(_pid, nullptr, 0);
    }

    // Milliseconds per run over `runs` runs; `top` gets the last run's three best classes.
    double Time(int runs, std::vector<int>& top) {
        Send(std::to_string(runs));
        std::istringstream reply(Receive());
        double nanoseconds = 0;
        std::string best;
        if (!(reply >> nanoseconds >> best)) throw std::runtime_error("ONNX Runtime's timer gave no figure");
        top.clear();
        std::istringstream classes(best);
        for (std::string part; std::getline(classes, part, ',');) top.push_back(std::stoi(part));
        return nanoseconds / 1e6 / runs;
    }

private:
    void Send(const std::string& line) {
        std::fputs((line + "\n").c_str(), _in);
        std::fflush(_in);
    }
    std::string Receive() {
        std::string line;
        for (int c; (c = std::fgetc(_out)) != EOF && c != '\n';) line += static_cast<char>(c);
        if (line.empty()) throw std::runtime_error("ONNX Runtime's timer stopped (is node on the PATH, server/ installed?)");
        return line;
    }

    pid_t _pid = -1;
    FILE* _in = nullptr;
    FILE* _out = nullptr;
};

template <typename Run>
double TimeRuns(int runs, Run&& run) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string modelPath = kModel;
    if (argc == 3 && std::string(argv[1]) == "--model") {
        modelPath = argv[2];
    } else if (argc != 1) {
        std::cerr << "usage: inference [--model FILE]\n";
        return 2;
    }
    try {
        auto input = Input();
        auto model = platform::inference::Model::load(modelPath);
        platform::inference::Worker worker(platform::inference::Model::load(modelPath));
        OnnxRuntimeTimer onnxRuntime(modelPath, *input);

        std::vector<int> theirs;
        const std::vector<int> ours = TopThree(model.run(*input));
        onnxRuntime.Time(kRunsPerTurn / 4, theirs);  // warm-up of both
        TimeRuns(kRunsPerTurn / 4, [&] { model.run(*input); });
        if (theirs != ours) {
            std::cerr << "inference bench: the two runtimes rank the input differently\n";
            return 1;
        }
        std::vector<double> run, onnx, predict, ratio;
        for (int turn = 0; turn < kTurns; ++turn) {
            run.push_back(TimeRuns(kRunsPerTurn, [&] { model.run(*input); }));
            onnx.push_back(onnxRuntime.Time(kRunsPerTurn, theirs));
            predict.push_back(TimeRuns(kRunsPerTurn, [&] {
                worker.execute(input);
                while (!worker.is_finished()) std::this_thread::yield();
                worker.peek_output();
            }));
            ratio.push_back(run.back() / onnx.back());
        }
        std::printf("inference-run: %.4f ms\n", Median(run));
        std::printf("onnxruntime-run: %.4f ms\n", Median(onnx));
        std::printf("inference: %.4f ms\n", Median(predict));
        std::printf("inference-vs-onnxruntime: %.3f ratio\n", Median(ratio));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "inference bench: " << error.what() << "\n";
        return 1;
    }
}
