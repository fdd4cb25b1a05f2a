/*
 * Composes small view trees in a Window and checks the picture read back, along with the
 * compositor's counts of uploads and draws. The scenes mix Cairo backings, a GL surface, images
 * and plain colours. A picture is judged against a Cairo drawing of the same scene, against the
 * same scene with culling off, or by single pixels. The fixture skips the tests where there is no
 * OpenGL ES and puts the main run loop on a test clock. The pixel sums rest on a window of 320 by
 * 480 points at scale 2: rows of 640 pixels, 4 bytes a pixel.
 */
#include "platform/ui/Compositor.h"

#include "platform/gl/Surface.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::ui;
namespace gl = platform::gl;

namespace {

// Fills its whole bounds with one colour and counts its drawRect calls, which lets a test tell a
// fresh drawing from a reused backing.
class Fill : public View {
public:
    Fill(Rect frame, Color c) : View(frame), colour_(c) {}
    void drawRect(cairo_t* cr, Rect) override {
        ++draws;
        cairo_set_source_rgba(cr, colour_.r, colour_.g, colour_.b, colour_.a);
        cairo_rectangle(cr, bounds().x(), bounds().y(), bounds().width(), bounds().height());
        cairo_fill(cr);
    }
    int draws = 0;

private:
    Color colour_;
};

// Draws into a GL surface with the surfaces' own context: blue, a red square in the middle.
void paintSurface(gl::Surface& s) {
    // Binding comes before the clear and the square, which would otherwise land in whatever was
    // bound before.
    s.bind();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are given swapped, so y grows downwards and one unit is one pixel of the
    // surface.
    glOrthof(0, float(s.widthPixels()), float(s.heightPixels()), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Texturing and blending are switched off so that state left in the context cannot tint the
    // red or mix it with the blue.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(1, 0, 0, 1);
    // In strip order the four corners make two triangles sharing a diagonal. Pixels 100..300 of a
    // 400-pixel surface are its middle half.
    GLfloat v[8] = {100, 100, 300, 100, 100, 300, 300, 300};
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL keeps the pointer and reads the corners at glDrawArrays, so v must still be in scope
    // there.
    glVertexPointer(2, GL_FLOAT, 0, v);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    s.present();
}

class CompositorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A skip in SetUp returns at once and the test body does not run, but TearDown still does,
        // so the reset there must work without the one below.
        if (!gl::Context::available(&why))
            GTEST_SKIP() << "no OpenGL ES here: " << why;
        platform::runloop::RunLoop::main().reset(std::make_shared<platform::runloop::TestClock>());
    }
    void TearDown() override { platform::runloop::RunLoop::main().reset(); }
};

TEST_F(CompositorTest, CairoViewsWithAlphaAndClippingOverAGLSurfaceMatchTheirGolden) {
    auto window = std::make_shared<Window>();
    // 200 points at scale 2 are 400 pixels, the surface's own size, so it shows one to one. The
    // red square's pixels 100..300 become 50..150 points in the view, 70..170 in the window.
    auto glView = std::make_shared<View>(Rect{20, 20, 200, 200});
    auto surface = std::make_shared<gl::Surface>(400, 400);
    paintSurface(*surface);
    glView->setGlSurface(surface);
    window->addSubview(glView);
    auto panel = std::make_shared<Fill>(Rect{60, 60, 120, 120}, Color{0, 1, 0, 1});
    // The panel's alpha also multiplies into its subview: inner's 0.8 ends up as 0.4 on screen.
    panel->setAlpha(0.5f);
    panel->setClipsToBounds(true);
    auto inner = std::make_shared<Fill>(Rect{60, 60, 120, 120}, Color{1, 1, 0, 0.8f});  // half outside: clipped
    panel->addSubview(inner);
    window->addSubview(panel);
    auto tinted = std::make_shared<View>(Rect{200, 300, 100, 100});
    tinted->setBackgroundColor(Color{1, 1, 1, 0.25f});
    // Scaling works about the view's centre, (250, 350), so the 100-point square shrinks to 50
    // points: 225..275 across and 325..375 down.
    tinted->setTransform(AffineTransform::scale(0.5f, 0.5f));  // on screen 225..275
    window->addSubview(tinted);
    // White, full screen and added last: were the hidden flag ignored, it would cover the whole
    // picture and the golden could not match.
    auto hidden = std::make_shared<Fill>(Rect{0, 0, 320, 480}, Color{1, 1, 1, 1});
    hidden->setHidden(true);
    window->addSubview(hidden);

    auto shot = window->snapshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelWidth(), 640);
    EXPECT_EQ(shot->pixelHeight(), 960);
    EXPECT_EQ(shot->scale(), 2);

    // The same scene drawn with Cairo: each view over what is below it, its
    // alpha times its ancestors', inside its clipping ancestors.
    auto golden = Image::blank({320, 480}, 2);
    cairo_t* cr = cairo_create(golden->surface());
    // With this scale the golden is drawn in window points, while its surface has the snapshot's
    // 640 by 960 pixels.
    cairo_scale(cr, 2, 2);
    // The window was given no background colour, so the golden starts from opaque black.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 20, 20, 200, 200);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 70, 70, 100, 100);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 1, 0, 0.5);
    cairo_rectangle(cr, 60, 60, 120, 120);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 0, 0.8 * 0.5);
    // Inner starts 60 points into the panel, at 120 in the window, and the panel's clip ends at
    // 180. What is left is 60 by 60.
    cairo_rectangle(cr, 120, 120, 60, 60);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_rectangle(cr, 225, 325, 50, 50);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo may hold drawing back; the flush makes it reach the surface's memory before the pixels
    // are read.
    cairo_surface_flush(golden->surface());

    EXPECT_TRUE(orbel::test::picturesMatch(orbel::test::pictureOf(*shot), orbel::test::pictureOf(*golden), 2,
                                           "compose-golden"));
    EXPECT_EQ(panel->draws, 1);
    EXPECT_EQ(inner->draws, 1);
}

// Follows the upload count over three frames: both backings at first, none after a move, one after
// a single view asks to be drawn again.
TEST_F(CompositorTest, BackingsRedrawOnlyWhenAsked) {
    auto window = std::make_shared<Window>();
    auto a = std::make_shared<Fill>(Rect{0, 0, 50, 50}, Color{1, 0, 0, 1});
    auto b = std::make_shared<Fill>(Rect{60, 0, 50, 50}, Color{0, 1, 0, 1});
    window->addSubview(a);
    window->addSubview(b);
    window->compose();
    EXPECT_EQ(window->compositor().uploadsLastFrame(), 2);
    a->setCenter({200, 200});  // moving does not redraw
    window->compose();
    EXPECT_EQ(window->compositor().uploadsLastFrame(), 0);
    // Marks b alone, so the next frame uploads one backing and a's draw count stays at 1.
    b->setNeedsDisplay();
    window->compose();
    EXPECT_EQ(window->compositor().uploadsLastFrame(), 1);
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 2);
    auto px = window->compositor().readRgba();
    // Point (200, 200) is pixel (400, 400), at byte (400 * 640 + 400) * 4 = 1,025,600. The sum
    // takes the first row to be the top of the window.
    auto const* red = px.data() + (std::size_t(400) * 640 + 400) * 4;  // a's middle, now at (200, 200) points
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
}

TEST_F(CompositorTest, ImageViewsShowTheirImageStretched) {
    auto window = std::make_shared<Window>();
    auto image = Image::blank({2, 2}, 1);
    cairo_t* cr = cairo_create(image->surface());
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    // Ends the drawing before the image is shown; the pixels stay in the image's surface.
    cairo_destroy(cr);
    auto iv = std::make_shared<ImageView>(image);
    iv->setFrame({100, 100, 40, 40});
    window->addSubview(iv);
    window->compose();
    auto px = window->compositor().readRgba();
    // Pixel 240 is point 120, the middle of a view spanning 100..140. The 2 by 2 image must be
    // stretched to reach it from the view's corner.
    auto const* mid = px.data() + (std::size_t(240) * 640 + 240) * 4;
    EXPECT_EQ(mid[0], 0);
    EXPECT_EQ(mid[1], 255);
    // Pixel 300 is point 150, ten points past the view's edge, where no green may show.
    auto const* outside = px.data() + (std::size_t(300) * 640 + 300) * 4;
    EXPECT_EQ(outside[1], 0);
}

}  // namespace

namespace {

// Paints its colour over an inset of its bounds, or a disc; the rest of its backing is blank.
class Paint : public View {
public:
    Paint(Rect frame, Color c, float inset = 0, bool disc = false)
        : View(frame), colour(c), inset_(inset), disc_(disc) {}
    void drawRect(cairo_t* cr, Rect) override {
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
        // An inset of 40 on a 200 by 100 view leaves a 120 by 20 bar in the middle, with blank
        // backing around it.
        Rect r = bounds().inset(inset_);
        // The radius is half the width, so a 320 by 480 view gets a circle of radius 160, with its
        // corners and the bands above and below left blank. The end angle of 6.3 is just over a
        // full turn, which closes the circle.
        if (disc_)
            cairo_arc(cr, r.midX(), r.midY(), r.width() / 2, 0, 6.3);
        else
            cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        cairo_fill(cr);
    }
    // A plain field the view does not watch: after changing it, call setNeedsDisplay or the old
    // backing stays.
    Color colour;

private:
    float inset_;
    bool disc_;
};

// A scene with a GL surface, an image, backings with blank margins, colours
// and a clipping panel, each of which a mistaken cull would lose.
std::shared_ptr<Window> busyWindow() {
    auto window = std::make_shared<Window>();
    window->setBackgroundColor(Color{0.2f, 0.2f, 0.2f, 1});
    auto glView = std::make_shared<View>(Rect{10, 10, 200, 200});
    auto surface = std::make_shared<gl::Surface>(400, 400);
    paintSurface(*surface);
    glView->setGlSurface(surface);
    window->addSubview(glView);
    auto image = Image::blank({3, 3}, 1);
    cairo_t* cr = cairo_create(image->surface());
    // Half-transparent, so the views under the image show through it and may not be dropped on its
    // account.
    cairo_set_source_rgba(cr, 0, 0.5, 0, 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto iv = std::make_shared<ImageView>(image);
    iv->setFrame({150, 150, 90, 90});
    window->addSubview(iv);
    // The left edge, 30.3 points, is 60.6 pixels, so this backing does not sit on the pixel grid.
    window->addSubview(std::make_shared<Paint>(Rect{30.3f, 250, 200, 100}, Color{1, 0, 1, 1}, 40));
    window->addSubview(std::make_shared<Paint>(Rect{200, 300, 100, 100}, Color{0, 1, 1, 0.7f}, 0, true));
    auto strip = std::make_shared<View>(Rect{40, 100, 60, 20});  // its left column shows beside the part cover
    strip->setBackgroundColor(Color{1, 0.5f, 0, 1});
    window->addSubview(strip);
    auto panel = std::make_shared<View>(Rect{0, 380, 320, 100});
    panel->setClipsToBounds(true);
    panel->setBackgroundColor(Color{1, 1, 0, 0.5f});
    // Overhangs the panel by 20 points on either side and 50 below. On screen the panel's clip
    // leaves y 430..480.
    panel->addSubview(std::make_shared<Paint>(Rect{-20, 50, 360, 100}, Color{0, 0, 1, 1}));
    window->addSubview(panel);
    return window;
}

// Sets culling before composing, since the setting has to be in place for the frame that is read
// back.
std::vector<std::uint8_t> composed(Window& w, bool culling) {
    w.compositor().setCulling(culling);
    w.compose();
    return w.compositor().readRgba();
}

// Puts one cover after another over the same scene and composes it with culling on and off. The
// two pictures must be equal, and where a cover hides the scene completely the draw count must
// show that the scene was left out.
TEST_F(CompositorTest, CullingKeepsThePictureWhateverCoversTheScene) {
    struct Case {
        char const* name;
        std::function<std::shared_ptr<View>()> cover;  // null: the scene alone
        bool hides;                                    // nothing of the scene shows
    };
    // Makes the plainly opaque view that several cases then weaken by alpha, a turn or a clip. The
    // cases capture it by reference, which holds because they run within this test.
    auto opaque = [](Rect r) {
        auto v = std::make_shared<View>(r);
        v->setBackgroundColor(Color{0.1f, 0.3f, 0.6f, 1});
        return v;
    };
    Case const cases[] = {
        {"scene alone", nullptr, false},
        {"opaque colour over all",
         [&] {
             return opaque({0, 0, 320, 480});
         },
         true},
        {"opaque backing over all",
         [] {
             // This cover has no background colour. That it is opaque can be told only from the
             // pixels its drawRect painted.
             return std::make_shared<Paint>(Rect{0, 0, 320, 480}, Color{0.5f, 0, 0, 1});
         },
         true},
        {"opaque colour over a part",
         [&] {
             // The left edge is at 80.6 pixels, while busyWindow's strip starts at pixel 80 and
             // otherwise lies within this cover. Rounding the cover outwards to 80 would count the
             // strip as hidden and lose its first column.
             return opaque({40.3f, 60.7f, 150.2f, 300.1f});
         },
         false},
        {"half-transparent cover",
         [&] {
             auto v = opaque({0, 0, 320, 480});
             // The colour stays opaque; the view's alpha is what lets the scene through.
             v->setAlpha(0.5f);
             return v;
         },
         false},
        {"translucent colour",
         [] {
             auto v = std::make_shared<View>(Rect{0, 0, 320, 480});
             v->setBackgroundColor(Color{0, 0, 0, 0.9f});
             return v;
         },
         false},
        {"turned cover",
         [&] {
             auto v = opaque({0, 0, 320, 480});
             // Turned about its centre, the cover no longer reaches the window's corners, although
             // its bounds still measure the full screen.
             v->setTransform(AffineTransform::rotation(0.1f));
             return v;
         },
         false},
        {"translucent backing",
         [] {
             return std::make_shared<Paint>(Rect{0, 0, 320, 480}, Color{1, 1, 1, 0.8f});
         },
         false},
        {"backing with blank corners",
         [] {
             return std::make_shared<Paint>(Rect{0, 0, 320, 480}, Color{1, 1, 1, 1}, 0, true);
         },
         false},
        {"cover clipped by a small parent",
         [&] {
             auto clip = std::make_shared<View>(Rect{100, 100, 50, 50});
             clip->setClipsToBounds(true);
             // The child's origin falls on the window's (0, 0) at full size, but its parent's clip
             // leaves a 50 by 50 square.
             clip->addSubview(opaque({-100, -100, 320, 480}));
             return std::static_pointer_cast<View>(clip);
         },
         false},
    };
    // Each picture from a fresh framebuffer, so that nothing left from an
    // earlier frame can stand in for what a cull lost.
    auto picture = [](Case const& c, bool scene, bool culling, int* draws = nullptr) {
        auto window = scene ? busyWindow() : std::make_shared<Window>();
        // The same background with and without the scene, so that two pictures can differ through
        // the scene's views alone.
        window->setBackgroundColor(Color{0.2f, 0.2f, 0.2f, 1});
        if (c.cover)
            window->addSubview(c.cover());
        auto px = composed(*window, culling);
        if (draws)
            *draws = window->compositor().drawsLastFrame();
        return px;
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        int draws = 0, allDraws = 0;
        auto culled = picture(c, true, true, &draws);
        auto whole = picture(c, true, false, &allDraws);
        // Compared byte for byte over 640 * 960 * 4 = 2,457,600 values, with no tolerance.
        EXPECT_TRUE(culled == whole);
        // Not strictly less: under a translucent cover there may be nothing to leave out.
        EXPECT_LE(draws, allDraws);
        if (!c.cover)
            continue;
        // Checks the table both ways: a hiding cover must look the same without the scene, and any
        // other cover must let some of the scene show.
        EXPECT_EQ(picture(c, false, true) == culled, c.hides);
        if (c.hides) {  // only the cover is drawn: not the clear, not the scene
            EXPECT_EQ(draws, 1);
        }
    }
}

// Covers a view and uncovers it twice. The first time nothing about it changed, so its texture
// must still serve; the second time it changed while covered, so its upload is due when it shows
// again.
TEST_F(CompositorTest, WhatACoverHidesKeepsItsTexturesAndShowsItsChangesWhenUncovered) {
    auto window = std::make_shared<Window>();
    auto under = std::make_shared<Paint>(Rect{10, 10, 100, 100}, Color{1, 0, 0, 1});
    window->addSubview(under);
    window->compose();
    auto cover = std::make_shared<View>(Rect{0, 0, 320, 480});
    cover->setBackgroundColor(Color{1, 1, 1, 1});
    window->addSubview(cover);
    // A whole frame passes with the view covered, which is when an unused texture could be let go.
    window->compose();
    cover->removeFromSuperview();
    window->compose();
    EXPECT_EQ(window->compositor().uploadsLastFrame(), 0);  // kept while hidden

    window->addSubview(cover);
    // The new colour and the request to redraw arrive while the cover is on, so the work has to
    // wait without being forgotten.
    under->colour = {0, 1, 0, 1};
    under->setNeedsDisplay();
    window->compose();
    EXPECT_EQ(window->compositor().uploadsLastFrame(), 0);  // no upload for what does not show
    cover->removeFromSuperview();
    auto px = composed(*window, true);
    EXPECT_EQ(window->compositor().uploadsLastFrame(), 1);
    // Pixel 120 is point 60, the middle of the view's 10..110. Green here shows that the late
    // upload carries the new colour.
    auto const* mid = px.data() + (std::size_t(120) * 640 + 120) * 4;
    EXPECT_EQ(mid[0], 0);
    EXPECT_EQ(mid[1], 255);
}

}  // namespace
