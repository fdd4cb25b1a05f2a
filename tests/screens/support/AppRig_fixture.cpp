/*
 * Starts a complete app shell for a screen test, drives it with touches or an input script, and
 * reads back what it draws. The constructor writes and scans the songs inside the shell rig's
 * callback, then settles the shell if asked. Touches are converted to window coordinates and
 * handed to the window, while outlets are looked up by path. frame() stores its picture in `last`,
 * which probe() reads, so a test that changes something must call frame() again before probing.
 */
#include "screens/support/AppRig.h"

#include "platform/media/songs/SongMaker.h"
#include "platform/ui/OutletNames.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace screen_test {

// The environment values are set with overwrite 0, so a driver chosen by whoever runs the tests
// wins.
AppRig::AppRig(Options options) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    platform::ui::Image::clearCache();
    auto songs = options.songs;
    auto prepare = options.prepare;
    // The callback holds the local copies by reference, so it has to run before this constructor
    // returns.
    shell = std::make_unique<screens_test::ShellRig>(options.orientation, [&](model_test::ModelRig& rig) {
        for (std::size_t i = 0; i < songs.size(); ++i) {
            auto const path = rig.musicFolder() / ("s" + std::to_string(i) + ".wav");
            std::filesystem::create_directories(path.parent_path());
            model_test::writeBeatSong(path, songs[i]);
            orbel::test::tagSong(path, {"Song " + std::to_string(i), "X", "Album", "", unsigned(i + 1)});
        }
        // The scan comes after the last file is written and before prepare, which therefore finds
        // the songs in the library.
        if (!songs.empty())
            rig.scanLibrary();
        if (prepare)
            prepare(rig);
    });
    if (options.settle)
        shell->settle();
}

AppRig::~AppRig() {
    // Touches are cancelled first because the window goes away with the shell.
    window().cancelAllTouches();
    shell.reset();
    platform::ui::outlets::clear();
    platform::ui::Image::clearCache();
}

bool AppRig::waitForStartupSongs() {
    step(2.1);
    return pumpUntil([&] { return deckA().canPlay() && deckB().canPlay(); });
}

void AppRig::down(View const& v, Point p, std::uint64_t finger) {
    window().touchDown(finger, v.convertPointToView(p, nullptr));
}

void AppRig::move(View const& v, Point p, std::uint64_t finger) {
    window().touchMove(finger, v.convertPointToView(p, nullptr));
}

void AppRig::up(View const& v, Point p, std::uint64_t finger) {
    window().touchUp(finger, v.convertPointToView(p, nullptr));
}

void AppRig::cancel(std::uint64_t finger) { window().touchCancel(finger); }

void AppRig::tap(View const& v, std::uint64_t finger) {
    auto b = v.bounds();
    Point c{b.x() + b.width() / 2, b.y() + b.height() / 2};
    down(v, c, finger);
    up(v, c, finger);
}

void AppRig::tapAt(Point p, std::uint64_t finger) {
    window().touchDown(finger, p);
    window().touchUp(finger, p);
}

std::shared_ptr<platform::ui::View> AppRig::outlet(std::string_view path) const {
    return platform::ui::outlets::resolve(path);
}

bool AppRig::tap(std::string_view path, std::uint64_t finger) {
    auto v = outlet(path);
    if (!v)
        return false;
    tap(*v, finger);
    return true;
}

std::unique_ptr<platform::ui::InputScript> AppRig::play(std::string_view text) {
    std::vector<platform::ui::InputStep> steps;
    // A script that doesn't parse fails the test and gives null, so callers check the result
    // before using it.
    if (auto error = platform::ui::InputScript::parse(text, steps)) {
        ADD_FAILURE() << "script line " << error->line << ": " << error->message;
        return nullptr;
    }
    // Both callbacks capture this rig, so the script must not outlive it.
    auto script = std::make_unique<platform::ui::InputScript>(
        std::move(steps), [this]() -> std::shared_ptr<platform::ui::Window> { return shell->delegate->mainWindow(); },
        [this](platform::ui::InputStep const& step, std::string const& what) {
            scriptReports.push_back("line " + std::to_string(step.line) + ": " + what);
        });
    script->start();
    return script;
}

orbel::test::RgbaPicture AppRig::frame() {
    last = orbel::test::pictureOf(*window().snapshot());
    return last;
}

double AppRig::probe(Rect r, std::array<int, 3> colour, int tol) {
    if (last.pixels.empty())
        frame();
    return probeShare(last, r, colour, tol);
}

}  // namespace screen_test
