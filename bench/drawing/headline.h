#pragma once
// Runs the registered Google Benchmark cases with repetitions and prints each case's median as
// `NAME: VALUE UNIT`, in registration order (so the headline case is registered last).
// A case reports milliseconds per iteration unless it sets the counter "per_second", in which
// case that rate's median is printed with the unit given at registration.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

struct Figure {
    std::string name;
    std::string unit;  // "ms", or the rate's unit
};

class MedianReporter : public benchmark::BenchmarkReporter {
public:
    explicit MedianReporter(std::vector<Figure> figures) : _figures(std::move(figures)) {}
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            std::string name = run.run_name.function_name;
            auto counter = run.counters.find("per_second");
            _values[name] = counter != run.counters.end() ? double(counter->second)
                                                          : run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        for (const Figure& figure : _figures) {
            auto it = _values.find(figure.name);
            if (it == _values.end()) continue;
            if (figure.unit == "ms") {
                std::printf("%s: %.4f ms\n", figure.name.c_str(), it->second);
            } else {
                std::printf("%s: %.0f %s\n", figure.name.c_str(), it->second, figure.unit.c_str());
            }
        }
        std::fflush(stdout);
    }

private:
    std::vector<Figure> _figures;
    std::map<std::string, double> _values;
};

// Call from main after registering the cases (each with ->Unit(benchmark::kMillisecond)).
inline int RunMedians(int argc, char** argv, std::vector<Figure> figures, int repetitions = 15) {
    std::string reps = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::vector<char*> args(argv, argv + argc);
    args.push_back(reps.data());
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back(aggregates.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter(std::move(figures));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
