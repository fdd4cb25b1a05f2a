// The GL view and its textures: canvases, quads, the cache and the scene,
// probed in read-back frames.
#include "GLWidgetTestSupport.h"

#include "platform/ui/Compositor.h"
#include "support/RealtimeGuard.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLFilm.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLMeter.h"
#include "widgets/gl/UXGLSubview.h"

#include <gtest/gtest.h>

using namespace orbel::test;
using platform::ui::Image;
using platform::ui::Rect;

namespace {

// w x h pixels at scale; columns from each x of splits on take the next colour.
std::shared_ptr<Image> columns(int w, int h, float scale, std::vector<std::pair<int, Rgb>> splits) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    for (std::size_t i = 0; i < splits.size(); ++i) {
        // A band ends where the next one starts and the last runs to w, so the splits have to
        // ascend. With w 100, {0, kRed}, {50, kGreen} paints x 0 to 49 red and 50 to 99 green;
        // pixels left of the first split would stay transparent.
        int x0 = splits[i].first, x1 = i + 1 < splits.size() ? splits[i + 1].first : w;
        Rgb c = splits[i].second;
        cairo_set_source_rgb(cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
        cairo_rectangle(cr, x0, 0, x1 - x0, h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    auto image = Image::withSurface(s, scale);
    // Drops only the reference taken at creation. The image is used long after this, so it has to
    // hold one of its own.
    cairo_surface_destroy(s);
    return image;
}

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// Despite the name it rounds up: 1025 is nearer to 1024 but gives 2048. Exact powers stay as they
// are, and zero or a negative size gives 0.
TEST(UXGLTexture, NearestPowerOf2) {
    struct Case {
        int n, expected;
    };
    for (auto c : {Case{0, 0}, {1, 1}, {2, 2}, {3, 4}, {100, 128}, {1024, 1024}, {1025, 2048}, {-5, 0}})
        EXPECT_EQ(UXGLTexture::nearestPowerOf2(c.n), c.expected) << c.n;
}

TEST(UXGLTexture, CanvasHoldsThePremultipliedImageTopLeftInATransparentMargin) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 30);
    cairo_t* cr = cairo_create(s);
    // Half-transparent orange, chosen so that premultiplying shows: stored red is 255 * 0.5, about
    // 128, and green 255 * 0.5 * 0.5, about 64.
    cairo_set_source_rgba(cr, 1, 0.5, 0, 0.5);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // One opaque blue pixel marks the corner. It reveals an upside-down canvas and also swapped
    // channels, since red and blue would trade places.
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    auto image = Image::withSurface(s);
    cairo_surface_destroy(s);

    auto canvas = UXGLTexture::canvasFromImage(*image, 128, 32);
    ASSERT_EQ(canvas.size(), 128u * 32u * 4u);
    // Canvas rows are 128 pixels of four bytes with no padding, in the order red, green, blue,
    // alpha.
    auto px = [&](int x, int y) {
        auto const* p = canvas.data() + (std::size_t(y) * 128 + std::size_t(x)) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(px(0, 0), (std::array<int, 4>{0, 0, 255, 255}));  // the image's top-left pixel
    auto half = px(50, 15);
    EXPECT_NEAR(half[0], 128, 1);
    EXPECT_NEAR(half[1], 64, 1);
    EXPECT_EQ(half[2], 0);
    EXPECT_NEAR(half[3], 128, 1);
    EXPECT_EQ(px(99, 29)[3], half[3]);
    // The image fills x 0 to 99 and y 0 to 29, so these three are the first margin column, the
    // first margin row and the far corner. All four bytes must be 0 there.
    EXPECT_EQ(px(100, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(px(0, 30), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(px(127, 31), (std::array<int, 4>{0, 0, 0, 0}));
}

// Fixture for the tests that need a GL context. Where there is none, the skip in SetUp keeps the
// test body from running; the two tests above call static functions only and do without it.
class UXGLViewTest : public GLWidgetTest {
protected:
    void SetUp() override {
        GLWidgetTest::SetUp();
        if (!haveGl())
            GTEST_SKIP() << "no OpenGL ES here";
    }
    // A 200 x 200 view whose painter draws what the test asks.
    std::shared_ptr<Painter> painterScene() {
        // The painter covers the whole view from its origin, so coordinates used in paint are the
        // same points that atPoint probes. A test sets paint before it asks for a frame; some call
        // this only to have a view loaded.
        load(
            R"(<object class="UXGLView" frame="0 0 200 200"><object class="Painter" tag="1" frame="0 0 200 200"/></object>)");
        return tagged<Painter>(1);
    }
};

TEST_F(UXGLViewTest, LoadingGivesCanvasFractionsAndRefusesImagesBeyondTheLargestTexture) {
    struct Case {
        int w, h;
        float mapW, mapH;
    };
    // The map size is the part of the power-of-two canvas that the image fills: 100 / 128 =
    // 0.78125 and 30 / 32 = 0.9375, while 64 x 64 fills its canvas. These fractions are exact in
    // binary, so plain equality holds.
    for (auto c : {Case{100, 30, 0.78125f, 0.9375f}, {64, 64, 1.f, 1.f}}) {
        UXGLTexture t;
        ASSERT_TRUE(t.loadFromImage(columns(c.w, c.h, 1, {{0, kRed}})));
        EXPECT_NE(t.textureId(), 0u);
        EXPECT_EQ(t.textureMapWidth(), c.mapW);
        EXPECT_EQ(t.textureMapHeight(), c.mapH);
        EXPECT_EQ(t.textureSizeWidth(), float(c.w));
        EXPECT_EQ(t.textureSizeHeight(), float(c.h));
    }
    UXGLTexture none;
    EXPECT_FALSE(none.loadFromImage(nullptr));

    int largest = platform::gl::Context::shared().maxTextureSize();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, largest + 1, 1);
    auto wide = Image::withSurface(s);
    cairo_surface_destroy(s);
    // Makes sure that the image itself exists, so that the refusal below comes from the texture
    // limit and not from a null image.
    ASSERT_TRUE(wide);
    UXGLTexture t;
    EXPECT_FALSE(t.loadFromImage(wide));
    EXPECT_EQ(t.textureId(), 0u);
    painterScene();
    // A refused image gives no texture and must leave no entry behind in the cache either.
    EXPECT_EQ(view->textureFromImage(wide), nullptr);
    EXPECT_TRUE(view->textures().empty());
}

TEST_F(UXGLViewTest, QuadsShowTheImageNotItsMarginAndSourceRectsPickTheirPart) {
    auto painter = painterScene();
    // 100 x 30 pixels on a 128 x 32 canvas: red left half, green right half.
    auto whole = view->textureFromImage(columns(100, 30, 1, {{0, kRed}, {50, kGreen}}));
    // 100 x 30 points at scale 2: red, then green from point 50, blue from point 75.
    auto part = view->textureFromImage(columns(200, 60, 2, {{0, kRed}, {100, kGreen}, {150, kBlue}}));
    ASSERT_TRUE(whole && part);
    painter->paint = [&] {
        // Doubles the height only: the quad covers x 10 to 110 and y 10 to 70, with the colours
        // meeting at x 60. Were the whole canvas shown, the image would end near x 88 and y 66,
        // and the probe at (109, 68) would be black.
        whole->drawAtSized(10, 10, 100, 60);
        // The source rectangle is in points, so 50 to 100 means pixels 100 to 200 of a 256 x 64
        // canvas, which is u 0.390625 to 0.78125. Fifty points spread over 100, so green fills x 0
        // to 50 and blue the rest.
        part->drawRectTextureRect(Rect{0, 100, 100, 60}, Rect{50, 0, 50, 30});
    };
    auto p = frame();
    EXPECT_TRUE(near(atPoint(p, 20, 40), kRed));
    EXPECT_TRUE(near(atPoint(p, 100, 40), kGreen));
    EXPECT_TRUE(near(atPoint(p, 109, 68), kGreen));  // the corner is image, not margin
    EXPECT_TRUE(near(atPoint(p, 12, 68), kRed));
    EXPECT_TRUE(near(atPoint(p, 112, 40), kBlack));
    EXPECT_TRUE(near(atPoint(p, 1, 130), kGreen));  // u from 0.390625: no red
    EXPECT_TRUE(near(atPoint(p, 40, 130), kGreen));
    EXPECT_TRUE(near(atPoint(p, 60, 130), kBlue));
    EXPECT_TRUE(near(atPoint(p, 99, 159), kBlue));  // up to u 0.78125, v 0.9375: no margin
}

TEST_F(UXGLViewTest, CenteredSquareCoversMinusHalfToHalfAroundTheOrigin) {
    auto painter = painterScene();
    auto white = view->textureFromImage(columns(8, 8, 1, {{0, kWhite}}));
    painter->paint = [&] {
        // With the origin moved to (100, 100), a square of 100 spans 50 to 150 both ways. The
        // probes lie one or two points either side of those edges; a square drawn from its corner
        // would leave (51, 51) black.
        glTranslatef(100, 100, 0);
        white->drawCenteredSquareSize(100);
    };
    auto p = frame();
    for (auto [x, y] : {std::pair{51.f, 51.f}, {149.f, 149.f}, {100.f, 51.f}, {51.f, 149.f}})
        EXPECT_TRUE(near(atPoint(p, x, y), kWhite)) << x << "," << y;
    for (auto [x, y] : {std::pair{48.f, 100.f}, {151.f, 100.f}, {100.f, 48.f}, {100.f, 151.f}})
        EXPECT_TRUE(near(atPoint(p, x, y), kBlack)) << x << "," << y;
}

TEST_F(UXGLViewTest, CacheKeysOnImageIdentityAndHoldsItsImages) {
    res.png("Face.png", 20, 10, 1, 0, 0);
    painterScene();
    auto image = columns(4, 4, 1, {{0, kRed}});
    auto a = view->textureFromImage(image);
    EXPECT_EQ(view->textureFromImage(image), a);
    EXPECT_EQ(view->textures().size(), 1u);
    // Same size and same pixels, but another image object: it gets a texture of its own, because
    // the contents are not compared.
    EXPECT_NE(view->textureFromImage(columns(4, 4, 1, {{0, kRed}})), a);
    EXPECT_EQ(view->textures().size(), 2u);

    // Images dropped by their callers at once: the cache holds each, so a
    // new image can never take a cached one's identity.
    auto first = view->textureFromImage(columns(4, 4, 1, {{0, kGreen}}));
    auto second = view->textureFromImage(columns(4, 4, 1, {{0, kGreen}}));
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->referenceImage());
    // The four entries are the red image, its red twin and the two green ones.
    EXPECT_EQ(view->textures().size(), 4u);

    // Scale 2 with only the single-resolution file.
    auto named = view->textureFromImageNamed("Face");
    ASSERT_TRUE(named);
    // This holds only because Image::named hands out the same image object for the same name; the
    // cache would otherwise make a second texture.
    EXPECT_EQ(named, view->textureFromImage(Image::named("Face")));
    EXPECT_EQ(named->textureScale(), 1.f);
    EXPECT_EQ(named->textureSizeWidth(), 20.f);
    // Neither a name without a file nor a null image yields a texture, and both are answered with
    // null.
    EXPECT_EQ(view->textureFromImageNamed("Missing"), nullptr);
    EXPECT_EQ(view->textureFromImage(nullptr), nullptr);
}

TEST_F(UXGLViewTest, FramebufferIsMadeAtLoadAndOnlyRebuiltWhenAsked) {
    load(R"(<object class="UXGLView" frame="0 0 200 100"/>)");
    // The framebuffer is sized in pixels: 200 x 100 points at scale 2 make 400 x 200.
    EXPECT_EQ(view->framebufferWidth(), 400);
    EXPECT_EQ(view->framebufferHeight(), 200);
    EXPECT_EQ(view->glSurface(), view->framebuffer());
    // A new frame, a layout pass and a draw together leave the framebuffer at its old size. It
    // takes rebuildFrameBuffer to reach 300 * 2 = 600 pixels.
    view->setFrame({0, 0, 300, 100});
    view->layoutIfNeeded();
    view->drawFrame();
    EXPECT_EQ(view->framebufferWidth(), 400);
    view->rebuildFrameBuffer();
    view->drawFrame();
    EXPECT_EQ(view->framebufferWidth(), 600);
    EXPECT_TRUE(view->presentFramebuffer());

    // Taking the context away drops the framebuffer and the surface. Drawing and presenting must
    // then do nothing, and above all not build a new framebuffer.
    view->setContext(nullptr);
    EXPECT_FALSE(view->framebuffer());
    EXPECT_FALSE(view->glSurface());
    view->drawFrame();
    EXPECT_FALSE(view->presentFramebuffer());
    EXPECT_FALSE(view->framebuffer());
}

TEST_F(UXGLViewTest, OwnDisplayLinkDrawsEveryFrameUntilStopped) {
    load(R"(<object class="UXGLView" frame="0 0 100 100"/>)");
    view->startAnimation();
    auto link = view->displayLink();
    // A second start has to keep the running link. With two links each tick would draw twice and
    // the count below would be 12.
    view->startAnimation();
    EXPECT_EQ(view->displayLink(), link);
    EXPECT_TRUE(view->animating());
    auto before = view->framebuffer()->presentedFrames();
    // A tenth of a second on the test clock gives 6 frames, so the link runs at 60 a second.
    clock->advance(0.1);
    EXPECT_EQ(view->framebuffer()->presentedFrames() - before, 6u);
    view->stopAnimation();
    EXPECT_FALSE(view->animating());
    EXPECT_FALSE(link->isValid());
    // The same time again after the stop: the count stays at 6, as the link is no longer valid.
    clock->advance(0.1);
    EXPECT_EQ(view->framebuffer()->presentedFrames() - before, 6u);
}

TEST_F(UXGLViewTest, SceneDrawsVisibleElementsInOrderAndIsCollectedOnce) {
    res.png("Red.png", 4, 4, 1, 0, 0);
    res.png("Green.png", 4, 4, 0, 1, 0);
    res.png("Blue.png", 4, 4, 0, 0, 1);
    load(R"(<object class="UXGLView" frame="0 0 320 480">
      <object class="UXGLImage" frame="0 0 100 100"><image state="0" name="Red"/></object>
      <object class="UXGLImage" frame="50 50 100 100"><image state="0" name="Green"/></object>
      <object class="UXGLSubview" tag="3" frame="0 200 100 100" hidden="true">
        <object class="UXGLImage" frame="10 10 50 50"><image state="0" name="Blue"/></object>
      </object>
      <object class="UXGLSubview" frame="200 0 100 100">
        <object class="UXGLSubview" frame="10 10 80 80">
          <object class="UXGLImage" frame="10 10 50 50"><image state="0" name="Blue"/></object>
        </object>
      </object>
      <object class="View" frame="0 350 100 100">
        <object class="UXGLImage" frame="0 0 50 50"><image state="0" name="Blue"/></object>
      </object>
    </object>)");
    // Two images and two grouping views. The count takes in direct children only, so the nested
    // controls are not in it.
    EXPECT_EQ(view->glSubviews().size(), 4u);  // the plain view is no scene element
    // Joins the view after loading. Its texture is valid and its painter would fill the square
    // with blue, so a black probe there can only mean that it was not drawn.
    auto late = std::make_shared<Painter>();
    late->setFrame({200, 300, 100, 100});
    auto blue = view->textureFromImageNamed("Blue");
    late->paint = [&] { blue->drawRect({0, 0, 100, 100}); };
    view->addSubview(late);

    auto p = frame();
    EXPECT_TRUE(near(atPoint(p, 25, 25), kRed));
    EXPECT_TRUE(near(atPoint(p, 75, 75), kGreen));  // the later control covers the earlier
    EXPECT_TRUE(near(atPoint(p, 125, 125), kGreen));
    EXPECT_TRUE(near(atPoint(p, 30, 230), kBlack));  // inside a hidden grouping view
    // The origins add up to x 200 + 10 + 10 = 220 and y 0 + 10 + 10 = 20, so the image covers 220
    // to 270 by 20 to 70. The next probe, (215, 15), is inside both grouping views but outside the
    // image, and they paint nothing themselves.
    EXPECT_TRUE(near(atPoint(p, 235, 35), kBlue));   // origins nest
    EXPECT_TRUE(near(atPoint(p, 215, 15), kBlack));
    EXPECT_TRUE(near(atPoint(p, 25, 375), kBlack));   // inside a plain view
    EXPECT_TRUE(near(atPoint(p, 250, 350), kBlack));  // added after startupScene

    // The list of elements is collected once, but visibility is looked at for each frame: the
    // hidden group's image at (10, 210) appears without a reload.
    tagged<UXGLSubview>(3)->setHidden(false);
    EXPECT_TRUE(near(atPoint(frame(), 30, 230), kBlue));

    // The composed window shows the frame.
    window->compose();
    RgbaPicture composed{window->compositor().widthPixels(), window->compositor().heightPixels(),
                         window->compositor().readRgba()};
    EXPECT_TRUE(near(atPoint(composed, 25, 25), kRed));
    EXPECT_TRUE(near(atPoint(composed, 30, 230), kBlue));
}

TEST_F(UXGLViewTest, FramesOfALoadedSceneAllocateNothing) {
    res.png("Knob.png", 20, 20, 1, 1, 1);
    stripPng(res, "Strip.png", 128, 128, 32, 32);
    stripPng(res, "Cell.png", 32, 32, 32, 32);
    stripPng(res, "Meter.png", 20, 120, 20, 6);
    stripPng(res, "Segment.png", 20, 6, 20, 6);
    load(R"(<object class="UXGLView" frame="0 0 320 480">
      <object class="UXGLFader" tag="1" frame="0 0 20 200"><image state="0" name="Knob"/></object>
      <object class="UXGLSubview" frame="100 0 200 200">
        <object class="UXGLKnob" tag="2" frame="0 0 32 32"><image state="0" name="Cell"/><image state="1" name="Strip"/></object>
        <object class="UXGLMeter" tag="3" frame="50 0 20 120"><image state="0" name="Meter"/><image state="1" name="Segment"/></object>
      </object>
    </object>)");
    auto fader = tagged<UXGLFader>(1);
    auto knob = tagged<UXGLKnob>(2);
    auto meter = tagged<UXGLMeter>(3);
    // One frame is drawn before the guard exists, so that anything set up on first use is not
    // counted.
    view->drawFrame();
    RealtimeGuard guard;
    for (int i = 0; i < 10; ++i) {
        float v = float(i) / 10;
        // New values for each frame, so the controls are measured while they change and not only
        // while they repeat the same picture.
        fader->setValue(v), knob->setValue(v), meter->setValue(v);
        view->drawFrame();
    }
    EXPECT_EQ(guard.Allocations(), 0);
    guard.Forgive();  // the GL driver's own locks are not ours to judge
}

}  // namespace
