// One frame tick of the launched shell on the null device: the model's
// update, drawFrame of both turning decks and the window's composition, on
// the software renderer, as a share of a 60 Hz frame.
#include "model/physics/DeckPhisic.h"
#include "support/Figures.h"
#include "support/LaunchedShell.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ShellFrameTick(benchmark::State& state) {
    orbel::bench::LaunchedShell shell(1);
    for (auto const& d : {AppCenter::shared().deckPhisicA(), AppCenter::shared().deckPhisicB()}) {
        d->setMotorOn(true);
        d->setPlayOn(true);
    }
    for (int i = 0; i < 5; ++i)
        shell.frame();
    for (auto _ : state)
        shell.frame();
}
BENCHMARK(BM_ShellFrameTick)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    orbel::bench::ScopedBenchHome home("bench-shell", ORBEL_BUILD_RESOURCES_DIR);
    if (!home.ok())
        return 1;
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ms = reporter.Time("BM_ShellFrameTick/min_time:2.000");
    orbel::bench::PrintFigure("frame_tick_ms", ms);
    orbel::bench::PrintFigure("frame_tick_share", ms / (1000.0 / 60));
    benchmark::Shutdown();
}
