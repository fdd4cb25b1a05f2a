// Cost of one 256-frame stereo block through each effect of the filter,
// modulation and dynamics family, as its slot runs it (in place, tempo first).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "support/Figures.h"
#include "tessel/fx/compressornimbo/CompressorNimbo.h"
#include "tessel/zenta/autowah/AutoWah.h"
#include "tessel/zenta/crusher/Crusher.h"
#include "tessel/zenta/filter/Filter.h"
#include "tessel/zenta/flanger/Flanger.h"
#include "tessel/zenta/fuzz/Fuzz.h"
#include "tessel/zenta/phaser/Phaser.h"
#include "tessel/zenta/stutter/Stutter.h"

namespace Zenta = Orbel::Tessel::FX::Zenta;

namespace {

// Runs each effect over one block of noise again and again and prints the time per block in
// microseconds. Each BM_ function builds its effect, sets a few parameters and passes it to the
// shared Run template, which prepares it and holds the timed loop. main finds the results by
// benchmark name.
constexpr int kBlock = 256;

// T needs Initialize, SetSampleRate, SetMaxBufferSize and Process; SetBPM is optional. The tempo
// flag matters only for effects that have it.
template <typename T>
void Run(benchmark::State& state, T& fx, bool tempo) {
    fx.Initialize();
    fx.SetSampleRate(44100.0f);
    fx.SetMaxBufferSize(kBlock);
    // The fixed seed gives every effect and every run the same noise, which keeps the figures
    // comparable.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-0.8f, 0.8f);
    std::vector<float> l(kBlock), r(kBlock);
    for (int i = 0; i < kBlock; ++i)
        l[i] = r[i] = d(rng);
    // Input and output point at the same buffers, so each block's output is the next block's input
    // and the noise is not refreshed between iterations.
    float* io[2] = {l.data(), r.data()};
    float const* in[2] = {l.data(), r.data()};
    float pos = 0.0f;
    for (auto _ : state) {
        // Decided at compile time: for an effect without SetBPM the call is dropped, so the
        // template still compiles for it.
        if constexpr (requires { fx.SetBPM(1.0f, 0, 0.0f); }) {
            if (tempo)
                fx.SetBPM(128.0f, 0, pos);
        }
        // Position climbs by 0.003 a block and returns to 0 once it reaches about 0.99, so it runs
        // through roughly 330 blocks before starting again and stays below 1.
        pos = pos < 0.99f ? pos + 0.003f : 0.0f;
        fx.Process(in, io, kBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    // Items are frames, so the library also reports frames per second.
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_Crusher(benchmark::State& state) {
    Zenta::Crusher::Stereo fx;
    Run(state, fx, false);
}
void BM_Filter48(benchmark::State& state) {
    Zenta::Filter::Stereo fx;
    fx.Slope(Zenta::Filter::Module::kSlope48);
    fx.Freq(2000.0f);
    fx.Reso(1.0f);
    Run(state, fx, false);
}
void BM_Flanger(benchmark::State& state) {
    Zenta::Flanger::Stereo fx;
    fx.Delay(5u);
    fx.Feedback(0.7f);
    Run(state, fx, false);
}
void BM_Fuzz(benchmark::State& state) {
    Zenta::Fuzz::Stereo fx;
    fx.Drive(0.8f);
    Run(state, fx, false);
}
void BM_Compressor(benchmark::State& state) {
    Orbel::Tessel::FX::CompressorNimbo::Stereo fx;
    fx.Threshold(-20.0f);
    Run(state, fx, false);
}
// Passes true, so the tempo and the moving position are sent before every block.
void BM_Stutter(benchmark::State& state) {
    Zenta::Stutter::Stereo fx;
    fx.Depth(1.0f);
    Run(state, fx, true);
}
void BM_Phaser(benchmark::State& state) {
    Zenta::Phaser::Stereo fx;
    fx.Int(0.7f);
    Run(state, fx, true);
}
void BM_AutoWah(benchmark::State& state) {
    Zenta::AutoWah::Stereo fx;
    fx.Depth(0.9f);
    fx.Speed(0);
    Run(state, fx, true);
}

// The registered function name is the key main rebuilds as "BM_" plus an entry of names; renaming
// one means changing the other.
BENCHMARK(BM_Crusher);
BENCHMARK(BM_Filter48);
BENCHMARK(BM_Flanger);
BENCHMARK(BM_Fuzz);
BENCHMARK(BM_Compressor);
BENCHMARK(BM_Stutter);
BENCHMARK(BM_Phaser);
BENCHMARK(BM_AutoWah);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A 256-frame block lasts 5805 us at 44100 Hz.
    char const* names[] = {"Crusher", "Filter48", "Flanger", "Fuzz", "Compressor", "Stutter", "Phaser", "AutoWah"};
    // Paired with names by index, so both arrays must keep the same order and length, and the loop
    // bound of 8 must follow them. The times come in the default nanoseconds and are divided by
    // 1000.
    char const* figures[] = {"crusher_us_per_block", "filter48_us_per_block",   "flanger_us_per_block",
                             "fuzz_us_per_block",    "compressor_us_per_block", "stutter_us_per_block",
                             "phaser_us_per_block",  "autowah_us_per_block"};
    for (int i = 0; i < 8; ++i)
        orbel::bench::PrintFigure(figures[i], reporter.Time(std::string("BM_") + names[i]) / 1000.0);
    benchmark::Shutdown();
    return 0;
}
