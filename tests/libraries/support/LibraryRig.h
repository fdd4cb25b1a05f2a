#pragma once
// The start of every library browser test: the launched shell over the real
// application centre (null audio, the test clock, a fresh ORBELDJ_HOME with
// the build's resources) in an offscreen window, the home seeded before the
// launch with a sampleBanks.xml and user sample files of the test's making;
// taps and typed text through the window's own hit testing and keyboard;
// probes of the composed frame.

#include "libraries/support/SampleSeed.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"
#include "screens/ShellRig.h"
#include "screens/support/ScreenRig.h"
#include "support/ImageCompare.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace library_test {

struct LibraryRig {
    using Point = platform::ui::Point;
    using Rect = platform::ui::Rect;
    using View = platform::ui::View;

    explicit LibraryRig(std::function<void(SampleSeed&)> const& seed = seedThreeUserBanks, int orientation = 1);

    void step(double dt) { shell.step(dt); }
    double now() const { return shell.rig.now(); }
    AppCenter& center() const { return shell.center(); }
    platform::ui::Window& window() const { return shell.window(); }
    DJSamplesDatabase& database() const { return *shell.center().samplesDatabase(); }

    // One finger down and up at a point of a view (its own coordinates),
    // through the window's hit testing, after laying the window out.
    void tap(View const& v, Point p, std::uint64_t finger = 1);
    void tapCentre(View const& v) { tap(v, v.bounds().center()); }
    // The row's centre; at x when given (e.g. its accessory).
    void tapRow(platform::ui::TableView& table, int row, float x = -1);
    // Typed text and keys for the text input that has the keyboard; false
    // when none took them.
    bool type(std::string const& utf8) { return platform::ui::keyboard::insertText(utf8); }
    bool key(platform::ui::keyboard::Key k) { return platform::ui::keyboard::keyDown(k); }

    // The composed window at the screen's scale, and probes of it.
    orbel::test::RgbaPicture frame();
    double probe(Rect r, std::array<int, 3> colour, int tol = 24);
    // Where a view lies in the window, in points.
    Rect inWindow(View const& v) const { return v.convertRectToView(v.bounds(), nullptr); }
    // The messages of the alerts showing, oldest first.
    static std::vector<std::string> alertMessages();
    // Presses the button of the topmost alert.
    static void pressAlert(int index = 0);

    screens_test::ShellRig shell;
    orbel::test::RgbaPicture last;
};

}  // namespace library_test
