#pragma once
// The application as it launches, for frame benchmarks: the shell over the
// model on an unpaced null device, the main loop on a test clock past the
// set-up and the start-up songs' openings, the display link stopped so that
// the benchmark ticks by hand. Each benchmark binary's home is a fresh
// folder (ScopedBenchHome in main).

#include "audio/device/NullAudioHardware.h"
#include "model/center/AppCenter.h"
#include "platform/files/Folders.h"
#include "platform/gl/Context.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Window.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppMainController.h"
#include "screens/shell/ShellServices.h"

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace orbel::bench {

// ORBELDJ_HOME in a fresh temporary folder, the build's resources, a headless
// software renderer; the folder goes at the end.
class ScopedBenchHome {
public:
    ScopedBenchHome(char const* name, char const* resources) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        home_ = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        ok_ = mkdtemp(home_.data()) != nullptr;
        ::setenv("ORBELDJ_HOME", home_.c_str(), 1);
        ::setenv("ORBELDJ_RESOURCES", resources, 1);
    }
    ~ScopedBenchHome() {
        std::error_code ec;
        if (ok_)
            std::filesystem::remove_all(home_, ec);
    }
    ScopedBenchHome(ScopedBenchHome const&) = delete;
    ScopedBenchHome& operator=(ScopedBenchHome const&) = delete;
    bool ok() const { return ok_; }

private:
    std::string home_;
    bool ok_ = false;
};

struct LaunchedShell {
    // more adds to the services before the shell starts.
    explicit LaunchedShell(int orientation = 1, std::function<void(AppServices&)> const& more = {}) {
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
        if (more)
            more(s);
        AppCenter::setServices(s);
        delegate = std::make_shared<AppDelegate>(orientation);
        delegate->launch();
        AppCenter::shared().applicationDidBecomeActive();
        clock->advance(2.5);                // past the set-up and the start-up songs' openings
        main().stopDisplayLinkAnimation();  // the benchmark ticks by hand
    }
    ~LaunchedShell() {
        main().tearDown();
        AppCenter::resetShared();
        AppCenter::setServices({});
        platform::runloop::RunLoop::main().reset();
    }
    LaunchedShell(LaunchedShell const&) = delete;
    LaunchedShell& operator=(LaunchedShell const&) = delete;

    AppMainController& main() { return *delegate->mainController(); }
    // One frame: the clock, the model's and the screens' tick with the GL
    // scene, the window's composition, finished by the renderer.
    void frame() {
        clock->advance(1.0 / 60);
        main().displayLinkTime();
        delegate->mainWindow()->compose();
        glFinish();
    }
    // One frame's worth of audio through the null device.
    void audio() {
        float in[128]{}, out[256];
        for (int left = 736; left > 0; left -= 128)
            if (hardware)
                hardware->Pump(left < 128 ? left : 128, in, 1, out);
    }

    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>(0.0);
    std::shared_ptr<AppDelegate> delegate;
    NullAudioHardware* hardware = nullptr;
};

}  // namespace orbel::bench
