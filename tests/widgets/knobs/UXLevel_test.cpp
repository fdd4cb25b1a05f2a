/*
 * Exercises levels that uncover a film step by step, cursors that slide an image along a track,
 * and a switch that cycles through faces. The fixtures set images first and then call
 * awakeFromNib, after which touches sent through the window and values set from code act on the
 * same state. A level keeps a step number and a cursor a distance in points, and both turn it into
 * a value from 0 to 1. Touches are reported as events, while values from code are silent. The
 * waits between taps keep them from being taken together.
 */
#include "widgets/knobs/UXLevel.h"
#include "widgets/knobs/UXLevelCursor.h"
#include "widgets/knobs/UXTriSwitch.h"

#include "platform/ui/Image.h"
#include "widgets/support/ControlProbe.h"
#include "widgets/support/FilmImages.h"

using namespace platform::ui;
using namespace platform::ui::ControlEvent;
using orbel::test::filmGrid;

namespace {

class UXLevelTest : public orbel::test::ControlProbe {
protected:
    // Ten steps of 12 points, along x or up y.
    template <class L = UXLevel>
    std::shared_ptr<L> level(bool horizontal) {
        // The frame is exactly ten steps long, so step n begins n * 12 points from the starting
        // end.
        auto l = place(std::make_shared<L>(), horizontal ? Rect{0, 0, 120, 20} : Rect{0, 0, 20, 120});
        l->setImage(horizontal ? filmGrid(1, 1, 12, 20) : filmGrid(1, 1, 20, 12), ControlState::Normal);
        l->setImage(horizontal ? filmGrid(10, 1, 12, 20) : filmGrid(1, 10, 20, 12), ControlState::Highlighted);
        l->awakeFromNib();
        return l;
    }
    // Needs a bound film: without one the clipper is null.
    static Rect shown(UXLevel const& l) { return l.stripViewClipper()->frame(); }
};

TEST_F(UXLevelTest, HorizontalLevelRevealsStepsFromTheLeft) {
    auto l = level(true);
    watch(*l);
    EXPECT_TRUE(l->isRight());
    EXPECT_EQ(l->filmCount(), 10);
    // Step n uncovers n + 1 steps, so even step 0 shows one.
    EXPECT_EQ(shown(*l), (Rect{0, 0, 12, 20}));

    tap({50, 10});
    // 50 / 12 falls in step 4, and the five steps 0 to 4 cover 60 points.
    EXPECT_EQ(l->currentValue(), 4);
    EXPECT_EQ(shown(*l), (Rect{0, 0, 60, 20}));
    wait(1);
    tap({50, 10});  // already 4: still told
    EXPECT_EQ(events(), (std::vector<unsigned>{ValueChanged, ValueChanged}));

    // 100 points off the axis halve the drag: 24 points move one step.
    log.clear();
    wait(1);
    window->touchDown(1, {50, 10});
    window->touchMove(1, {74, 110});
    EXPECT_EQ(l->currentValue(), 5);
    window->touchUp(1, {74, 110});
    EXPECT_EQ(events(), (std::vector<unsigned>{ValueChanged, ValueChanged}));

    log.clear();
    l->setValue(1);
    // A value of 1 means the last step, 9, not the count of 10.
    EXPECT_EQ(l->currentValue(), 9);
    EXPECT_EQ(l->value(), 1);
    l->setPrefersIntegerControlValues(true);
    // With integer values this is a step number, and its fraction is cut off: 1.7 gives 1.
    l->setValue(1.7f);
    EXPECT_EQ(l->currentValue(), 1);
    EXPECT_TRUE(log.empty());  // values from the model send nothing
}

TEST_F(UXLevelTest, VerticalLevelGrowsFromTheBottom) {
    auto l = level(false);
    EXPECT_FALSE(l->isRight());
    // Since y grows downward, the bottom step begins at 120 - 12 = 108.
    EXPECT_EQ(shown(*l), (Rect{0, 108, 20, 12}));
    EXPECT_EQ(l->theStripImage()->frame().origin, (Point{0, 0}));  // the strip from its top
    l->setValue(1);
    EXPECT_EQ(shown(*l), (Rect{0, 0, 20, 120}));
    tap({10, 115});  // 5 points above the bottom: step 0
    EXPECT_EQ(l->currentValue(), 0);
}

TEST_F(UXLevelTest, BarLevelSlidesOneStep) {
    auto bar = level<UXBarLevel>(true);
    bar->setValue(3.0f / 9);
    // The clip moves to step 3, at 36, and the strip moves back by 36 inside it, so the part of
    // the film that shows stays where it would be in the full strip.
    EXPECT_FLOAT_EQ(shown(*bar).x(), 36);
    EXPECT_EQ(shown(*bar).width(), 12);
    EXPECT_FLOAT_EQ(bar->theStripImage()->frame().x(), -36);
    auto up = level<UXBarLevel>(false);
    up->setValue(3.0f / 9);
    // The bottom step is at 108, and three steps up is 108 - 36 = 72.
    EXPECT_FLOAT_EQ(shown(*up).y(), 72);
    EXPECT_EQ(shown(*up).height(), 12);
}

TEST_F(UXLevelTest, LevelsWithoutAFilmStayAtZero) {
    auto l = place(std::make_shared<UXLevel>(), {0, 0, 120, 20});
    l->setImage(filmGrid(1, 1, 12, 20), ControlState::Normal);
    l->awakeFromNib();
    // No Highlighted image was set, so there is no film to clip; values and taps must cope with
    // that.
    EXPECT_EQ(l->stripViewClipper(), nullptr);
    l->setValue(0.5f);
    tap({50, 10});
    EXPECT_EQ(l->value(), 0);
}

class UXLevelCursorTest : public orbel::test::ControlProbe {
protected:
    // 200 high with a 40-point cursor.
    std::shared_ptr<UXLevelCursorVerticalBottom> vertical() {
        auto c = place(std::make_shared<UXLevelCursorVerticalBottom>(), {0, 0, 40, 200});
        c->setImage(filmGrid(1, 1, 40, 40), ControlState::Normal);
        c->setContentVerticalAlignment(ContentAlignment::Leading);
        c->awakeFromNib();
        return c;
    }
};

TEST_F(UXLevelCursorTest, VerticalCursorMovesThroughTheContentInsets) {
    auto c = vertical();
    EXPECT_EQ(c->movingSpace(), 160);
    EXPECT_EQ(c->value(), 0);
    // The position is the distance from the top, while the value counts from the bottom: 1 -
    // position / 160. So 160 reads 0 and 120 reads 0.25.
    EXPECT_EQ(c->imageRect(), (Rect{0, 160, 40, 40}));
    c->setValue(1);
    EXPECT_EQ(c->currentValue(), 0);
    EXPECT_EQ(c->imageRect(), (Rect{0, 0, 40, 40}));
    c->setValue(0.25f);
    EXPECT_EQ(c->currentValue(), 120);
    EXPECT_EQ(c->value(), 0.25f);
}

TEST_F(UXLevelCursorTest, OnlyATouchOnTheCursorDrags) {
    auto c = vertical();
    watch(*c);
    c->setValue(0.5f);  // cursor at 80..120
    // The cursor's top edge is at 80, so a margin of 5 just reaches 75, edge included, while 0 and
    // 4 fall short.
    for (int margin : {0, 4, 5}) {
        SCOPED_TRACE(margin);
        c->setOusetCursorTouchable(margin);
        wait(1);
        window->touchDown(1, {20, 75});  // 5 points above the cursor
        EXPECT_EQ(c->isDragging(), margin >= 5);
        window->touchUp(1, {20, 75});
    }
    // These come from the last round alone: a touch that misses the cursor sends nothing, at
    // touch-down or at lift.
    EXPECT_EQ(events(), (std::vector<unsigned>{ValueChanged, TouchUpInside}));

    log.clear();
    wait(1);
    window->touchDown(1, {20, 100});
    EXPECT_TRUE(c->isHighlighted());
    window->touchMove(1, {20, 60});
    // The finger moved 40 points up, and the cursor goes from 80 to 40.
    EXPECT_EQ(c->currentValue(), 40);
    c->setValue(0);  // the model waits while the finger drags
    EXPECT_EQ(c->currentValue(), 40);
    // 200 points up from the start would put the cursor at -120, so it is held at 0.
    window->touchMove(1, {20, -100});
    EXPECT_EQ(c->currentValue(), 0);
    window->touchMove(1, {20, -120});  // already at the top: nothing
    // A cancelled touch ends the drag as a lift does, with TouchUpInside, so a listener waiting
    // for the end still hears it.
    window->cancelAllTouches();
    EXPECT_FALSE(c->isHighlighted());
    EXPECT_EQ(events(), (std::vector<unsigned>{ValueChanged, ValueChanged, ValueChanged, TouchUpInside}));
    // Once the drag is over, values from code are taken again.
    c->setValue(0);
    EXPECT_EQ(c->currentValue(), 160);

    // With precision, a finger 50 points to the side halves the movement.
    c->setEnablePrecisionByDistance(true);
    c->setValue(0.5f);
    wait(1);
    window->touchDown(1, {20, 100});
    window->touchMove(1, {70, 60});
    // 40 points up count as 20, so the cursor goes from 80 to 60.
    EXPECT_EQ(c->currentValue(), 60);
    window->touchUp(1, {70, 60});
}

TEST_F(UXLevelCursorTest, HorizontalCursorAndOneWithNoRoom) {
    auto c = place(std::make_shared<UXLevelCursor>(), {0, 0, 200, 40});
    c->setImage(filmGrid(1, 1, 40, 40), ControlState::Normal);
    c->setContentHorizontalAlignment(ContentAlignment::Leading);
    c->awakeFromNib();
    EXPECT_EQ(c->value(), 0);
    EXPECT_EQ(c->imageRect().x(), 0);
    c->setValue(0.5f);
    // Along x the position runs the same way as the value: half of 160 is 80.
    EXPECT_EQ(c->imageRect().x(), 80);
    window->touchDown(1, {90, 20});
    window->touchMove(1, {110, 0});
    // 20 points right from 80; the 20 points up play no part.
    EXPECT_EQ(c->currentValue(), 100);
    window->touchUp(1, {110, 0});

    // The cursor fills its track, so there is no distance to divide by. The vertical kind, which
    // counts from the far end, must also read 0 and not 1.
    for (bool vertical : {false, true}) {
        std::shared_ptr<UXLevelCursor> full =
            vertical ? std::make_shared<UXLevelCursorVerticalBottom>() : std::make_shared<UXLevelCursor>();
        full->setFrame({0, 0, 40, 40});
        full->setImage(filmGrid(1, 1, 40, 40), ControlState::Normal);
        full->awakeFromNib();
        full->setValue(0.7f);
        EXPECT_EQ(full->movingSpace(), 0);
        EXPECT_EQ(full->value(), 0);
    }
}

class UXTriSwitchTest : public orbel::test::ControlProbe {};

TEST_F(UXTriSwitchTest, CyclesAndShowsItsFaceAtTouchUp) {
    auto tri = place(std::make_shared<UXTriSwitch>(), {0, 0, 100, 40});
    std::string one = "LOW";
    tri->initSwitchTitlesSecondTitleThirdTitle(one, "MID", "HIGH");
    one = "changed";  // the switch keeps its own copies
    // Starts at the last position, so the next touch has to wrap round to 0.
    tri->setValue(2);
    watch(*tri);
    window->touchDown(1, {50, 20});
    EXPECT_EQ(tri->value(), 0);
    EXPECT_EQ(tri->titleForState(ControlState::Normal), std::nullopt);  // not before touch-up
    window->touchUp(1, {50, 20});
    EXPECT_EQ(tri->titleForState(ControlState::Normal), "LOW");
    wait(1);
    tap({50, 20});
    EXPECT_EQ(tri->titleForState(ControlState::Normal), "MID");
    EXPECT_EQ(events(), (std::vector<unsigned>{ValueChanged, TouchUpInside, ValueChanged, TouchUpInside}));

    auto faceOne = filmGrid(1, 1, 10, 10), faceTwo = filmGrid(1, 1, 10, 10);
    // Two faces make a cycle of two: from 1 the tap leads to 0 and not on to 2.
    tri->initSwitchImagesSecondImage(faceOne, faceTwo);
    tri->setValue(1);
    wait(1);
    tap({50, 20});
    EXPECT_EQ(tri->value(), 0);
    // Compares the image object itself, as the two faces have the same size.
    EXPECT_EQ(tri->imageForState(ControlState::Normal), faceOne);
    wait(1);
    tap({50, 20});
    EXPECT_EQ(tri->imageForState(ControlState::Normal), faceTwo);
}

}  // namespace
