#pragma once
// The shell launched as the application launches it, on the null device and
// a test clock, in one orientation, past its set-up and the start-up songs'
// openings; the display link stopped so that a benchmark ticks frames by
// hand. Needs ORBELDJ_HOME and ORBELDJ_RESOURCES set.

#include "audio/device/NullAudioHardware.h"
#include "model/center/AppCenter.h"
#include "platform/files/Folders.h"
#include "platform/gl/Context.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Window.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppMainController.h"
#include "screens/shell/ShellServices.h"

#include <functional>
#include <memory>

namespace orbel::bench {

struct LaunchedShell {
    // ready runs between the set-up and the stopping of the display link.
    explicit LaunchedShell(int orientation, std::function<void()> const& ready = {}) {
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
        clock->advance(2.5);  // past the set-up and the start-up songs
        if (ready)
            ready();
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
    // One frame: the clock, the frame tick, the window's composition.
    void tick() {
        clock->advance(1.0 / 60);
        main().displayLinkTime();
        delegate->mainWindow()->compose();
        glFinish();  // the frame counts once the renderer has finished it
    }

    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>(0.0);
    std::shared_ptr<AppDelegate> delegate;
};

}  // namespace orbel::bench
