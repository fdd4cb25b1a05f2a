// The sync button's blinking on the test clock and the turning glow, drawn
// by the GL view with faces of flat test colours and read back.
#include "widgets/gl/GLWidgetTestSupport.h"

#include "screens/utils/DJGLImageRotating.h"
#include "screens/utils/DJGLRowSyncBlink.h"
#include "screens/utils/DJWidgetsLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orbel::test;
using namespace platform::ui;

namespace {

// The off face is pure blue and the on face pure green, so one pixel tells them apart. kGreyNormal
// is the off face as a disabled or translucent button shows it.
constexpr Rgb kNormal{0, 0, 255}, kLit{0, 255, 0}, kGreyNormal{0, 0, 153};
constexpr double kFrame = 1.0 / 60;

// Loads one blink button filling a 40 x 40 GL view and watches its face from frame to frame.
class DJGLWidgets : public GLWidgetTest {
protected:
    void SetUp() override {
        GLWidgetTest::SetUp();
        if (!haveGl())
            GTEST_SKIP() << "no GL";
        // Classes and pictures come before load() because the layout refers to both by name.
        registerDJWidgetsLayoutClasses();
        res.png("Off.png", 8, 8, 0, 0, 1);
        res.png("On.png", 8, 8, 0, 1, 0);
        load(R"(<object class="UXGLView" frame="0 0 40 40">
                  <object class="DJGLRowSyncBlink" tag="1" frame="0 0 40 40">
                    <image state="0" name="Off"/><image state="1" name="On"/></object></object>)");
        blink = tagged<DJGLRowSyncBlink>(1);
        clock->advance(1);
    }
    Rgb drawn() { return atPoint(frame(), 20, 20); }
    // Draws a frame to find out, and the blink moves on when drawn, so calling this can itself
    // toggle the face. A colour that is neither face fails the test.
    bool lit() {
        Rgb c = drawn();
        EXPECT_TRUE(near(c, kLit) || near(c, kNormal)) << c[0] << " " << c[1] << " " << c[2];
        return near(c, kLit);
    }
    // Frames for `seconds`; the times (from now) at which the face changed.
    std::vector<double> toggles(double seconds) {
        std::vector<double> at;
        double const start = clock->now();
        bool before = lit();
        // The small slack keeps the last frame in when the repeated sums of 1/60 land just above
        // `seconds`.
        for (double t = kFrame; t <= seconds + 1e-9; t += kFrame) {
            clock->advance(kFrame);
            if (bool now = lit(); now != before)
                at.push_back(clock->now() - start), before = now;
        }
        return at;
    }
    std::shared_ptr<DJGLRowSyncBlink> blink;
};

TEST_F(DJGLWidgets, SyncBlinkByDuty) {
    struct Case {
        float duty;
        bool litUntouched;
        std::size_t toggles;
    };
    // The smallest duty stays lit, 0.6 and -1 stay unlit, and 0.3 blinks. Toggles 0.32 s apart fit
    // six times into two seconds, the sixth by 1.92.
    for (auto c : {Case{0.04f, true, 0}, Case{0.6f, false, 0}, Case{-1.f, false, 0}, Case{0.3f, false, 6}}) {
        blink->setDuty(c.duty);
        // This frame lets the button take up the new duty before counting starts.
        lit();
        auto changes = toggles(2.0);
        EXPECT_EQ(changes.size(), c.toggles) << c.duty;
        if (c.toggles == 0) {
            EXPECT_EQ(lit(), c.litUntouched) << c.duty;
            // Unlit buttons light while a finger is on them.
            window->touchDown(1, {20, 20});
            EXPECT_TRUE(lit()) << c.duty;
            window->touchUp(1, {20, 20});
            EXPECT_EQ(lit(), c.litUntouched) << c.duty;
        }
        // A toggle shows only on a drawn frame, so a gap may be off by up to one frame.
        for (std::size_t i = 1; i < changes.size(); ++i)
            EXPECT_NEAR(changes[i] - changes[i - 1], 0.32, kFrame + 1e-6) << c.duty;
    }
}

TEST_F(DJGLWidgets, SyncBlinkResumesAfterAStallWithoutABurst) {
    blink->setDuty(0.3f);
    toggles(1.0);
    bool before = lit();
    // About fifteen half-periods go by undrawn. They are not made up for: the next toggles are
    // timed from the frame that ends the stall.
    clock->advance(5);         // no frames drawn
    EXPECT_NE(lit(), before);  // the frame that ends the stall toggles once
    auto changes = toggles(0.7);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_NEAR(changes[0], 0.32, kFrame + 1e-6);
    EXPECT_NEAR(changes[1], 0.64, kFrame + 1e-6);
}

TEST_F(DJGLWidgets, SyncBlinkDisabledOrTranslucentIsGreyAndRestartsItsTiming) {
    blink->setDuty(0.3f);
    toggles(0.5);
    // The first pass disables the button and the second makes it slightly translucent; both are
    // undone before the timing is checked.
    for (int way = 0; way < 2; ++way) {
        if (way == 0)
            blink->setEnabled(false);
        else
            blink->setAlpha(0.9f);
        clock->advance(kFrame);
        EXPECT_TRUE(near(drawn(), kGreyNormal)) << way;
        // Drawing the grey face is what clears the next toggle time, so drawn() has to come first.
        EXPECT_EQ(blink->nextTime(), 0) << way;
        clock->advance(3);
        blink->setEnabled(true);
        blink->setAlpha(1);
        // The timing starts again at the first frame drawn enabled: due at
        // the next frame, then every half-period.
        lit();
        auto changes = toggles(0.5);
        // The toggles fall at about 0.017 and 0.337 s; a third, near 0.657, would lie beyond the
        // half second.
        ASSERT_EQ(changes.size(), 2u) << way;
        EXPECT_NEAR(changes[0], kFrame, 1e-6) << way;
        EXPECT_NEAR(changes[1] - changes[0], 0.32, kFrame + 1e-6) << way;
    }
}

TEST_F(DJGLWidgets, GlowTurnsSixDegreesPerDrawnFrame) {
    // Left half red, right half blue: half a turn swaps them.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 20, 40);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 20, 0, 20, 40);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, (res.path() / "images" / "Halves.png").c_str());
    cairo_surface_destroy(s);
    load(R"(<object class="UXGLView" frame="0 0 40 40">
              <object class="DJGLImageRotating" tag="2" frame="0 0 40 40"><image state="0" name="Halves"/></object></object>)");
    auto glow = tagged<DJGLImageRotating>(2);
    glow->setRotationSpeed(6.0f);
    EXPECT_TRUE(near(atPoint(frame(), 10, 20), {255, 0, 0}));
    // The first drawn frame still shows the halves where they were painted and leaves the angle
    // one step on.
    EXPECT_FLOAT_EQ(glow->rotationPos(), 6);
    glow->setHidden(true);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_FLOAT_EQ(glow->rotationPos(), 6);  // a hidden glow keeps its angle
    glow->setHidden(false);
    RgbaPicture p;
    // With the first frame these make 30 drawn frames, and 30 x 6 = 180. The ten hidden frames add
    // nothing. The points read lie 10 points from the centre, far enough from the seam that one
    // step more or less wouldn't change their colour.
    for (int i = 0; i < 29; ++i)
        p = frame();
    EXPECT_FLOAT_EQ(glow->rotationPos(), 180);
    EXPECT_TRUE(near(atPoint(p, 10, 20), {0, 0, 255}));
    EXPECT_TRUE(near(atPoint(p, 30, 20), {255, 0, 0}));
}

}  // namespace
