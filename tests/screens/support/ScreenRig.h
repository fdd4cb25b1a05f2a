#pragma once
// The start of every screen test: the model rig's fresh home, test clock and
// the real AppCenter over the null audio device, an offscreen window at scale
// 2, touches put through the window's own hit testing, and probes of the
// composed frame.

#include "model/support/CenterRig.h"
#include "platform/gl/Context.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "support/ImageCompare.h"

#include <array>
#include <cstdint>
#include <memory>

namespace screen_test {

// The share (0..1) of the pixels of r (window points, at the screen's scale)
// of a composed picture within tol of the colour (0..255 channels).
double probeShare(orbel::test::RgbaPicture const& picture, platform::ui::Rect r, std::array<int, 3> colour,
                  int tol = 24);

struct ScreenRig {
    using Point = platform::ui::Point;
    using Rect = platform::ui::Rect;
    using View = platform::ui::View;

    ScreenRig();
    ~ScreenRig();
    ScreenRig(ScreenRig const&) = delete;
    ScreenRig& operator=(ScreenRig const&) = delete;

    static bool haveGl() { return platform::gl::Context::available(); }

    // Time moves by dt on the main run loop's clock, running what falls due.
    void step(double dt) { model.rig.step(dt); }
    double now() const { return model.rig.now(); }

    // One finger at a point of a view (its own coordinates), through the
    // window: the view that takes it is the one hit testing finds.
    void down(View const& v, Point p, std::uint64_t finger = 1);
    void move(View const& v, Point p, std::uint64_t finger = 1);
    void up(View const& v, Point p, std::uint64_t finger = 1);
    void cancel(std::uint64_t finger = 1);

    // The composed window at the screen's scale, top row first.
    orbel::test::RgbaPicture frame();
    // The share (0..1) of the pixels of r (window points) within tol of the
    // colour (0..255 channels) in the last frame(); composes one when none yet.
    double probe(Rect r, std::array<int, 3> colour, int tol = 24);

    model_test::CenterRig model;
    std::shared_ptr<platform::ui::Window> window;
    orbel::test::RgbaPicture last;
};

}  // namespace screen_test
