// One forced position update of a 320-point waveform view under cursor
// focus (zoom 300 on a 600 s song): every tile of the pool resampled and
// its envelope drawn into its Cairo backing at scale 2. The same step on a
// 60 s song shows that the work does not grow with the song.
#include "platform/runloop/RunLoop.h"
#include "platform/ui/LayoutLoader.h"
#include "screens/waveform/WaveformViewController.h"
#include "support/Figures.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class Strip {
public:
    explicit Strip(double seconds) {
        controller = std::make_shared<WaveformViewController>();
        auto view = controller->view();
        view->setFrame({0, 0, 320, 50});
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ceil(seconds * 44100 / 440)));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t((i * 37) % 256);
        controller->setDurationSeconds(float(seconds));
        controller->setWaveData(std::make_shared<std::vector<std::uint8_t> const>(std::move(bytes)));
        controller->setFocusOnCursor(true);
        for (int i = 0; i < 30; ++i)
            controller->setPositionCursor(0.5f);
        step();
    }
    void step() {
        controller->reapplyWaveformSubviewsAndForce();
        for (auto const& tile : controller->wavesDisplay()->subviews())
            tile->displayIfNeeded(2);
    }
    std::shared_ptr<WaveformViewController> controller;
};

void BM_WaveformStep600s(benchmark::State& state) {
    Strip strip(600);
    for (auto _ : state)
        strip.step();
}
BENCHMARK(BM_WaveformStep600s)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_WaveformStep60s(benchmark::State& state) {
    Strip strip(60);
    for (auto _ : state)
        strip.step();
}
BENCHMARK(BM_WaveformStep60s)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("ORBELDJ_RESOURCES", ORBEL_SOURCE_RESOURCES_DIR, 0);
    platform::runloop::RunLoop::main();
    WaveformViewController::registerLayoutClasses();
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double const ms600 = reporter.Time("BM_WaveformStep600s/min_time:1.000");
    double const ms60 = reporter.Time("BM_WaveformStep60s/min_time:1.000");
    orbel::bench::PrintFigure("waveform_step_ms", ms600);
    orbel::bench::PrintFigure("waveform_step_share", ms600 / (1000.0 / 60));
    orbel::bench::PrintFigure("waveform_step_ratio_600s_60s", ms60 > 0 ? ms600 / ms60 : 0);
    benchmark::Shutdown();
}
