// One frame of the portrait, then the landscape screen with both decks
// playing their start-up songs on the null device: the model's frame, the screen's tick, the GL
// scene with the turntables, the waveform's easing and the window's
// composition, on the software renderer, as a share of a 60 Hz frame. The
// audio of each frame is rendered outside the timing.
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "support/Figures.h"
#include "support/LaunchedShell.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

void playingFrames(benchmark::State& state, int orientation) {
    orbel::bench::LaunchedShell p(orientation);
    auto& engine = *AppCenter::shared().engine();
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(engine.trackA()->canPlay() && engine.trackB()->canPlay()) && std::chrono::steady_clock::now() < end)
        if (platform::runloop::RunLoop::main().runDue() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine.trackA()->setFrictionOn(true);
    engine.trackB()->setFrictionOn(true);
    for (int i = 0; i < 30; ++i) {
        p.audio();
        p.frame();
    }
    for (auto _ : state) {
        state.PauseTiming();
        p.audio();
        state.ResumeTiming();
        p.frame();
    }
}

void BM_PortraitFrame(benchmark::State& state) { playingFrames(state, 1); }
BENCHMARK(BM_PortraitFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LandscapeFrame(benchmark::State& state) { playingFrames(state, 3); }
BENCHMARK(BM_LandscapeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    orbel::bench::ScopedBenchHome home("bench-screens", ORBEL_BUILD_RESOURCES_DIR);
    if (!home.ok())
        return 1;
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ms = reporter.Time("BM_PortraitFrame/min_time:2.000");
    orbel::bench::PrintFigure("portrait_frame_ms", ms);
    orbel::bench::PrintFigure("portrait_frame_share", ms / (1000.0 / 60));
    double const landscape = reporter.Time("BM_LandscapeFrame/min_time:2.000");
    orbel::bench::PrintFigure("landscape_frame_ms", landscape);
    orbel::bench::PrintFigure("landscape_frame_share", landscape / (1000.0 / 60));
    benchmark::Shutdown();
}
