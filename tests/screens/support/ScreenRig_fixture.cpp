/*
 * Sets up one offscreen window for screen tests, sends touches to it and measures colours in its
 * composed picture. The constructor registers the layout classes before a test can load a layout
 * that names them. frame() keeps its picture in `last` and probe() measures that one, so a change
 * on screen shows in a probe only after another frame().
 */
#include "screens/support/ScreenRig.h"

#include "platform/ui/LayoutLoader.h"
#include "platform/ui/UiTestSupport.h"
#include "screens/utils/DJWidgetsLayout.h"
#include "screens/waveform/WaveformViewController.h"
#include "widgets/buttons/UXButtonsLayout.h"
#include "widgets/gl/UXGLLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace screen_test {

ScreenRig::ScreenRig() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    registerUXGLLayoutClasses();
    registerUXButtonLayoutClasses();
    registerDJWidgetsLayoutClasses();
    WaveformViewController::registerLayoutClasses();
    platform::ui::Image::clearCache();
    platform::ui::Screen::main().setScale(2);
    window = std::make_shared<platform::ui::Window>();
}

ScreenRig::~ScreenRig() {
    // Fingers still down are released while the window exists to take the cancel.
    window->cancelAllTouches();
    window.reset();
    platform::ui::Image::clearCache();
}

void ScreenRig::down(View const& v, Point p, std::uint64_t finger) {
    window->touchDown(finger, v.convertPointToView(p, nullptr));
}

void ScreenRig::move(View const& v, Point p, std::uint64_t finger) {
    window->touchMove(finger, v.convertPointToView(p, nullptr));
}

void ScreenRig::up(View const& v, Point p, std::uint64_t finger) {
    window->touchUp(finger, v.convertPointToView(p, nullptr));
}

void ScreenRig::cancel(std::uint64_t finger) { window->touchCancel(finger); }

orbel::test::RgbaPicture ScreenRig::frame() {
    last = orbel::test::pictureOf(*window->snapshot());
    return last;
}

double ScreenRig::probe(Rect r, std::array<int, 3> colour, int tol) {
    if (last.pixels.empty())
        frame();
    return probeShare(last, r, colour, tol);
}

// The rectangle is widened to whole pixels and clipped to the picture. At scale 2, x 10.3 with
// width 5 covers 20.6 to 30.6, so columns 20 to 30 are counted.
double probeShare(orbel::test::RgbaPicture const& last, platform::ui::Rect r, std::array<int, 3> colour, int tol) {
    float const s = platform::ui::Screen::main().scale();
    int const x0 = std::max(0, int(std::floor(r.x() * s))), y0 = std::max(0, int(std::floor(r.y() * s)));
    int const x1 = std::min(last.width, int(std::ceil(r.maxX() * s)));
    int const y1 = std::min(last.height, int(std::ceil(r.maxY() * s)));
    long total = 0, near = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total) {
            auto const* p = last.at(x, y);
            bool ok = true;
            for (int c = 0; c < 3; ++c)
                ok = ok && std::abs(int(p[c]) - colour[std::size_t(c)]) <= tol;
            near += ok ? 1 : 0;
        }
    // A rectangle wholly outside the picture, or an empty one, counts no pixels and gives 0
    // instead of dividing by zero.
    return total > 0 ? double(near) / double(total) : 0.0;
}

}  // namespace screen_test
