// One frame of the portrait screen with both decks playing their start-up
// songs on the null device: the model's frame, the screen's tick, the GL
// scene with the turntables, the waveform's easing and the window's
// composition, on the software renderer, as a share of a 60 Hz frame. The
// audio of each frame is rendered outside the timing.
#include "audio/device/NullAudioHardware.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/files/Folders.h"
#include "platform/gl/Context.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Window.h"
#include "screens/portrait/PortraitController.h"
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

struct Portrait {
    Portrait() {
        platform::runloop::RunLoop::main().reset(clock);
        AppServices s;
        s.images = std::make_shared<ShellImageService>();
        s.artwork = std::make_shared<ShellArtworkTextureService>();
        s.statusBar = std::make_shared<StatusBarOrientation>();
        s.userDefaults = std::make_shared<platform::UserDefaults>(platform::files::DesktopFolders().defaultsFile());
        s.makeAudioHardware = [this]() -> std::unique_ptr<AudioHardware> {
            auto made = std::make_unique<NullAudioHardware>(
                [](std::function<void()> call) { platform::runloop::RunLoop::main().post(std::move(call)); },
                NullAudioHardware::Options{});
            hardware = made.get();
            return made;
        };
        AppCenter::setServices(s);
        delegate = std::make_shared<AppDelegate>(1);
        delegate->launch();
        AppCenter::shared().applicationDidBecomeActive();
        clock->advance(2.5);  // past the set-up and the start-up songs' openings
        auto& engine = *AppCenter::shared().engine();
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(engine.trackA()->canPlay() && engine.trackB()->canPlay()) && std::chrono::steady_clock::now() < end)
            if (platform::runloop::RunLoop::main().runDue() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        main().stopDisplayLinkAnimation();  // the benchmark ticks by hand
        engine.trackA()->setFrictionOn(true);
        engine.trackB()->setFrictionOn(true);
    }
    ~Portrait() {
        main().tearDown();
        AppCenter::resetShared();
        AppCenter::setServices({});
        platform::runloop::RunLoop::main().reset();
    }
    AppMainController& main() { return *delegate->mainController(); }
    void audio() {
        float in[128]{}, out[256];
        for (int left = 736; left > 0; left -= 128)
            if (hardware)
                hardware->Pump(left < 128 ? left : 128, in, 1, out);
    }
    void frame() {
        clock->advance(1.0 / 60);
        main().displayLinkTime();
        delegate->mainWindow()->compose();
        glFinish();  // the frame counts once the renderer has finished it
    }
    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>(0.0);
    std::shared_ptr<AppDelegate> delegate;
    NullAudioHardware* hardware = nullptr;
};

void BM_PortraitFrame(benchmark::State& state) {
    Portrait p;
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
BENCHMARK(BM_PortraitFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    double ms = reporter.Time("BM_PortraitFrame/min_time:2.000");
    orbel::bench::PrintFigure("portrait_frame_ms", ms);
    orbel::bench::PrintFigure("portrait_frame_share", ms / (1000.0 / 60));
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(home, ec);
}
