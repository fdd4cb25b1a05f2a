// Offline beat detection over a five-minute generated drum song, driven the
// way song analysis drives it: whole song fed in blocks, then extraction.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "BeatSignals.h"
#include "support/Figures.h"
#include "tessel/fx/beatdetection/BeatDetection_Module.h"
#include "tessel/tk/Denormals.h"

using Orbel::Tessel::FX::BeatDetection::Module;

namespace {

// Feeds a generated drum song to the beat detector and reports seconds of audio handled per second
// of CPU time. The song is made once, outside the timed loop; each iteration takes a fresh Module
// through initialising, length and rate, feeding, extraction and deinitialising.
double const kSeconds = 300.0;

void BM_BeatDetection(benchmark::State& state) {
    auto const song = orbel::test::beats::MakeSong(orbel::test::beats::Kind::Drums, 124.0, kSeconds, 0.02);
    // Stays in force until the function returns, so it covers every iteration.
    Orbel::Tessel::TK::ScopedFlushDenormals flush;
    int const frames = song.Frames();
    for (auto _ : state) {
        Module m;
        m.Initialize();
        m.SetInputLength(frames);
        m.SetInputSampleRate(44100);
        // The last block is cut to what remains: 13,230,000 frames would give 322 full blocks and
        // one of 40,880.
        for (int at = 0; at < frames; at += 40960) {
            float const* in[2] = {song.left.data() + at, song.right.data() + at};
            m.Feed(in, std::min(40960, frames - at));
        }
        std::vector<int> beats;
        float bpm = 0;
        m.ExtractBeats(beats, bpm);
        benchmark::DoNotOptimize(beats.data());
        m.Deinitialize();
    }
    // Seconds of audio per second of CPU.
    state.counters["realtime_factor"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// CPU time is the default measure, which is what makes the counter a rate per CPU second.
BENCHMARK(BM_BeatDetection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    orbel::bench::PrintFigure("beat_detection_realtime_factor",
                              reporter.Counter("BM_BeatDetection", "realtime_factor"));
    benchmark::Shutdown();
}
