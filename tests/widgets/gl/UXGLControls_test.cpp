// The GL controls: values, frames, meters and faders from their images,
// touches and their events, double taps and how each is drawn.
#include "GLWidgetTestSupport.h"

#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLFilm.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLMeter.h"
#include "widgets/gl/UXGLSwitch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace orbel::test;
using namespace platform::ui;

namespace {

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

// Writes a rectangle as text so that a failed comparison is readable. The casts cut off fractions,
// so a coordinate of 11.9 shows as 11.
std::string str(Rect r) {
    return "(" + std::to_string(int(r.x())) + ", " + std::to_string(int(r.y())) + ", " +
           std::to_string(int(r.width())) + ", " + std::to_string(int(r.height())) + ")";
}

// Counts the reset action's calls.
class ResetCounter {
public:
    void reset() { ++calls; }
    int calls = 0;
};

class UXGLControls : public GLWidgetTest {
protected:
    // The base goes first because it registers the layout classes and makes the window. The images
    // must be on disk before a layout names them. Strip.png holds 16 cells of 32 x 32 in four
    // columns, each in its own colour, so a pixel read back tells which cell was drawn; Cell.png
    // is a single cell of the same size.
    void SetUp() override {
        GLWidgetTest::SetUp();
        stripPng(res, "Strip.png", 128, 128, 32, 32);
        stripPng(res, "Cell.png", 32, 32, 32, 32);
        res.png("White.png", 8, 8, 1, 1, 1);
        res.png("Grey.png", 8, 8, 0.5, 0.5, 0.5);
        res.png("Knob.png", 40, 40, 1, 1, 1);
    }
    void loadOne(std::string const& object) {
        // load() takes the first object as the GL view, so the controls under test are wrapped in
        // one.
        load(R"(<object class="UXGLView" frame="0 0 320 480">)" + object + "</object>");
    }
    // Names every event the control sends, in order.
    void listen(Control& c) {
        static const std::map<unsigned, char const*> names = {{ControlEvent::TouchDown, "down"},
                                                              {ControlEvent::TouchUpInside, "up"},
                                                              {ControlEvent::TouchUpOutside, "up-outside"},
                                                              {ControlEvent::TouchCancel, "cancel"},
                                                              {ControlEvent::ValueChanged, "changed"}};
        for (auto [event, name] : names)
            c.addTarget(
                nullptr, [this, n = name](Control&) { events.push_back(n); }, event);
    }
    // A tap: down and up at p, then time for the next to count as another tap or not.
    void tap(Point p, double after = 0.1) {
        window->touchDown(1, p);
        window->touchUp(1, p);
        clock->advance(after);
    }
    std::vector<std::string> events;
};

TEST_F(UXGLControls, FilmPicksItsFrameAndKeepsValuesUnclamped) {
    loadOne(
        R"(<object class="UXGLFilm" tag="1" frame="0 0 32 32"><image state="0" name="Cell"/><image state="1" name="Strip"/></object>)");
    auto film = tagged<UXGLFilm>(1);
    EXPECT_FALSE(film->imageForState(ControlState::Normal));  // taken off the button
    film->displayIfNeeded(2);
    EXPECT_EQ(film->backing(), nullptr);  // the view layer draws nothing of its own
    // The full size comes from the strip of state 1 and the first size from the single cell of
    // state 0; 128 / 32 gives the four columns.
    EXPECT_EQ(film->fullSize().width, 128);
    EXPECT_EQ(film->firstSize().width, 32);
    struct Case {
        float value;
        Rect mapping;
        int index;
    };
    // The frame is the value times 15, rounded to the nearest: 0.5 gives 7.5 and so frame 8, which
    // is column 0 of row 2, at (0, 64). 0.03 gives 0.45 and so frame 0. Outside 0 to 1 the picture
    // stops at the first or last frame, while value() still returns 1.2 or -0.1.
    for (auto c : {Case{0.5f, {0, 64, 32, 32}, 8},
                   {0.03f, {0, 0, 32, 32}, 0},
                   {1.f, {96, 96, 32, 32}, 15},
                   {1.2f, {96, 96, 32, 32}, 15},
                   {-0.1f, {0, 0, 32, 32}, 0}}) {
        film->setValue(c.value);
        EXPECT_EQ(film->value(), c.value);
        EXPECT_EQ(str(film->mappingRect()), str(c.mapping)) << c.value;
        if (haveGl()) {
            EXPECT_TRUE(near(atPoint(frame(), 16, 16), cellColour(c.index))) << c.value;
        }
    }
    // A plain return and not a skip: without GL the mapping checks above have still run and count.
    if (!haveGl())
        return;
    film->setAlpha(0.5f);  // drawn at the view's alpha
    // The last case left the film on frame 0. At half alpha over black its colour (0, 255, 64)
    // becomes about (0, 127, 32).
    Rgb full = cellColour(0), half{full[0] / 2, full[1] / 2, full[2] / 2};
    EXPECT_TRUE(near(atPoint(frame(), 16, 16), half));
}

TEST_F(UXGLControls, KnobDragsUpTwoPointsAFrame) {
    loadOne(
        R"(<object class="UXGLKnob" tag="1" frame="100 100 32 32"><image state="0" name="Cell"/><image state="1" name="Strip"/></object>)");
    auto knob = tagged<UXGLKnob>(1);
    listen(*knob);
    // 16 frames at two points each make 32 points for the whole range.
    EXPECT_EQ(knob->mouseToControlRatio(), 32);
    knob->setValue(0.25f);
    window->touchDown(1, {116, 116});
    window->touchMove(1, {150, 116});  // sideways
    EXPECT_EQ(knob->value(), 0.25f);
    // Only the height counts: 16 points up out of 32 add 0.5 to the 0.25.
    window->touchMove(1, {116, 100});
    EXPECT_EQ(knob->value(), 0.75f);
    EXPECT_EQ(str(knob->mappingRect()), str({96, 64, 32, 32}));  // 0.75 x 15 = 11.25: frame 11
    // Another 100 points up would add more than 3, but a drag stops at 1, unlike setValue(), which
    // keeps what it is given.
    window->touchMove(1, {116, 0});
    EXPECT_EQ(knob->value(), 1.f);
    window->touchUp(1, {116, 0});
    // One touch down, three moves and a lift give three events, and neither the press nor the lift
    // is reported as such.
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "changed", "changed"}));
}

TEST_F(UXGLControls, FilmsAndMetersWithoutACellDrawNothingAndIgnoreDrags) {
    // The knob has a strip but no state 0 image to give the cell size, and the meter has no images
    // at all.
    loadOne(R"(<object class="UXGLKnob" tag="1" frame="0 0 32 32"><image state="1" name="Strip"/></object>
               <object class="UXGLMeter" tag="2" frame="100 0 20 120"/>)");
    auto knob = tagged<UXGLKnob>(1);
    auto meter = tagged<UXGLMeter>(2);
    EXPECT_EQ(knob->firstSize().width, 0);
    knob->setValue(0.5f);
    EXPECT_TRUE(knob->mappingRect().isEmpty());
    // With a ratio of 0 no distance can be turned into a value, so the drag below has to leave 0.5
    // as it is.
    EXPECT_EQ(knob->mouseToControlRatio(), 0);
    window->touchDown(1, {16, 16});
    window->touchMove(1, {16, 0});
    window->touchUp(1, {16, 0});
    EXPECT_EQ(knob->value(), 0.5f);
    meter->setValue(0.5f);
    EXPECT_TRUE(meter->mappingRect().isEmpty());
    if (haveGl()) {
        EXPECT_TRUE(near(atPoint(frame(), 16, 16), kBlack));
    }
}

TEST_F(UXGLControls, MetersLightWholeSegments) {
    // A cell as large as the image makes it one plain colour, cellColour(0).
    stripPng(res, "H200.png", 200, 20, 200, 20);
    stripPng(res, "Seg10x20.png", 10, 20, 10, 20);
    stripPng(res, "H40.png", 40, 10, 40, 10);
    stripPng(res, "Seg10.png", 10, 10, 10, 10);
    stripPng(res, "V120.png", 20, 120, 20, 120);
    stripPng(res, "Seg6.png", 20, 6, 20, 6);
    loadOne(
        R"(<object class="UXGLMeter" tag="1" frame="0 0 200 20"><image state="0" name="H200"/><image state="1" name="Seg10x20"/></object>
               <object class="UXGLMeter" tag="2" frame="0 50 40 10"><image state="0" name="H40"/><image state="1" name="Seg10"/></object>
               <object class="UXGLMeter" tag="3" frame="0 100 20 120"><image state="0" name="V120"/><image state="1" name="Seg6"/></object>
               <object class="UXGLMeter" tag="4" frame="100 100 20 120"><image state="0" name="V120"/><image state="1" name="Seg6"/></object>)");
    struct Case {
        int tag;
        float value;
        Rect lit;
    };
    // The lit part is the value times the number of segments, rounded to whole ones. Meter 1 has
    // 200 / 10 = 20 segments: 0.52 gives 10.4, so 10 segments or 100 points. Meter 2 has 4: 0.625
    // gives 2.5, so 3 or 30 points. Meter 3 is upright and fills from the bottom: 10 of its 20
    // segments start at y = 60. The repeated last case shows it coming back from 1.5 and leaves it
    // half lit for the picture below.
    for (auto c : {Case{1, 0.52f, {0, 0, 100, 20}},
                   {2, 0.625f, {0, 0, 30, 10}},
                   {3, 0.5f, {0, 60, 20, 60}},
                   {3, 1.5f, {0, 0, 20, 120}},
                   {3, 0.5f, {0, 60, 20, 60}}}) {
        auto meter = tagged<UXGLMeter>(c.tag);
        meter->setValue(c.value);
        EXPECT_EQ(str(meter->mappingRect()), str(c.lit)) << c.tag << " at " << c.value;
    }
    auto untouched = tagged<UXGLMeter>(4);
    untouched->setValue(0);
    EXPECT_TRUE(untouched->mappingRect().isEmpty());
    if (!haveGl())
        return;
    auto p = frame();
    // Meter 3 starts at y = 100, so its lit half runs from 160 to 220: 190 is inside it and 150
    // above it.
    EXPECT_TRUE(near(atPoint(p, 10, 190), cellColour(0)));  // the lit lower half
    EXPECT_TRUE(near(atPoint(p, 10, 150), kBlack));
    // This point is near the bottom of meter 4, where its first segments would light.
    EXPECT_TRUE(near(atPoint(p, 110, 210), kBlack));  // set only to 0
}

TEST_F(UXGLControls, FaderMovesItsKnobByRelativeDrags) {
    loadOne(R"(<object class="UXGLFader" tag="1" frame="100 100 40 200"><image state="0" name="Knob"/></object>)");
    auto fader = tagged<UXGLFader>(1);
    fader->setValue(1);
    // The knob travels 200 - 40 = 160 points: its top is at 0 for value 1 and at 160 for value 0.
    EXPECT_EQ(str(fader->renderWhere()), str({0, 0, 40, 40}));
    if (haveGl()) {
        auto p = frame();
        // In window points the knob's centre is (120, 120) at value 1. (120, 280) is where it
        // would be at 0, so that spot must be empty.
        EXPECT_TRUE(near(atPoint(p, 120, 120), kWhite));
        EXPECT_TRUE(near(atPoint(p, 120, 280), kBlack));
    }
    fader->setValue(0);
    EXPECT_EQ(str(fader->renderWhere()), str({0, 160, 40, 40}));

    struct Case {
        bool precision;
        float aside;
        float expected;
    };
    // The drag goes 80 points down out of 160, which takes 0.5 off the 1. Moving 50 points aside
    // changes nothing by itself; with precision on it halves the effect, so only 0.25 comes off.
    for (auto c : {Case{false, 0, 0.5f}, {false, 50, 0.5f}, {true, 50, 0.75f}}) {
        fader->setValue(1);
        fader->setEnablePrecisionByDistance(c.precision);
        window->touchDown(1, {120, 250});  // anywhere: the knob does not jump
        EXPECT_EQ(fader->value(), 1.f);
        window->touchMove(1, {120 + c.aside, 330});
        EXPECT_FLOAT_EQ(fader->value(), c.expected) << c.precision << " " << c.aside;
        window->touchUp(1, {120 + c.aside, 330});
        clock->advance(1);
    }
}

TEST_F(UXGLControls, FaderWithoutTravelDrawsNothingAndIgnoresDrags) {
    // The knob is as long as the fader, so the travel is 40 - 40 = 0 and no distance can be turned
    // into a value.
    loadOne(R"(<object class="UXGLFader" tag="1" frame="0 0 40 40"><image state="0" name="Knob"/></object>)");
    auto fader = tagged<UXGLFader>(1);
    fader->setValue(0.5f);
    window->touchDown(1, {20, 20});
    window->touchMove(1, {20, 0});
    window->touchUp(1, {20, 0});
    EXPECT_EQ(fader->value(), 0.5f);
    if (haveGl()) {
        EXPECT_TRUE(near(atPoint(frame(), 20, 20), kBlack));
    }
}

TEST_F(UXGLControls, DoubleTapSetsThenRestores) {
    loadOne(R"(<object class="UXGLFader" tag="1" frame="0 0 300 40"><image state="0" name="Knob"/></object>)");
    auto fader = tagged<UXGLFader>(1);
    auto counter = std::make_shared<ResetCounter>();
    fader->setActionWhenDoubleClickedToReset(NXTargetAction::createWithTargetWithAction(counter, &ResetCounter::reset));
    fader->setDoubleTapSetsValue(0.5f);
    // The first double tap sets 0.5 and calls the action. The second brings back the 0.8 from
    // before without calling it, so calls stays 1. With dontRestore on, the second sets 0.5 again
    // and calls again, which makes 2.
    for (bool dontRestore : {false, true}) {
        SCOPED_TRACE(dontRestore);
        counter->calls = 0;
        fader->setDoubleTapDontTriggerLatest(dontRestore);
        fader->setValue(0.8f);
        // 0.1 s between the taps makes them a pair; the full second after them keeps the next pair
        // apart.
        tap({100, 20}), tap({100, 20}, 1);
        EXPECT_EQ(fader->value(), 0.5f);
        EXPECT_EQ(counter->calls, 1);
        tap({100, 20}), tap({100, 20}, 1);
        EXPECT_EQ(fader->value(), dontRestore ? 0.5f : 0.8f);
        EXPECT_EQ(counter->calls, dontRestore ? 2 : 1);
    }

    // 65 points to the right is outside the square: a new first tap, and a drag.
    fader->setValue(0.8f);
    listen(*fader);
    tap({100, 20});
    window->touchDown(1, {165, 20});
    EXPECT_EQ(fader->value(), 0.8f);
    // The fader lies on its side with 300 - 40 = 260 points of travel, so 26 points to the right
    // add 0.1.
    window->touchMove(1, {191, 20});
    EXPECT_FLOAT_EQ(fader->value(), 0.9f);
    window->touchUp(1, {191, 20});
    // Each touch sends one changed more than it has moves: the tap has one without any move, and
    // the drag has two with a single move.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "changed", "up", "down", "changed", "changed", "up"}));
    // Its left and top edges are inside: 64 points left of the last tap is a double tap.
    clock->advance(1);
    tap({165, 20}), tap({101, 20}, 1);
    // The loop left dontRestore on, so 0.5 is the result whatever the double taps before did.
    EXPECT_EQ(fader->value(), 0.5f);
}

TEST_F(UXGLControls, EachClassSendsItsOwnEvents) {
    struct Case {
        char const* object;
        char phase;  // u: lifted outside the control, c: cancelled
        std::vector<std::string> expected;
        // The value straight after touch down, before the finger moves away.
        float heldValue;
    };
    std::string faces = R"(><image state="0" name="Grey"/><image state="1" name="White"/></object>)";
    // The button and row button report a plain up even when the finger lifts outside, and the row
    // button does so for a cancel too. The switch sends nothing but its change at either end. The
    // image is the one that tells a lift outside from one inside.
    std::vector<Case> cases = {
        {"UXGLButton", 'u', {"down", "up"}, 1},        {"UXGLButton", 'c', {"down", "cancel"}, 1},
        {"UXGLRowButton", 'u', {"down", "up"}, 0},     {"UXGLRowButton", 'c', {"down", "up"}, 0},
        {"UXGLSwitch", 'u', {"changed"}, 1},           {"UXGLSwitch", 'c', {"changed"}, 1},
        {"UXGLImage", 'u', {"down", "up-outside"}, 0}, {"UXGLImage", 'c', {"down", "cancel"}, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.phase);
        // Every load adds another GL view at the same place, so a fresh window keeps the previous
        // case's control from getting this one's touches.
        window = std::make_shared<Window>();
        events.clear();
        loadOne(std::string(R"(<object class=")") + c.object + R"(" tag="1" frame="10 10 50 50")" + faces);
        auto control = tagged<UXGLControl>(1);
        listen(*control);
        window->touchDown(1, {30, 30});
        EXPECT_EQ(control->value(), c.heldValue);
        window->touchMove(1, {300, 400});
        if (c.phase == 'u')
            window->touchUp(1, {300, 400});
        else
            window->touchCancel(1);
        EXPECT_EQ(events, c.expected);
        if (std::string(c.object) == "UXGLButton") {
            // The button is on only while held, and both a lift outside and a cancel must bring it
            // back to 0.
            EXPECT_EQ(control->value(), 0.f);
        }
        clock->advance(1);
    }
}

TEST_F(UXGLControls, DisabledControlsIgnoreTouches) {
    for (char const* cls : {"UXGLButton", "UXGLRowButton", "UXGLSwitch", "UXGLKnob", "UXGLFader"}) {
        SCOPED_TRACE(cls);
        window = std::make_shared<Window>();
        events.clear();
        loadOne(
            std::string(R"(<object class=")") + cls +
            R"(" tag="1" enabled="false" frame="10 10 40 200"><image state="0" name="Cell"/><image state="1" name="Strip"/></object>)");
        auto control = tagged<UXGLControl>(1);
        // A known start, so that an unchanged 0 afterwards shows the touches had no effect.
        control->setValue(0);
        listen(*control);
        window->touchDown(1, {30, 150});
        // 130 points up is ample to move an enabled knob, which needs 32 for its whole range, or
        // an enabled fader.
        window->touchMove(1, {30, 20});
        window->touchUp(1, {30, 20});
        EXPECT_EQ(control->value(), 0.f);
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(UXGLControls, FacesFollowTheValueAndDisabledOnesAreDimmed) {
    loadOne(
        R"(<object class="UXGLSwitch" tag="1" frame="0 0 40 40"><image state="0" name="Grey"/><image state="1" name="White"/></object>
               <object class="UXGLImage" tag="2" frame="50 0 40 40"><image state="0" name="Grey"/><image state="1" name="White"/></object>)");
    auto sw = tagged<UXGLSwitch>(1);
    auto image = tagged<UXGLImage>(2);
    // 0.3 becomes 1, where rounding to the nearest would give 0: these controls hold just off or
    // on, and a value above 0 means on.
    sw->setValue(0.3f);
    EXPECT_EQ(sw->value(), 1.f);
    image->setValue(0.3f);
    EXPECT_EQ(image->value(), 1.f);
    listen(*sw);
    window->touchDown(1, {20, 20});
    window->touchUp(1, {20, 20});
    EXPECT_EQ(sw->value(), 0.f);
    EXPECT_EQ(events, std::vector<std::string>{"changed"});
    if (!haveGl())
        return;
    // The switch was touched off and shows its grey face, half of 255. The image is still at 1 and
    // shows the white one.
    EXPECT_TRUE(near(atPoint(frame(), 20, 20), {128, 128, 128}));
    EXPECT_TRUE(near(atPoint(frame(), 70, 20), kWhite));
    // The file has to exist before Image::named() asks for it.
    res.png("Red.png", 8, 8, 1, 0, 0);
    image->changeImageForState(Image::named("Red"), ControlState::Highlighted);
    EXPECT_TRUE(near(atPoint(frame(), 70, 20), {255, 0, 0}));
    // At 1 the red highlighted face would show anyway and prove nothing. At 0 the normal face
    // shows, which was grey until setImage() replaced it.
    image->setValue(0);
    image->setImage(Image::named("Red"));
    EXPECT_TRUE(near(atPoint(frame(), 70, 20), {255, 0, 0}));
}

TEST_F(UXGLControls, DisabledFacesSwitchesAndFadersAreDrawnAtSixtyPercentFilmsAndMetersAsEver) {
    // Unlike the tests that return early, this one has no check that works without a picture, so
    // it is reported as skipped.
    if (!haveGl())
        GTEST_SKIP() << "no OpenGL ES here";
    struct Case {
        char const* object;
        char const* frame;
        float value;
        int grey;
    };
    // Both faces are white, so the brightness read back depends on the dimming and not on which
    // face is shown.
    std::string white = R"(><image state="0" name="White"/><image state="1" name="White"/></object>)";
    // 153 is 0.6 x 255. The fader's frame is 40 points high so that its 8-point knob has travel,
    // and at value 1 the knob sits at the top, over the sampled point (3, 3).
    for (auto c : {Case{"UXGLImage", "0 0 8 6", 0, 153},
                   {"UXGLSwitch", "0 0 8 6", 1, 153},
                   {"UXGLFader", "0 0 8 40", 1, 153},
                   {"UXGLFilm", "0 0 8 6", 0, 255},
                   {"UXGLMeter", "0 0 8 6", 1, 255}}) {
        SCOPED_TRACE(c.object);
        loadOne(std::string(R"(<object class=")") + c.object + R"(" tag="1" enabled="false" frame=")" + c.frame + '"' +
                white);
        auto control = tagged<UXGLControl>(1);
        control->setValue(c.value);
        EXPECT_TRUE(near(atPoint(frame(), 3, 3), {c.grey, c.grey, c.grey}));
        // The window is kept through this loop, so each view is taken out before the next is
        // loaded.
        view->removeFromSuperview();
    }
}

}  // namespace
