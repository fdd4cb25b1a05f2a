/*
 * Drives a knob whose picture is one frame of a film strip seen through a clipping view. The
 * fixture sets a single frame and a strip, and awakeFromNib binds them. After that a value from
 * code or a drag becomes a position between 0 and the last frame, and the strip is shifted to show
 * the nearest one. The value read back comes from that position, as a fraction, on a log scale or
 * as the position itself. Results are checked through the strip's origin, the drawn pixels and the
 * events sent.
 */
#include "widgets/knobs/UXKnob.h"

#include "platform/ui/Image.h"
#include "widgets/support/ControlProbe.h"
#include "widgets/support/FilmImages.h"

#include <cmath>

using namespace platform::ui;
using namespace platform::ui::ControlEvent;
using orbel::test::filmGrid;

namespace {

class UXKnobTest : public orbel::test::ControlProbe {
protected:
    // A knob of 64 frames of 32 points: a strip 4 columns by 16 rows.
    template <class K = UXKnob>
    std::shared_ptr<K> knob(Rect frame = {0, 0, 32, 32}) {
        auto k = place(std::make_shared<K>(), frame);
        // Both images must be set before awakeFromNib, which binds them as a film; no layout
        // loader runs here to make that call.
        k->setImage(filmGrid(1, 1, 32, 32), ControlState::Normal);
        k->setImage(filmGrid(4, 16, 32, 32), ControlState::Highlighted);
        k->awakeFromNib();
        return k;
    }
    // The strip moves behind the clip, so its origin is minus the column and row shown, times 32.
    static Point stripAt(UXKnob const& k) { return k.theStripImage()->frame().origin; }
    // The red of the frame the knob shows, drawn as the compositor would.
    static int shownFrame(UXKnob& k) {
        // The surface must outlive the context, because the pixel is read after drawing ends. Its
        // size suits a knob of 32 points, and the red at the middle is the frame's number in the
        // film.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
        cairo_t* cr = cairo_create(s);
        k.renderInContext(cr);
        cairo_destroy(cr);
        int red = orbel::test::redAt(s, 16, 16);
        cairo_surface_destroy(s);
        return red;
    }
};

TEST_F(UXKnobTest, PositionsAndValuesOfASixtyFourFrameFilm) {
    auto k = knob();
    EXPECT_EQ(k->filmCount(), 64);
    EXPECT_EQ(k->framesPerColumn(), 16);
    EXPECT_EQ(k->imageForState(ControlState::Normal), nullptr);  // the film shows instead
    EXPECT_EQ(k->theStripImage()->superview()->frame(), (Rect{0, 0, 32, 32}));

    k->setValue(0.5f);
    // Half of the last position, 63. The position keeps its fraction; rounding to frame 32
    // concerns the picture alone.
    EXPECT_EQ(k->currentValue(), 31.5f);
    EXPECT_EQ(k->value(), 0.5f);
    EXPECT_EQ(stripAt(*k), (Point{0, -8 * 32}));  // frame 32: row 8, column 0
    EXPECT_EQ(shownFrame(*k), 32);
    // Changing the scale leaves the position alone and changes how it reads: the readings follow
    // 10 to the power 2 * (p - 1), so 0.5 reads 0.1, 0 reads 0.01 and 1 reads 1.
    k->setUsesLogScale(true);
    EXPECT_FLOAT_EQ(k->value(), 0.1f);
    k->setValue(0);
    EXPECT_FLOAT_EQ(k->value(), 0.01f);
    k->setValue(7);  // limited to the last frame
    EXPECT_EQ(k->currentValue(), 63);
    EXPECT_FLOAT_EQ(k->value(), 1.0f);
    k->setUsesLogScale(false);
    k->setPrefersIntegerControlValues(true);
    // With integer values 5 is the position itself, not a fraction to be limited to 1.
    k->setValue(5);
    EXPECT_EQ(k->value(), 5);
    EXPECT_EQ(shownFrame(*k), 5);
}

TEST_F(UXKnobTest, StripOrderRowFirstOrColumnFirst) {
    auto k = knob();
    k->setPrefersIntegerControlValues(true);
    k->setValue(5);
    // Row first, with 4 frames in a row: frame 5 is in row 1, column 1.
    EXPECT_EQ(stripAt(*k), (Point{-32, -32}));
    k->setMatrixIsVerticalThenHorizontal(true);
    k->displaceFilmForCurrentValue();
    // Column first, with 16 frames in a column: frame 5 is in column 0, row 5, and 5 * 32 is 160.
    EXPECT_EQ(stripAt(*k), (Point{0, -160}));
}

TEST_F(UXKnobTest, DragsUpFromTheTruncatedPosition) {
    auto k = knob({0, 0, 200, 200});
    watch(*k);
    k->setValue(0.5f);
    window->touchDown(1, {100, 100});
    EXPECT_EQ(events(), (std::vector<unsigned>{ValueChanged}));
    window->touchMove(1, {100, 90});
    // 10 points up are 5 frames at 2 points each. The fraction of 31.5 is dropped, so the result
    // is 36 and not 36.5.
    EXPECT_EQ(k->currentValue(), 36);
    window->touchMove(1, {150, 90});  // sideways changes nothing
    EXPECT_EQ(k->currentValue(), 36);
    window->touchMove(1, {150, 200});
    // 100 points below the start means 50 frames down, which passes 0 and is held there.
    EXPECT_EQ(k->currentValue(), 0);
    window->touchUp(1, {150, 200});
    // One event at touch-down and one for each move that changed the value; the sideways move and
    // the lift add none.
    EXPECT_EQ(events(), (std::vector<unsigned>{ValueChanged, ValueChanged, ValueChanged}));

    log.clear();
    k->setPrefersHorizontalMovements(true);
    wait(1);
    window->touchDown(1, {100, 100});
    // Now x counts: 10 points right are 5 frames, and the 50 points up are ignored.
    window->touchMove(1, {110, 50});
    EXPECT_EQ(k->currentValue(), 5);
    window->touchUp(1, {110, 50});
}

TEST_F(UXKnobTest, DoubleTapSetsThePresetAndTheNextRestores) {
    auto k = knob({0, 0, 400, 400});
    auto reset = std::make_shared<int>(0);
    struct Resetter {
        std::shared_ptr<int> n;
        void done() { ++*n; }
    };
    auto resetter = std::make_shared<Resetter>(Resetter{reset});
    k->setDoubleTapSetsValue(0.5f);
    k->setActionWhenDoubleClickedToReset(NXTargetAction::createWithTargetWithAction(resetter, &Resetter::done));
    auto doubleTap = [&](Point first, Point second) {
        // The pause keeps the first tap from pairing with an earlier touch; the two taps then
        // follow each other without one.
        wait(1);
        tap(first);
        tap(second);
    };
    k->setValue(0.8f);
    // Read back instead of reusing 0.8f, since the value passes through a position and may not
    // return bit for bit.
    float before = k->value();
    doubleTap({200, 200}, {200, 200});
    EXPECT_EQ(k->value(), 0.5f);
    EXPECT_EQ(*reset, 1);
    doubleTap({200, 200}, {200, 200});
    EXPECT_EQ(k->value(), before);
    // Restoring does not fire the reset action, so the count stays at 1.
    EXPECT_EQ(*reset, 1);
    k->setDoubleTapDontTriggerLatest(true);
    // With restoring turned off, both double taps set the preset and both fire the action, taking
    // the count from 1 to 3.
    doubleTap({200, 200}, {210, 210});
    doubleTap({200, 200}, {190, 190});
    EXPECT_EQ(k->value(), 0.5f);
    EXPECT_EQ(*reset, 3);
    k->setDoubleTapDontTriggerLatest(false);

    // The square reaches 64 points left of and above the first tap, 65 right and below.
    struct Case {
        Point offset;
        bool handled;
    };
    for (auto [offset, handled] : {Case{{-64, -64}, true}, Case{{64.5f, 64.5f}, true}, Case{{65, 0}, false},
                                   Case{{0, 65}, false}, Case{{-64.5f, 0}, false}}) {
        SCOPED_TRACE(testing::Message() << offset.x << ", " << offset.y);
        // A new value makes the next double tap set the preset again instead of restoring, so the
        // cases don't depend on each other.
        k->setValue(0.25f);
        doubleTap({200, 200}, {200 + offset.x, 200 + offset.y});
        EXPECT_EQ(k->value() == 0.5f, handled);
    }
}

TEST_F(UXKnobTest, TriggerStopsAtItsPositions) {
    auto k = knob<UXKnobTrigger>();
    // Three stops lie at 0, 0.5 and 1: 0.3 is nearer to 0.5, and 0.2 is nearer to 0.
    k->setTriggerValuesCount(3);
    k->setValue(0.3f);
    EXPECT_EQ(k->triggerValue(), 0.5f);
    EXPECT_EQ(k->currentValue(), 31.5f);
    EXPECT_EQ(shownFrame(*k), 32);
    k->setValue(0.2f);
    EXPECT_EQ(k->value(), 0);
    EXPECT_EQ(shownFrame(*k), 0);

    // Below two positions counts as two: the ends.
    k->setTriggerValuesCount(0);
    k->setValue(0.6f);
    EXPECT_EQ(k->value(), 1);
    EXPECT_EQ(k->currentValue(), 63);
}

TEST_F(UXKnobTest, FilmsOfNoneOrOneFrameStayAtZero) {
    auto frame = filmGrid(1, 1, 32, 32);
    struct Case {
        char const* name;
        std::shared_ptr<Image> strip;
        int count;
    };
    for (auto const& c : {Case{"no strip", nullptr, 0}, Case{"the frame itself", frame, 0},
                          Case{"one frame", filmGrid(1, 1, 32, 32), 1}}) {
        SCOPED_TRACE(c.name);
        // With fewer than two frames the range of positions has no length, so 0.7 must give a
        // plain 0, even on the log scale, whose lowest reading is otherwise 0.01.
        for (bool log : {false, true}) {
            auto k = place(std::make_shared<UXKnobTrigger>(), {0, 0, 32, 32});
            k->setImage(frame, ControlState::Normal);
            k->setImage(c.strip, ControlState::Highlighted);
            k->awakeFromNib();
            k->setUsesLogScale(log);
            EXPECT_EQ(k->filmCount(), c.count);
            k->setValue(0.7f);
            EXPECT_EQ(k->value(), 0);
            EXPECT_EQ(k->currentValue(), 0);
        }
    }
    // A strip narrower than a frame has frames in its column but none in a row.
    auto narrow = place(std::make_shared<UXKnob>(), {0, 0, 32, 32});
    narrow->bindFilmStripsWithSample(filmGrid(1, 4, 16, 32), frame);
    narrow->setValue(1);
    EXPECT_EQ(narrow->theStripImage()->frame().origin, (Point{0, 0}));

    // A bound knob takes no second strip until reset.
    auto k = knob();
    k->bindFilmStrips(filmGrid(1, 2, 32, 32));
    EXPECT_EQ(k->filmCount(), 64);
    k->resetBoundFilmStrip();
    k->bindFilmStripsWithSample(filmGrid(1, 2, 32, 32), frame);
    EXPECT_EQ(k->filmCount(), 2);
    EXPECT_EQ(k->subviews().size(), 1u);  // the earlier film went with its clipping view
}

TEST_F(UXKnobTest, AngleAroundTheCentre) {
    auto k = knob({0, 0, 100, 100});
    struct Case {
        Point p;
        float angle;
    };
    // Since y grows downward, angles run clockwise from the right, and the point below the centre
    // is at 90. The result is negated with two full turns added, so 90 reads -810.
    for (auto [p, angle] : {Case{{100, 50}, 0}, Case{{50, 100}, 90}, Case{{0, 50}, 180}, Case{{50, 0}, 270}})
        EXPECT_FLOAT_EQ(k->gradAtCenter(p), -(angle + 720));
}

}  // namespace
