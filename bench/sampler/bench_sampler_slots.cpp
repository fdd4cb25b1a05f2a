// A sampler slot's file bound in two steps: the open, outside the engine
// lock, and the swap under it, which is all the render thread can wait for.
// The figures are the time of each in microseconds, for a one-second WAV.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "audio/device/AudioHardware.h"
#include "audio/engine/DspEngine.h"
#include "pymo/ScopedLock.h"
#include "support/Figures.h"

namespace {

using Clock = std::chrono::steady_clock;

// A device that is never started.
class IdleHardware final : public AudioHardware {
public:
    void Setup(int, AudioHardwareDelegate*) override {}
    void Play() override {}
    void Stop() override {}
    void Unmute() override {}
    bool AudioUnitInitAndPlay() override { return false; }
    std::string getSystemInformations() override { return {}; }
    char const* GetCurrentRoute() override { return "Speaker"; }
    void CheckAtApplicationDidBecomeActive() override {}
    void SetIgnoringInterruptionListener(bool) override {}
};

// One second of 16-bit stereo ramp.
void WriteSample(std::filesystem::path const& path) {
    auto put = [](std::ofstream& f, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::ofstream f(path, std::ios::binary);
    constexpr std::uint32_t kFrames = 44100;
    f.write("RIFF", 4);
    put(f, 36 + kFrames * 4, 4);
    f.write("WAVEfmt ", 8);
    put(f, 16, 4);
    put(f, 1, 2);
    put(f, 2, 2);
    put(f, 44100, 4);
    put(f, 44100 * 4, 4);
    put(f, 4, 2);
    put(f, 16, 2);
    f.write("data", 4);
    put(f, kFrames * 4, 4);
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        put(f, i & 0x3FFF, 2);
        put(f, i & 0x3FFF, 2);
    }
}

struct Fixture {
    Fixture() {
        folder = (std::filesystem::temp_directory_path() / "bench-slots-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) return;
        setenv("ORBELDJ_HOME", folder.c_str(), 1);
        sample = (std::filesystem::path(folder) / "pad.wav").string();
        WriteSample(sample);
        engine = std::make_unique<DspEngine>(std::make_unique<IdleHardware>());
    }
    ~Fixture() {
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
    orbel::bench::PrintFigure("slot_file_open_us", reporter.Time("SlotFileOpen/iterations:200/manual_time"));
    orbel::bench::PrintFigure("slot_file_swap_locked_us", reporter.Time("SlotFileSwapLocked/iterations:200/manual_time"));
    benchmark::Shutdown();
    return 0;
}
