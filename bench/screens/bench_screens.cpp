// One frame of a whole screen with both decks playing their songs: the
// model's update, the screen's frame tick, drawFrame and the window's
// composition, on the software renderer, as a share of a 60 Hz frame.
#include "audio/device/NullAudioHardware.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/files/Folders.h"
#include "platform/gl/Context.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppMainController.h"
#include "screens/shell/ShellServices.h"
#include "support/Figures.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct App {
    explicit App(int orientation) {
        platform::runloop::RunLoop::main().reset(clock);
        AppServices s;
        s.images = std::make_shared<ShellImageService>();
        s.artwork = std::make_shared<ShellArtworkTextureService>();
        s.statusBar = std::make_shared<StatusBarOrientation>();
        s.userDefaults = std::make_shared<platform::UserDefaults>(platform::files::DesktopFolders().defaultsFile());
        s.makeAudioHardware = []() -> std::unique_ptr<AudioHardware> {
            return std::make_unique<NullAudioHardware>(
                [](std::function<void()> call) { platform::runloop::RunLoop::main().post(std::move(call)); },
                NullAudioHardware::Options{});
        };
        AppCenter::setServices(s);
        delegate = std::make_shared<AppDelegate>(orientation);
        delegate->launch();
        AppCenter::shared().applicationDidBecomeActive();
        clock->advance(2.5);  // past the set-up and the start-up songs' openings
        AppEngine& engine = *AppCenter::shared().engine();
        auto ready = [&] { return engine.trackA()->canPlay() && engine.trackB()->canPlay(); };
        for (int i = 0; i < 15000 && !ready(); ++i) {
            platform::runloop::RunLoop::main().runDue();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        main().stopDisplayLinkAnimation();  // the benchmark ticks by hand
        engine.trackA()->setFrictionOn(true);
        engine.trackB()->setFrictionOn(true);
    }
    ~App() {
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
