// Cost of the toolkit's hot loops: the biquad the kill EQ and effects run per
// sample, and the 1024-point transform of the beat detector.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "support/Figures.h"
#include "tessel/tk/FFT.h"
#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Filters.h"

using namespace Orbel::Tessel::TK;

namespace {

// The generator is seeded with a constant, so each run measures the same samples and timings can
// be compared between builds.
std::vector<float> Noise(int n) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

void BM_Biquad128(benchmark::State& state) {
    float b[3], a[2];
    Filter::MakeRBJLowShelving(b, a, 1, -40, 250, 0.7f, 44100);
    Filter::FilterOrder2_NEON f;
    // Design, reset and coefficients come before the timed loop, which leaves only Process in the
    // measurement.
    f.Initialize();
    f.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    auto in = Noise(128);
    std::vector<float> out(128);
    for (auto _ : state) {
        f.Process(in.data(), out.data(), 128);
        // Nothing reads the output, so this keeps the compiler from dropping the filtering as dead
        // work.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_Biquad128)->Unit(benchmark::kNanosecond);

void BM_FFT1024(benchmark::State& state) {
    // The transform object is built once outside the loop, so its set-up does not count towards
    // the time of a transform.
    FFT::OneShot fft(1024);
    auto x = Noise(1024);
    for (auto _ : state) {
        fft.Forward(x.data());
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_FFT1024)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // One iteration filters 128 samples, so the time of a call is divided by 128: 256 ns a call
    // would print as 2 ns per sample.
    orbel::bench::PrintFigure("biquad_ns_per_sample", reporter.Time("BM_Biquad128") / 128.0);
    orbel::bench::PrintFigure("fft1024_us", reporter.Time("BM_FFT1024"));
    benchmark::Shutdown();
    return 0;
}
