#pragma once
// The whole application on the test clock: the shell launched as the
// application launches it over the model rig's services (null audio pumped
// by the test, doubles for the picker, news and alerts), with beat songs
// generated in the test's music library and listed by title ("Song 0",
// "Song 1", ...). Touches go through the window's own hit testing, by view,
// by window point, by outlet name or by an input script; probes read the
// composed frame.

#include "model/support/BeatSongs.h"
#include "model/support/CenterRig.h"
#include "platform/ui/InputScript.h"
#include "screens/ShellRig.h"
#include "screens/support/ScreenRig.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace screen_test {

struct AppRig {
    using Point = platform::ui::Point;
    using Rect = platform::ui::Rect;
    using View = platform::ui::View;

    struct Options {
        int orientation = 1;
        // Written as "s<i>.wav" and tagged "Song <i>", in this order.
        std::vector<model_test::BeatSong> songs{{10.0, 120.0, 220.0}, {10.0, 128.0, 330.0}};
        // Runs in the rig's home after the songs are listed, before the shell starts.
        std::function<void(model_test::ModelRig&)> prepare;
        // Steps past the delayed set-up and the rotation guard at once.
        bool settle = true;
    };

    AppRig() : AppRig(Options{}) {}
    explicit AppRig(Options options);
    ~AppRig();
    AppRig(AppRig const&) = delete;
    AppRig& operator=(AppRig const&) = delete;

    static bool haveGl() { return ScreenRig::haveGl(); }

    // --- the parts ---
    model_test::ModelRig& model() { return shell->rig; }
    AppMainController& main() const { return shell->main(); }
    platform::ui::Window& window() const { return shell->window(); }
    PortraitController& portrait() const { return shell->portrait(); }
    LandscapeController& landscape() const { return shell->landscape(); }
    AppCenter& center() const { return AppCenter::shared(); }
    AppEngine& engine() const { return *AppCenter::shared().engine(); }
    AppEngineDeck& deckA() const { return *engine().trackA(); }
    AppEngineDeck& deckB() const { return *engine().trackB(); }

    // --- time and audio ---
    // The clock moves by dt, running the timers, the display link and the
    // 0.1 s tick that fall due.
    void step(double dt) { shell->step(dt); }
    double now() const { return shell->rig.now(); }
    // Runs what other threads posted until done() holds (the clock stands).
    bool pumpUntil(std::function<bool()> const& done, double seconds = 30.0) {
        return shell->rig.pumpUntil(done, seconds);
    }
    // Renders frames of audio through the null device.
    bool pump(long frames) { return model_test::pumpDevice(shell->rig, frames); }
    // Loads the library's song at that row onto the deck through the picker.
    bool load(AppEngineDeck& deck, int row) { return model_test::pickAndLoad(shell->rig, deck, row); }
    // Past the start-up songs' openings (1 s and 2 s) until both decks can play.
    bool waitForStartupSongs();

    // --- touches (window points unless a view is given) ---
    void down(View const& v, Point p, std::uint64_t finger = 1);
    void move(View const& v, Point p, std::uint64_t finger = 1);
    void up(View const& v, Point p, std::uint64_t finger = 1);
    void cancel(std::uint64_t finger = 1);
    // Down and up at the view's centre.
    void tap(View const& v, std::uint64_t finger = 1);
    void tapAt(Point windowPoint, std::uint64_t finger = 1);
    // At the centre of a shown outlet ("settingsButton", "trackB.chooserButton");
    // false when none shows.
    bool tap(std::string_view outletPath, std::uint64_t finger = 1);
    // The view of a shown outlet, or null.
    std::shared_ptr<View> outlet(std::string_view path) const;
    // Parses and starts an input script (times from now), run as the clock
    // steps; a malformed script fails the test and gives null.
    std::unique_ptr<platform::ui::InputScript> play(std::string_view script);
    // What the running scripts could not deliver, one line each.
    std::vector<std::string> scriptReports;

    // --- the picture ---
    // Composes the window at the screen's scale, top row first.
    orbel::test::RgbaPicture frame();
    // The share of r's pixels near the colour in the last frame() (one is composed when none yet).
    double probe(Rect r, std::array<int, 3> colour, int tol = 24);
    orbel::test::RgbaPicture last;

    std::unique_ptr<screens_test::ShellRig> shell;
};

}  // namespace screen_test
