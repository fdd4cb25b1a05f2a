#pragma once
// A GL view loaded from a layout text over a resources folder of the test's
// own, in a window driven by the test clock; pictures made with Cairo whose
// colours tell the probes what they see.

#include "platform/runloop/RunLoop.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "support/ImageCompare.h"
#include "platform/ui/UiTestSupport.h"
#include "widgets/gl/UXGLLayout.h"
#include "widgets/gl/UXGLControl.h"
#include "widgets/gl/UXGLView.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>

namespace orbel::test {

using Rgb = std::array<int, 3>;

// The colour of cell i of a strip: every index its own.
inline Rgb cellColour(int i) { return {(i * 16) % 256, 255 - (i * 16) % 256, i < 16 ? 64 : 192}; }

// A w x h PNG of cells cw x ch, cell i (left to right, then down) in cellColour(i).
inline void stripPng(TestResources const& res, std::string const& leaf, int w, int h, int cw, int ch) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    int cols = w / cw;
    for (int y = 0; y + ch <= h; y += ch)
        for (int x = 0; x + cw <= w; x += cw) {
            Rgb c = cellColour((y / ch) * cols + x / cw);
            cairo_set_source_rgb(cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
            cairo_rectangle(cr, x, y, cw, ch);
            cairo_fill(cr);
        }
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, (res.path() / "images" / leaf).c_str());
    cairo_surface_destroy(s);
}

// A control drawing whatever the test asks, for the texture tests.
class Painter : public UXGLControl {
public:
    std::function<void()> paint;
    void sceneRender() override {
        if (paint)
            paint();
    }
};

class GLWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        registerUXGLLayoutClasses();
        platform::ui::LayoutRegistry::registerClass<Painter>("Painter");
        platform::runloop::RunLoop::main().reset(clock);
        platform::ui::Screen::main().setScale(2);
        window = std::make_shared<platform::ui::Window>();
    }
    void TearDown() override {
        platform::ui::Screen::main().setScale(2);
        platform::runloop::RunLoop::main().reset();
    }
    static bool haveGl() { return platform::gl::Context::available(); }

    // The layout's first object must be the GL view; it goes into the window
    // and its scene starts.
    void load(std::string const& xml, bool start = true) {
        auto top = platform::ui::LayoutLoader::loadText("<layout>" + xml + "</layout>", "test.xml", *owner);
        view = std::dynamic_pointer_cast<UXGLView>(top.at(0));
        ASSERT_TRUE(view);
        window->addSubview(view);
        if (start)
            view->startupScene();
    }
    template <class T>
    std::shared_ptr<T> tagged(int tag) const {
        auto v = std::dynamic_pointer_cast<T>(view->viewWithTag(tag));
        EXPECT_TRUE(v) << "no such view: tag " << tag;
        return v;
    }
    // One drawn frame, read back.
    RgbaPicture frame() {
        view->drawFrame();
        auto const& fb = view->framebuffer();
        return {fb->widthPixels(), fb->heightPixels(), fb->readRgba()};
    }
    // The colour at the pixel (x, y).
    static Rgb at(RgbaPicture const& p, int x, int y) {
        auto const* c = p.at(x, y);
        return {c[0], c[1], c[2]};
    }
    // The colour at a point, at the screen's scale.
    static Rgb atPoint(RgbaPicture const& p, float x, float y) {
        float s = platform::ui::Screen::main().scale();
        return at(p, int(x * s), int(y * s));
    }

    TestResources res;
    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>(0.0);
    std::shared_ptr<platform::ui::Object> owner = std::make_shared<platform::ui::Object>();
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<UXGLView> view;
};

// Channels within tol of each other.
inline ::testing::AssertionResult near(Rgb actual, Rgb expected, int tol = 3) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(actual[i] - expected[i]) > tol)
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") is not (" << expected[0] << ", "
                   << expected[1] << ", " << expected[2] << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace orbel::test
