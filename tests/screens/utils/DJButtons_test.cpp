// The roll-over radio buttons, their latching form, the highlight button and
// the dot page indicator, touched through the window and drawn with Cairo.
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Window.h"
#include "screens/utils/CustomPageControl.h"
#include "screens/utils/DJButtonBiHighlight.h"
#include "screens/utils/DJRadioRolloverSelect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Indexed by position in the column; the button's tag is that index plus one.
char const* const kLoopCaptions[] = {"4", "2", "1", "1/2", "1/4", "1/8", "1/16", "1/32"};

// Holds a column of radio buttons and the log of events they send, in order, so a test can compare
// both the final state and the path to it.
class DJButtons : public ::testing::Test {
protected:
    void SetUp() override { window = std::make_shared<Window>(); }
    // The eight loop buttons in a column, 44 points apart, in one family.
    template <class T>
    void loopButtons() {
        std::vector<std::shared_ptr<UXRadioSingle>> family;
        for (int i = 0; i < 8; ++i) {
            auto b = std::make_shared<T>(Rect{0, 44.f * i, 70, 44});
            b->setTag(i + 1);
            window->addSubview(b);
            // Index and event name are captured by value because the handlers run long after these
            // loop variables are gone.
            for (auto [event, name] :
                 {std::pair{ControlEvent::ValueChanged, "changed"}, std::pair{ControlEvent::TouchUpInside, "up"}})
                b->addTarget(
                    nullptr,
                    [this, i, n = name](Control&) { events.push_back(std::string(n) + " " + kLoopCaptions[i]); },
                    event);
            family.push_back(b);
        }
        // The family is set once all eight buttons exist, as each has to know the others it
        // switches off.
        UXRadioSingle::setFamily(family);
        buttons = family;
    }
    // The middle of button i: centre(3) is {35, 154}, inside its stretch from 132 to 176.
    static Point centre(int i) { return {35, 44.f * i + 22}; }
    std::vector<std::string> lit() const {
        std::vector<std::string> on;
        for (int i = 0; i < 8; ++i)
            if (buttons[std::size_t(i)]->value() == 1)
                on.push_back(kLoopCaptions[i]);
        return on;
    }

    std::shared_ptr<Window> window;
    std::vector<std::shared_ptr<UXRadioSingle>> buttons;
    std::vector<std::string> events;
};

using Strings = std::vector<std::string>;

TEST_F(DJButtons, RolloverLightsEachButtonTheFingerSlidesOnto) {
    // Started unlit, both kinds must behave alike. A new window drops the first pass's buttons,
    // which would otherwise lie under the second's.
    for (int latch = 0; latch < 2; ++latch) {
        window = std::make_shared<Window>();
        events.clear();
        if (latch)
            loopButtons<DJRadioRolloverLatch>();
        else
            loopButtons<DJRadioRolloverSelect>();
        // The move to y 144 stays on "1/2" and sends nothing. Sliding to y 110 lights "1", the
        // point at x 400 leaves it as it is, and y 66 lights "2". The lift adds no "up", since the
        // touch changed values on its way.
        window->touchDown(1, centre(3));  // "1/2"
        window->touchMove(1, {35, 44 * 3 + 12});
        window->touchMove(1, centre(2));
        window->touchMove(1, {400, 100});  // on no button
        window->touchMove(1, centre(1));
        window->touchUp(1, centre(1));
        EXPECT_EQ(lit(), Strings{"2"}) << latch;
        EXPECT_EQ(events, (Strings{"changed 1/2", "changed 1", "changed 2"})) << latch;
    }
}

TEST_F(DJButtons, RolloverTouchOnALitButtonSendsUpInsideOnlyForItself) {
    loopButtons<DJRadioRolloverSelect>();
    buttons[1]->setValue(1);
    window->touchDown(1, centre(1));
    window->touchUp(1, centre(1));
    // The value was 1 already, so no change is sent and the lift reports the touch instead.
    EXPECT_EQ(events, Strings{"up 2"});
}

TEST_F(DJButtons, LatchTouchOnTheLitButtonSwitchesItOffAndSlidesNowhere) {
    loopButtons<DJRadioRolloverLatch>();
    buttons[3]->setValue(1);
    window->touchDown(1, centre(3));
    auto& latch = static_cast<DJRadioRolloverLatch&>(*buttons[3]);
    // Touching a lit latch button switches it off at once and sets latchedOn, which holds for the
    // rest of this touch: the moves over "1/4" and "1/8" light nothing and the lift sends nothing.
    EXPECT_TRUE(latch.latchedOn());
    window->touchMove(1, centre(4));
    window->touchMove(1, centre(5));
    window->touchUp(1, centre(5));
    EXPECT_EQ(lit(), Strings{});
    EXPECT_EQ(events, Strings{"changed 1/2"});
    // The next touch lights it again and may slide on.
    events.clear();
    window->touchDown(1, centre(3));
    // The button was off when this touch landed, so the latch is clear and sliding works as in the
    // plain form.
    EXPECT_FALSE(latch.latchedOn());
    window->touchMove(1, centre(4));
    window->touchUp(1, centre(4));
    EXPECT_EQ(lit(), Strings{"1/4"});
    EXPECT_EQ(events, (Strings{"changed 1/2", "changed 1/4"}));
}

TEST_F(DJButtons, BiHighlightFollowsTheFingerOrTheMarkNeverTheValue) {
    auto b = std::make_shared<DJButtonBiHighlight>(Rect{0, 0, 80, 40});
    window->addSubview(b);
    int ups = 0;
    b->addTarget(
        nullptr, [&](Control&) { ++ups; }, ControlEvent::TouchUpInside);
    window->touchDown(1, {40, 20});
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_TRUE(b->isTouching());
    window->touchMove(1, {300, 300});
    window->touchUp(1, {300, 300});  // lifted outside: still up inside
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(ups, 1);
    // A cancelled touch drops the highlight like a lift does but doesn't count as one, so ups
    // stays at 1.
    window->touchDown(1, {40, 20});
    window->touchCancel(1);
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(ups, 1);

    // The mark keeps the button highlighted through a whole touch, and clearing it is what ends
    // the highlight. The value stays 0 throughout.
    b->setIsBiHighlight(true);
    EXPECT_TRUE(b->isHighlighted());
    window->touchDown(1, {40, 20});
    window->touchUp(1, {40, 20});
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_EQ(b->value(), 0);
    b->setIsBiHighlight(false);
    EXPECT_FALSE(b->isHighlighted());
}

// The page indicator drawn at scale 4: which pixel columns have any paint,
// and the colour at a point.
struct Dots {
    std::vector<int> painted;  // first and last column of each run
    orbel::test::RgbaPicture picture;
};

// Draws the control straight into a 120 x 24 pixel image, without a window, then scans it for
// paint.
Dots drawDots(int pages, int current) {
    constexpr int kScale = 4;
    CustomPageControl dots(Rect{0, 0, 30, 6});
    dots.setNumberOfPages(pages);
    dots.setCurrentPage(current);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30 * kScale, 6 * kScale);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, kScale, kScale);
    dots.drawRect(cr, dots.bounds());
    cairo_destroy(cr);
    auto image = Image::withSurface(s);
    cairo_surface_destroy(s);
    Dots out{{}, orbel::test::pictureOf(*image)};
    // A column counts as painted if a pixel in it has any alpha. Each switch from bare to painted
    // records x, and each switch back records x - 1, so a run covering columns 30 to 53 adds 30
    // and 53.
    bool in = false;
    for (int x = 0; x < out.picture.width; ++x) {
        bool any = false;
        for (int y = 0; y < out.picture.height; ++y)
            any = any || out.picture.at(x, y)[3] != 0;
        if (any != in)
            out.painted.push_back(any ? x : x - 1), in = any;
    }
    return out;
}

// Dot starts are 9 points apart, 1.5 x 6. Two dots then take 9 + 6 = 15 of the 30 points, which
// leaves 7.5 on each side.
TEST(CustomPageControl, DotsAreCentredOneAndAHalfDiametersApart) {
    auto d = drawDots(2, 0);
    // 6 x 6 dots at x 7.5 and 16.5, at scale 4.
    EXPECT_EQ(d.painted, (std::vector<int>{30, 53, 66, 89}));
    // Pixel (42, 12) is the middle of the first dot, 10.5 x 4 across and 3 x 4 down; 78 is 19.5 x
    // 4, the middle of the second.
    auto const* current = d.picture.at(42, 12);
    auto const* other = d.picture.at(78, 12);
    EXPECT_EQ(current[0], 255);
    EXPECT_EQ(other[0], 170);
    EXPECT_EQ(other[3], 255);

    d = drawDots(2, 1);
    EXPECT_EQ(d.picture.at(42, 12)[0], 170);
    EXPECT_EQ(d.picture.at(78, 12)[0], 255);
    // No pages and a negative count both draw nothing at all.
    EXPECT_TRUE(drawDots(0, 0).painted.empty());
    EXPECT_TRUE(drawDots(-1, 0).painted.empty());
}

}  // namespace
