// One frame tick of the launched shell on the null device: the model's
// update, drawFrame of both turning decks and the window's composition, on
// the software renderer, as a share of a 60 Hz frame.
#include "model/center/AppCenter.h"
#include "model/physics/DeckPhisic.h"
#include "support/Figures.h"
#include "support/LaunchedShell.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Both decks turning.
struct Shell : orbel::bench::LaunchedShell {
    Shell()
        : LaunchedShell(1, [] {
              for (auto const& d : {AppCenter::shared().deckPhisicA(), AppCenter::shared().deckPhisicB()}) {
                  d->setMotorOn(true);
                  d->setPlayOn(true);
              }
          }) {}
};

void BM_ShellFrameTick(benchmark::State& state) {
    Shell shell;
    for (int i = 0; i < 5; ++i)
        shell.tick();
    for (auto _ : state)
        shell.tick();
}
BENCHMARK(BM_ShellFrameTick)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string home = (fs::temp_directory_path() / "bench-shell-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 1;
    ::setenv("ORBELDJ_HOME", home.c_str(), 1);
    ::setenv("ORBELDJ_RESOURCES", ORBEL_BUILD_RESOURCES_DIR, 1);
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ms = reporter.Time("BM_ShellFrameTick/min_time:2.000");
    orbel::bench::PrintFigure("frame_tick_ms", ms);
    orbel::bench::PrintFigure("frame_tick_share", ms / (1000.0 / 60));
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(home, ec);
}
