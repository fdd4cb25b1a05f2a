// One frame tick of the launched shell on the null device: the model's
// update, drawFrame of both turning decks and the window's composition, on
// the software renderer, as a share of a 60 Hz frame.
#include "audio/device/NullAudioHardware.h"
#include "model/center/AppCenter.h"
#include "model/physics/DeckPhisic.h"
#include "platform/files/Folders.h"
#include "platform/gl/Context.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Window.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppMainController.h"
#include "screens/shell/ShellServices.h"
#include "support/Figures.h"
#include "support/ShellBench.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Shell {
    Shell() {
        platform::runloop::RunLoop::main().reset(clock);
        AppServices s = orbel::bench::shellBenchServices();
        AppCenter::setServices(s);
        delegate = std::make_shared<AppDelegate>(1);
        delegate->launch();
        AppCenter::shared().applicationDidBecomeActive();
        clock->advance(2.5);                // past the set-up and the start-up songs
        main().stopDisplayLinkAnimation();  // the benchmark ticks by hand
        for (auto const& d : {AppCenter::shared().deckPhisicA(), AppCenter::shared().deckPhisicB()}) {
            d->setMotorOn(true);
            d->setPlayOn(true);
        }
    }
    ~Shell() {
        main().tearDown();
        AppCenter::resetShared();
        AppCenter::setServices({});
        platform::runloop::RunLoop::main().reset();
    }
    AppMainController& main() { return *delegate->mainController(); }
    void tick() {
        clock->advance(1.0 / 60);
        main().displayLinkTime();
        delegate->mainWindow()->compose();
        glFinish();  // the frame counts once the renderer has finished it
    }
    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>(0.0);
    std::shared_ptr<AppDelegate> delegate;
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
    orbel::bench::ShellBenchHome home("bench-shell");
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
