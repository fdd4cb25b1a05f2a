// The waveform view on the real model: zoom and offset easing per position
// update, loop framing, seeking by touch, the tile pool and what is drawn.
#include "screens/support/ScreenRig.h"
#include "screens/waveform/WaveformDisplayView.h"
#include "screens/waveform/WaveformFingerTracker.h"
#include "screens/waveform/WaveformViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform::ui;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One byte per 440 frames at 44100 Hz.
Bytes songBytes(double seconds, std::uint8_t level = 200) {
    // Rounded up so that a last, partly filled stretch gets its byte: 10 seconds give 1002.27, so
    // 1003 bytes.
    return Bytes(static_cast<std::size_t>(std::ceil(seconds * 44100 / 440)), level);
}

// Records the positions the controller asks for without moving anything, so a test sees exactly
// which touches caused a seek.
class Seeks : public WaveformViewControllerDelegate {
public:
    void waveformSetPosition(WaveformViewController&, float p) override { positions.push_back(p); }
    std::vector<float> positions;
};

// Puts the controller's view, 320 x 50 points at y 100, into the rig's window. Position updates
// are sent by hand, which lets a test count easing steps one at a time.
class WaveformView : public ::testing::Test {
protected:
    void SetUp() override {
        controller = std::make_shared<WaveformViewController>();
        view = controller->view();
        view->setFrame({0, 100, 320, 50});
        rig.window->addSubview(view);
        controller->setDelegate(&seeks);
    }
    void song(double seconds) {
        controller->setDurationSeconds(float(seconds));
        controller->setWaveData(std::make_shared<Bytes const>(songBytes(seconds)));
    }
    // Position updates at p until the zoom stops changing; how many changed it.
    int easeZoom(float p) {
        // The last update is the one that finds nothing changed, hence the minus one: 15 changes
        // take 16 updates. Starting `before` at -1 forces a first update, and the cap of 100 ends
        // the loop if the zoom never settles.
        int steps = 0;
        for (float before = -1; before != controller->waveZoom() && steps < 100; ++steps) {
            before = controller->waveZoom();
            controller->setPositionCursor(p);
        }
        return steps - 1;
    }
    // Adds up the counts of the whole pool, so tests compare two sums rather than follow one tile.
    // The cast relies on the strip holding nothing but tiles.
    int resamples() const {
        int n = 0;
        for (auto const& t : controller->wavesDisplay()->subviews())
            n += static_cast<WaveformDisplayView&>(*t).resampleCount();
        return n;
    }
    float stripX() const { return controller->wavesDisplay()->frame().x(); }

    // Members are destroyed from the bottom up: view and controller go before the delegate the
    // controller was given, and the rig with its window goes last.
    screen_test::ScreenRig rig;
    Seeks seeks;
    std::shared_ptr<WaveformViewController> controller;
    std::shared_ptr<View> view;
};

TEST_F(WaveformView, CursorFocusSpansTwoSecondsAndFollowsTheCursor) {
    song(600);
    controller->setFocusOnCursor(true);
    // Two seconds of 600 fill the view, so the zoom aimed for is 600 / 2 = 300. It is set at once,
    // while waveZoom gets there by factors of 1.5, the last one cut short at 300.
    EXPECT_FLOAT_EQ(controller->waveZoomAnimate(), 300);
    EXPECT_EQ(easeZoom(0.5f), 15);  // 1.5^14 < 300 <= 1.5^15
    EXPECT_FLOAT_EQ(controller->waveZoom(), 300);
    // The focus point sits in the middle of the view.
    EXPECT_NEAR(stripX() + 0.5f * controller->wavesDisplay()->frame().width(), 160, 1);
    auto const& cursor = *controller->wavePositionCursor();
    EXPECT_NEAR(cursor.frame().x(), 160, 1);
    EXPECT_EQ(cursor.frame().width(), 1);

    controller->setFocusOnCursor(false);
    easeZoom(0.5f);
    EXPECT_FLOAT_EQ(controller->waveZoom(), 1);
    EXPECT_EQ(stripX(), 0);
}

// Data without a duration: the zoom is worked out from the song's seconds, so with none known the
// target stays 1.
TEST_F(WaveformView, ZeroDurationDisablesTheCursorZoom) {
    controller->setWaveData(std::make_shared<Bytes const>(songBytes(10)));
    controller->setFocusOnCursor(true);
    EXPECT_EQ(controller->waveZoomAnimate(), 1);
}

TEST_F(WaveformView, LoopsAreFramedWithAMarginAndAtLeastOneSecond) {
    song(200);
    // 0.0025 of 200 seconds is half a second, which is framed as if it were one second: 1.2 x 1 /
    // 200 = 0.006, a zoom of 166.67.
    controller->displayLoopDisplayTo(0.5, 0.5025, 0.5025);  // half a second
    EXPECT_NEAR(controller->waveZoomForLoop(), 1 / (1.2 / 200), 0.01);
    EXPECT_NEAR(controller->waveZoomAnimate(), 166.67, 0.01);
    EXPECT_TRUE(controller->focusOnLoop());
    EXPECT_TRUE(controller->selectionActive());
    // The margin before the start is a tenth of the loop's real length, not of the widened second:
    // 0.5 - 0.00025.
    EXPECT_FLOAT_EQ(controller->waveOffsetAnimate(), 0.5f - 0.1f * 0.0025f);

    // A longer loop: zoom 1 / (1.2 x 20 / 200) = 8.33, margin a tenth each side.
    controller->displayLoopDisplayTo(0.4, 0.5, 0.5);
    EXPECT_NEAR(controller->waveZoomAnimate(), 8.333, 0.01);
    // A fixed run of updates rather than easeZoom, which stops with the zoom and could leave the
    // offset still on its way.
    for (int i = 0; i < 20; ++i)
        controller->setPositionCursor(0.45f);
    // The strip is 320 x 8.33 = 2667 points wide, so the loop takes 266.7 and leaves 26.7, or 320
    // / 12, on each side.
    float const w = controller->wavesDisplay()->frame().width();
    EXPECT_NEAR(stripX() + 0.4f * w, 320 / 12.f, 0.5f);  // the loop starts one margin in
    EXPECT_NEAR(stripX() + 0.5f * w, 320 * 11 / 12.f, 0.5f);

    // The host's next loop focus off eases back to the whole track.
    controller->setFocusOnLoop(false);
    easeZoom(0.45f);
    EXPECT_EQ(controller->waveZoom(), 1);
    EXPECT_EQ(stripX(), 0);
}

// deactivateLoop clears the selection but not focusOnLoop. Leaving cursor focus must then aim for
// zoom 1 and not return to the loop's 8.33.
TEST_F(WaveformView, DeactivatedLoopLeavesFocusOnButTheWholeTrackAfterCursorFocus) {
    song(200);
    controller->displayLoopDisplayTo(0.4, 0.5, 0.5);
    controller->setFocusOnCursor(true);
    easeZoom(0.45f);
    controller->deactivateLoop();
    EXPECT_TRUE(controller->focusOnLoop());
    EXPECT_FALSE(controller->selectionActive());
    controller->setFocusOnCursor(false);
    EXPECT_EQ(controller->waveZoomAnimate(), 1);
    easeZoom(0.45f);
    EXPECT_EQ(controller->waveZoom(), 1);
    EXPECT_EQ(stripX(), 0);
}

TEST_F(WaveformView, LoopOnASongOfNoLengthShowsTheWholeTrack) {
    controller->setWaveData(std::make_shared<Bytes const>(songBytes(10)));
    controller->displayLoopDisplayTo(0.2, 0.3, 0.3);
    // Framing a loop divides by the song's length, so a length of 0 falls back to zoom 1. The
    // selection is still switched on and can be shaded.
    EXPECT_EQ(controller->waveZoomForLoop(), 1);
    EXPECT_EQ(controller->waveZoomAnimate(), 1);
    EXPECT_TRUE(controller->selectionActive());
    controller->setPositionCursor(0.25f);
    EXPECT_EQ(controller->waveZoom(), 1);
    EXPECT_EQ(stripX(), 0);
}

TEST_F(WaveformView, AtZoomOneTheStripStaysAtZeroWhateverTheOffset) {
    song(1);  // cursor zoom max(0.5, 1) = 1
    controller->setFocusOnCursor(true);
    // The strip is as wide as the view and has no room to slide, so the cursor moves instead: p
    // 0.9 puts it at 288. The offset itself still changes, as the last check shows.
    for (float p : {0.9f, 0.1f, 1.f, 0.f}) {
        controller->setPositionCursor(p);
        EXPECT_EQ(stripX(), 0) << p;
        EXPECT_EQ(controller->wavesDisplay()->frame().width(), 320);
        EXPECT_NEAR(controller->wavePositionCursor()->frame().x(), 320 * p, 0.01) << p;
    }
    EXPECT_NE(controller->waveOffset(), 0);
}

TEST_F(WaveformView, TouchesSeekAlongTheWholeTrack) {
    song(600);
    rig.down(*view, {160, 25});
    rig.move(*view, {-50, 25});  // left of the strip
    rig.move(*view, {900, 25});  // right of it
    rig.up(*view, {900, 25});
    // 160 of 320 gives 0.5, and points outside the strip are held to 0 and 1. There are three
    // seeks for four calls because the lift sends none.
    EXPECT_EQ(seeks.positions, (std::vector<float>{0.5f, 0.f, 1.f}));

    // Zoomed on the cursor, a touch in the middle seeks the focus point.
    controller->setFocusOnCursor(true);
    easeZoom(0.25f);
    seeks.positions.clear();
    rig.down(*view, {160, 25});
    rig.up(*view, {160, 25});
    ASSERT_EQ(seeks.positions.size(), 1u);
    EXPECT_NEAR(seeks.positions[0], 0.25f, 0.001f);
}

TEST_F(WaveformView, TrackerOfNoWidthGivesZero) {
    song(60);
    rig.down(*view, {240, 25});
    // The tracker loses its width in mid-touch. Dividing by it is avoided and the move seeks to 0,
    // after the first touch gave 240 / 320 = 0.75.
    controller->fingerTracker()->setFrame({0, 0, 0, 50});
    rig.move(*view, {100, 25});
    rig.up(*view, {100, 25});
    ASSERT_EQ(seeks.positions.size(), 2u);
    EXPECT_FLOAT_EQ(seeks.positions[0], 0.75f);
    EXPECT_EQ(seeks.positions[1], 0.f);
}

TEST_F(WaveformView, NoDataHidesStripAndCursorAtZoomOne) {
    // The layout's outlets, the indicator and label left to the hosts.
    ASSERT_TRUE(controller->activity());
    ASSERT_TRUE(controller->preanalisysLabel());
    EXPECT_TRUE(controller->activity()->isHidden());
    EXPECT_TRUE(controller->wavesDisplay()->isHidden());
    song(600);
    EXPECT_FALSE(controller->wavesDisplay()->isHidden());
    EXPECT_FALSE(controller->wavePositionCursor()->isHidden());
    controller->setFocusOnCursor(true);
    easeZoom(0.5f);
    // Taking the data away resets zoom and target at once, with no easing, so the next song starts
    // from the whole track.
    controller->setWaveData(std::shared_ptr<Bytes const>());
    EXPECT_TRUE(controller->wavesDisplay()->isHidden());
    EXPECT_TRUE(controller->wavePositionCursor()->isHidden());
    EXPECT_EQ(controller->waveZoom(), 1);
    EXPECT_EQ(controller->waveZoomAnimate(), 1);
}

TEST_F(WaveformView, TilesComeFromAFixedPoolAndResampleOnlyWhenTheirIndexChanges) {
    song(600);
    int const pool = 3 * 4;  // 3 x ceil(320 / 100)
    EXPECT_EQ(controller->tilePoolSize(), pool);
    controller->setFocusOnCursor(true);
    easeZoom(0.3f);
    float p = 0.3f;
    for (int i = 0; i < 40; ++i) {
        // The offset tells whether this update moved the strip. If it didn't, no tile may
        // resample; if it did, at most one pass over the pool is allowed.
        float const offset = controller->waveOffset();
        int const before = resamples();
        p += 0.1f / 600;  // a tenth of a second a tick
        controller->setPositionCursor(p);
        EXPECT_EQ(controller->tilePoolSize(), pool);
        int const done = resamples() - before;
        if (controller->waveOffset() == offset)
            EXPECT_EQ(done, 0) << i;
        else
            EXPECT_LE(done, pool) << i;
    }
    // Moved by one tile without a forced pass: only the tile whose index changed.
    auto& strip = *controller->wavesDisplay();
    // One tile is 100 points wide, so this shift brings a single new index into range and one tile
    // is reused for it.
    strip.setFrame(strip.frame().offset(-100, 0));
    int const before = resamples();
    controller->reapplyWaveformSubviews();
    EXPECT_EQ(resamples() - before, 1);
    // While collecting, every update re-spreads the bytes so far over the width.
    controller->setWaveData(std::make_shared<Bytes const>(songBytes(60)));
    // `before` was taken ahead of the single resample above, so the sum is that 1 plus the 12
    // tiles the new data forces.
    EXPECT_EQ(resamples() - before, 1 + pool);
}

TEST_F(WaveformView, TilesTakeTheCentresRectifiedModeWhenTheDataIsSentAgain) {
    song(60);
    auto const tile = [&]() -> WaveformDisplayView& {
        return static_cast<WaveformDisplayView&>(*controller->wavesDisplay()->subviews().at(0));
    };
    EXPECT_FALSE(tile().rectifiedMode());
    rig.model.center->setWaveformRectifiedMode(1);
    EXPECT_FALSE(tile().rectifiedMode());
    // Changing the centre's setting alone doesn't reach the tiles; they take it up when data is
    // set, even the same data.
    controller->setWaveData(controller->waveData());
    EXPECT_TRUE(tile().rectifiedMode());
}

TEST_F(WaveformView, ProgressLineStartsAtATenthAndFadesOverASecond) {
    controller->setProgressLevel(0.5f);
    auto const& line = *controller->progressLine();
    EXPECT_EQ(line.alpha(), 1);
    // Level 0.5 covers 0.1 + 0.9 x 0.5 = 0.55 of 319 points, so a barely started job already shows
    // about 31.9.
    EXPECT_NEAR(line.frame().width(), 319 * 0.55f, 0.01f);
    EXPECT_EQ(line.frame().y(), 48);
    controller->setProgressLevel(0.0001f);
    EXPECT_NEAR(line.frame().width(), 31.9f, 0.1f);
    // Level 0 fades the line out instead of shrinking it. The fade is read from presentation(),
    // and after 0.5 + 0.6 seconds it has ended.
    controller->setProgressLevel(0);
    rig.step(0.5);
    EXPECT_GT(line.presentation().alpha, 0.05f);
    EXPECT_LT(line.presentation().alpha, 0.95f);
    rig.step(0.6);
    EXPECT_EQ(line.presentation().alpha, 0);
}

TEST_F(WaveformView, DrawnEnvelopeCursorAndProgressLine) {
    if (!rig.haveGl())
        GTEST_SKIP() << "no GL";
    song(60);
    controller->setPositionCursor(0.5f);
    controller->setProgressLevel(1);
    // The probes below read this picture, so it is composed after the position and progress are
    // set.
    rig.frame();
    // The bytes are 200 of 255: the envelope spans about 78 % of the height about the middle.
    EXPECT_GT(rig.probe({20, 125, 100, 4}, {170, 170, 170}), 0.95);
    // The envelope is about 39 of 50 points high, from y 105.4 to 144.6, so this strip above it
    // must be black.
    EXPECT_GT(rig.probe({20, 102, 100, 3}, {0, 0, 0}), 0.95);
    EXPECT_GT(rig.probe({160, 105, 1, 40}, {255, 217, 0}), 0.9);
    EXPECT_GT(rig.probe({2, 148, 310, 1}, {255, 0, 0}), 0.9);

    // Just started: a tenth of the width; faded out a second after 0.
    controller->setProgressLevel(0.0001f);
    rig.frame();
    EXPECT_GT(rig.probe({2, 148, 29, 1}, {255, 0, 0}), 0.9);
    // Starts at x 34, just past the line's end near 31.9, to show that nothing is drawn beyond it.
    EXPECT_EQ(rig.probe({34, 148, 280, 1}, {255, 0, 0}), 0);
    controller->setProgressLevel(0);
    rig.step(1.1);
    rig.frame();
    EXPECT_EQ(rig.probe({2, 148, 29, 1}, {255, 0, 0}), 0);
}

}  // namespace
