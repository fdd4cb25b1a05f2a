// A sampler slot's file bound in two steps: the open, outside the engine
// lock, and the swap under it, which is all the render thread can wait for.
// The figures are the time of each in microseconds, for a one-second WAV.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/engine/DspEngine.h"
#include "pymo/ScopedLock.h"
#include "support/EngineBench.h"
#include "support/Figures.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times the two halves of giving a sampler slot a new file: preparing it without the engine lock,
// then binding it with the lock held. Each benchmark builds its own fixture, a temporary home
// holding one generated WAV and an engine on idle hardware, so no audio device competes for the
// lock. Both feed manual times to the reporter, from which main prints the figures.
struct Fixture {
    Fixture() {
        folder = (std::filesystem::temp_directory_path() / "bench-slots-XXXXXX").string();
        // mkdtemp replaces the X's in place, so from here on folder names the real directory.
        if (mkdtemp(folder.data()) == nullptr)
            return;
        setenv("ORBELDJ_HOME", folder.c_str(), 1);
        sample = (std::filesystem::path(folder) / "pad.wav").string();
        orbel::bench::WritePad(sample, 44100, 440.0f);
        engine = std::make_unique<DspEngine>(std::make_unique<orbel::bench::IdleHardware>());
    }
    ~Fixture() {
        // Members outlive the destructor's body, so without this reset the folder would be deleted
        // while the engine still existed.
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
    std::string sample;
    std::unique_ptr<DspEngine> engine;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void SlotFileOpen(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        auto const begin = Clock::now();
        DspEngineSynth::Prepared file = DspEngine::PrepareSamplerSampleFile(fixture.sample.c_str());
        // Taken before file leaves scope, so its destruction is not counted.
        state.SetIterationTime(Seconds(Clock::now() - begin));
        benchmark::DoNotOptimize(file.HasFile());
    }
}
BENCHMARK(SlotFileOpen)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What the preview holds the lock for: stop, swap, start.
void SlotFileSwapLocked(benchmark::State& state) {
    Fixture fixture;
    DspEngine& engine = *fixture.engine;
    for (auto _ : state) {
        DspEngineSynth::Prepared file = DspEngine::PrepareSamplerSampleFile(fixture.sample.c_str());
        // Starts before the lock is taken, so acquiring and releasing it both count, while the
        // preparation above does not.
        auto const begin = Clock::now();
        {
            Pymo::ScopedLock lock(&engine.mLock);
            engine.SetSamplerSamplePlay(9, false);
            engine.BindSamplerSampleFile(9, file);
            engine.SetSamplerSamplePlay(9, true);
        }
        state.SetIterationTime(Seconds(Clock::now() - begin));
    }
}
BENCHMARK(SlotFileSwapLocked)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The name must repeat the registered options: changing Iterations(200) alone would make the
    // lookup miss and print 0.000.
    orbel::bench::PrintFigure("slot_file_open_us", reporter.Time("SlotFileOpen/iterations:200/manual_time"));
    orbel::bench::PrintFigure("slot_file_swap_locked_us",
                              reporter.Time("SlotFileSwapLocked/iterations:200/manual_time"));
    benchmark::Shutdown();
    return 0;
}
