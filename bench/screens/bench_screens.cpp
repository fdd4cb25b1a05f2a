// One frame of a whole screen with both decks playing their songs: the
// model's update, the screen's frame tick, drawFrame and the window's
// composition, on the software renderer, as a share of a 60 Hz frame.
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "support/Figures.h"
#include "support/LaunchedShell.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Both decks playing their songs once they can.
struct App : orbel::bench::LaunchedShell {
    explicit App(int orientation)
        : LaunchedShell(orientation, [] {
              AppEngine& engine = *AppCenter::shared().engine();
              auto ready = [&] { return engine.trackA()->canPlay() && engine.trackB()->canPlay(); };
              for (int i = 0; i < 15000 && !ready(); ++i) {
                  platform::runloop::RunLoop::main().runDue();
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
              engine.trackA()->setFrictionOn(true);
              engine.trackB()->setFrictionOn(true);
          }) {}
};

void BM_LandscapeFrame(benchmark::State& state) {
    App app(platform::ui::Orientation::LandscapeLeft);
    for (int i = 0; i < 5; ++i)
        app.tick();
    for (auto _ : state)
        app.tick();
}
BENCHMARK(BM_LandscapeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string home = (fs::temp_directory_path() / "bench-screens-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 1;
    ::setenv("ORBELDJ_HOME", home.c_str(), 1);
    ::setenv("ORBELDJ_RESOURCES", ORBEL_BUILD_RESOURCES_DIR, 1);
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double const landscape = reporter.Time("BM_LandscapeFrame/min_time:2.000");
    orbel::bench::PrintFigure("landscape_frame_ms", landscape);
    orbel::bench::PrintFigure("landscape_frame_share", landscape / (1000.0 / 60));
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(home, ec);
}
