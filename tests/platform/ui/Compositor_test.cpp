#include "platform/ui/Compositor.h"

#include "platform/gl/Surface.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform::ui;
namespace gl = platform::gl;

namespace {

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
    s.bind();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, float(s.widthPixels()), float(s.heightPixels()), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(1, 0, 0, 1);
    GLfloat v[8] = {100, 100, 300, 100, 100, 300, 300, 300};
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, v);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    s.present();
}

class CompositorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gl::Context::available(&why))
            GTEST_SKIP() << "no OpenGL ES here: " << why;
        platform::runloop::RunLoop::main().reset(std::make_shared<platform::runloop::TestClock>());
    }
    void TearDown() override { platform::runloop::RunLoop::main().reset(); }
};

TEST_F(CompositorTest, CairoViewsWithAlphaAndClippingOverAGLSurfaceMatchTheirGolden) {
    auto window = std::make_shared<Window>();
    auto glView = std::make_shared<View>(Rect{20, 20, 200, 200});
    auto surface = std::make_shared<gl::Surface>(400, 400);
    paintSurface(*surface);
    glView->setGlSurface(surface);
    window->addSubview(glView);
    auto panel = std::make_shared<Fill>(Rect{60, 60, 120, 120}, Color{0, 1, 0, 1});
    panel->setAlpha(0.5f);
    panel->setClipsToBounds(true);
    auto inner = std::make_shared<Fill>(Rect{60, 60, 120, 120}, Color{1, 1, 0, 0.8f});  // half outside: clipped
    panel->addSubview(inner);
    window->addSubview(panel);
    auto tinted = std::make_shared<View>(Rect{200, 300, 100, 100});
    tinted->setBackgroundColor(Color{1, 1, 1, 0.25f});
    tinted->setTransform(AffineTransform::scale(0.5f, 0.5f));  // on screen 225..275
    window->addSubview(tinted);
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
    cairo_scale(cr, 2, 2);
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
    cairo_rectangle(cr, 120, 120, 60, 60);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_rectangle(cr, 225, 325, 50, 50);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(golden->surface());

    EXPECT_TRUE(orbel::test::picturesMatch(orbel::test::pictureOf(*shot), orbel::test::pictureOf(*golden), 2,
                                           "compose-golden"));
    EXPECT_EQ(panel->draws, 1);
    EXPECT_EQ(inner->draws, 1);
}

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
    b->setNeedsDisplay();
    window->compose();
    EXPECT_EQ(window->compositor().uploadsLastFrame(), 1);
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 2);
    auto px = window->compositor().readRgba();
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
    cairo_destroy(cr);
    auto iv = std::make_shared<ImageView>(image);
    iv->setFrame({100, 100, 40, 40});
    window->addSubview(iv);
    window->compose();
    auto px = window->compositor().readRgba();
    auto const* mid = px.data() + (std::size_t(240) * 640 + 240) * 4;
    EXPECT_EQ(mid[0], 0);
    EXPECT_EQ(mid[1], 255);
    auto const* outside = px.data() + (std::size_t(300) * 640 + 300) * 4;
    EXPECT_EQ(outside[1], 0);
}

}  // namespace
