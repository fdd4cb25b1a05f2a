// orbeldj: the application.
//
//   orbeldj [--audio null|default] [--orientation 1..4]
//           [--screenshot FILE --after SECONDS] [--script FILE]

#include "audio/device/AudioHardware.h"
#include "audio/device/NullAudioHardware.h"
#include "libraries/media/MediaLibraryModel.h"
#include "libraries/mediabrowser/MediaSelector.h"
#include "libraries/recorderbrowser/DJRB_MainViewController.h"
#include "libraries/samplebrowser/DJSB_MainViewController.h"
#include "model/center/AppCenter.h"
#include "model/route/MonitoredInputRoute.h"
#include "model/services/AppServices.h"
#include "model/services/PanelService.h"
#include "platform/files/Folders.h"
#include "platform/media/MediaLibrary.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputScript.h"
#include "platform/ui/Window.h"
#include "screens/dialogs/ModalProgressPanel.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/ShellServices.h"
#include "sharing/server/MakerServerFactories.h"
#include "screens/shell/UXAlertService.h"

#include <charconv>
#include <exception>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns the command line into Options, reads an optional input script, installs the services and
// then hands control to the platform application with an AppDelegate. A bad option or script ends
// the program with status 2 before the library, the services or the window are touched. Services
// and panel classes are in place before the delegate is built. The screenshot timer and the input
// script are set up before the run starts, and both reach the window through the delegate. The
// music library belongs to main, which detaches it from the shared model after the run.
struct Options {
    bool nullAudio = false;
    int orientation = 1;
    std::string screenshot;
    double after = 3.0;
    std::string script;
};

void usage() {
    std::fprintf(stderr,
                 "usage: orbeldj [--audio null|default] [--orientation 1..4] [--screenshot FILE --after SECONDS]\n"
                 "               [--script FILE]\n");
}

// Succeeds only when the whole text is a number: "2x" reads as 2 but stops short of the end and
// fails, and empty text fails with an error code. In the "2x" case out has already been written,
// so callers must not use it after false.
template <class T>
bool number(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Fills o from left to right, so a repeated option keeps its last value and an absent one its
// default. On false, o may be half filled; main then prints the usage and drops it.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Captures i by reference, so taking a value also moves the outer loop past it. An option
        // at the very end of the line has no value and gives false without reading beyond argv.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc)
                return false;
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--audio") {
            if (!value(v) || (v != "null" && v != "default"))
                return false;
            o.nullAudio = v == "null";
        } else if (a == "--orientation") {
            // The range is tested only after number() has succeeded, so 4 passes while 5, 0 and
            // "1a" are refused.
            if (!value(v) || !number(v, o.orientation) || o.orientation < 1 || o.orientation > 4)
                return false;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty())
                return false;
            o.screenshot = std::string(v);
        } else if (a == "--script") {
            if (!value(v) || v.empty())
                return false;
            o.script = std::string(v);
        } else if (a == "--after") {
            // Written as a negated >= because from_chars accepts "nan": every comparison with NaN
            // is false, so a plain "< 0" test would let it through.
            if (!value(v) || !number(v, o.after) || !(o.after >= 0))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Opens no sound device. It stores a factory in makeAudioHardware, and the hardware comes into
// being only when that factory is called.
AppServices makeServices(Options const& o) {
    AppServices s;
    s.alerts = std::make_shared<UXAlertService>();
    auto panels = std::make_shared<PanelRegistry>();
    MediaSelector::registerClasses(panels.get());
    panels->registerClass(RecordingsBrowserPanel::kClassName, &DJRB_MainViewController::newPanel);
    s.panels = panels;
    s.progressPanel = ModalProgressPanel::shared();
    s.images = std::make_shared<ShellImageService>();
    s.artwork = std::make_shared<ShellArtworkTextureService>();
    s.statusBar = std::make_shared<StatusBarOrientation>();
    s.userDefaults = std::make_shared<platform::UserDefaults>(platform::files::DesktopFolders().defaultsFile());
    // Both hardware factories carry a copy of this function, so whatever a device posts through it
    // runs on the main run loop and not on the thread that posted it.
    auto post = [](std::function<void()> call) { platform::runloop::RunLoop::main().post(std::move(call)); };
    if (o.nullAudio)
        s.makeAudioHardware = [post]() -> std::unique_ptr<AudioHardware> {
            return std::make_unique<PacedNullAudioHardware>(post);
        };
    else
        s.makeAudioHardware = [post]() { return AudioHardware::Create(post); };
    // The null device stands for no sound hardware at all: no route either.
    if (!o.nullAudio)
        s.inputRoute = std::make_shared<MonitoredInputRoute>();
    installMakerServerFactories(s);
    return s;
}

}  // namespace

// Fontconfig keeps its patterns for the life of the process (Pango holds its
// configuration), which LeakSanitizer reports at exit; they are not ours.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    std::vector<platform::ui::InputStep> steps;
    if (!options.script.empty()) {
        // A line above 0 places the error in the script; otherwise the message concerns the file
        // as a whole and is printed without a line.
        if (auto error = platform::ui::InputScript::parseFile(options.script, steps)) {
            if (error->line > 0)
                std::fprintf(stderr, "orbeldj: %s line %d: %s\n", options.script.c_str(), error->line,
                             error->message.c_str());
            else
                std::fprintf(stderr, "orbeldj: %s %s\n", options.script.c_str(), error->message.c_str());
            return 2;
        }
    }
    // The music library is indexed in the background; the picker lists what
    // is indexed when it opens.
    std::unique_ptr<platform::media::MediaLibrary> library;
    // A missing library is not fatal. If opening throws, library stays null and the model is given
    // null; if only beginScan throws, the opened library is already assigned and is still used.
    try {
        library = platform::media::MediaLibrary::openDesktopLibrary(std::nullopt);
        library->beginScan();
    } catch (std::exception const& e) {
        std::fprintf(stderr, "orbeldj: no music library (%s)\n", e.what());
    }
    // The model gets a plain pointer while main keeps ownership, so the pointer has to be cleared
    // after the run, before library is destroyed on return.
    MediaLibraryModel::shared().setMediaLibrary(library.get());
    AppCenter::setServices(makeServices(options));
    DJSB_MainViewController::registerClasses();
    auto delegate = std::make_shared<AppDelegate>(options.orientation);
    auto& app = platform::ui::Application::shared();

    // Declared outside the block below so that main holds the timer for the whole run.
    std::shared_ptr<platform::runloop::Timer> shot;
    // Written by the screenshot callback through a reference, which holds because main's frame
    // outlives the run.
    int status = 0;
    if (!options.screenshot.empty()) {
        std::string file = options.screenshot;
        shot = platform::runloop::RunLoop::main().scheduleTimer(
            options.after, false,
            [delegate, file, &status, &app] {
                auto window = delegate->mainWindow();
                auto picture = window ? window->snapshot() : nullptr;
                // No window, no picture and a failed write all end here: status becomes 1, and the
                // application still terminates instead of waiting for someone to close it.
                if (!picture || !picture->writePng(file)) {
                    std::fprintf(stderr, "orbeldj: cannot write the screenshot %s\n", file.c_str());
                    status = 1;
                }
                app.terminate();  // ends as a close of the window does
            },
            platform::runloop::Mode::Common);
    }
    // Times count from here, as the screenshot's does.
    std::unique_ptr<platform::ui::InputScript> script;
    if (!steps.empty()) {
        // The window is asked for through a function because it need not exist yet: app.run has
        // not been called. The steps are moved out, so the vector must not be used afterwards.
        script = std::make_unique<platform::ui::InputScript>(
            std::move(steps), [delegate] { return delegate->mainWindow(); },
            [file = options.script](platform::ui::InputStep const& step, std::string const& what) {
                std::fprintf(stderr, "orbeldj: %s line %d: %s\n", file.c_str(), step.line, what.c_str());
            });
        script->start();
    }
    // Blocks until the application ends. The program name is left out of the arguments passed on.
    int result = app.run(delegate, std::vector<std::string>(argv + 1, argv + argc));
    MediaLibraryModel::shared().setMediaLibrary(nullptr);
    // A failure of the run takes precedence; with a result of 0, a failed screenshot still makes
    // the process exit with 1.
    return result != 0 ? result : status;
}
