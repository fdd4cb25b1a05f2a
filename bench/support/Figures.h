#pragma once
// Benchmarks end their output with one "name: value" line per figure. This
// reporter keeps every run's time so main can turn them into figures.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace orbel::bench {

class FigureReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override {
        for (auto const& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            mNsPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime();  // in the run's time unit
            for (auto const& [key, counter] : run.counters)
                mCounters[run.benchmark_name() + "/" + key] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(std::string const& name) const {
        auto it = mNsPerIteration.find(name);
        return it == mNsPerIteration.end() ? 0.0 : it->second;
    }
    double Counter(std::string const& name, std::string const& key) const {
        auto it = mCounters.find(name + "/" + key);
        return it == mCounters.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> mNsPerIteration;
    std::map<std::string, double> mCounters;
};

inline void PrintFigure(char const* name, double value) { std::printf("%s: %.3f\n", name, value); }

}  // namespace orbel::bench
