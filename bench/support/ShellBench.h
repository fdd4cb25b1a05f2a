#pragma once
// What the benchmarks of the launched shell share: a fresh home and the
// build's resources for the run, and the shell's services over a null audio
// device on the main run loop.

#include "audio/device/NullAudioHardware.h"
#include "model/services/AppServices.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/runloop/RunLoop.h"
#include "screens/shell/ShellServices.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace orbel::bench {

// ORBELDJ_HOME in a fresh temporary folder, removed at the end; the
// renderer headless and in software.
class ShellBenchHome {
public:
    explicit ShellBenchHome(char const* name) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        home_ = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        ok_ = mkdtemp(home_.data()) != nullptr;
        ::setenv("ORBELDJ_HOME", home_.c_str(), 1);
        ::setenv("ORBELDJ_RESOURCES", ORBEL_BUILD_RESOURCES_DIR, 1);
    }
    ~ShellBenchHome() {
        std::error_code ec;
        if (ok_)
            std::filesystem::remove_all(home_, ec);
    }
    ShellBenchHome(ShellBenchHome const&) = delete;
    ShellBenchHome& operator=(ShellBenchHome const&) = delete;
    bool ok() const { return ok_; }

private:
    std::string home_;
    bool ok_ = false;
};

// The shell's images, textures, status bar and defaults, and a null audio
// device that posts to the main run loop.
inline AppServices shellBenchServices() {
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
    return s;
}

}  // namespace orbel::bench
