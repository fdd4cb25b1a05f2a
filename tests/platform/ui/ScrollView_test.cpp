/*
 * Scrolls a ScrollView by finger and by wheel through a Window, and checks its offset, its
 * delegate calls and the run loop mode. The main run loop runs on a test clock, so time passes
 * only when a test advances it. The pauses between touches therefore decide whether a release
 * counts as a fling or as a drag that has come to rest. The last test covers who owns a touch when
 * the scroll view has content of its own.
 */
#include "platform/ui/ScrollView.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;
using platform::runloop::Mode;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

class Log : public ScrollViewDelegate {
public:
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("will begin dragging"); }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool d) override {
        calls.push_back(d ? "end dragging, decelerating" : "end dragging");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("end decelerating"); }
    std::vector<std::string> calls;
};

// Records only the start and the cancelling of a touch, which is enough to see the scroll view
// take it away.
class Plain : public View {
public:
    using View::View;
    void touchesBegan(Touches const&, Event const&) override { calls.push_back("began"); }
    void touchesCancelled(Touches const&, Event const&) override { calls.push_back("cancelled"); }
    std::vector<std::string> calls;
};

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(clock);
        // Content 960 wide in a 320 by 200 view gives offsets from 0 to 640, or three pages, and
        // no room to scroll vertically.
        scroll->setContentSize({960, 200});
        scroll->setDelegate(log);
        window->addSubview(scroll);
    }
    void TearDown() override { RunLoop::main().reset(); }

    // A drag of the finger by dx over steps of one frame each.
    void drag(float fromX, float dx, int steps, bool lift = true) {
        // The clock moves before each step, so the drag has a measurable speed: 100 points in 5
        // steps is 1200 points a second. Without lift the touch stays down for the test to carry
        // on.
        window->touchDown(1, {fromX, 100});
        for (int i = 1; i <= steps; ++i) {
            clock->advance(1.0 / 60);
            window->touchMove(1, {fromX + dx * float(i) / float(steps), 100});
        }
        if (lift)
            window->touchUp(1, {fromX + dx, 100});
    }

    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(1.0);
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 200});
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(ScrollViewTest, SlowDragFollowsTheFingerWithinTheContent) {
    window->touchDown(1, {300, 100});
    clock->advance(0.2);
    window->touchMove(1, {200, 100});
    EXPECT_EQ(RunLoop::main().currentMode(), Mode::Tracking);
    // The content moves against the finger: from x 300 to 200 gives an offset of 100.
    EXPECT_EQ(scroll->contentOffset(), (Point{100, 0}));
    window->touchMove(1, {-900, 100});
    EXPECT_EQ(scroll->contentOffset(), (Point{640, 0}));  // no further than the end
    // Holding still before the release takes away the speed, so dragging ends without
    // deceleration.
    clock->advance(0.5);
    window->touchUp(1, {-900, 100});
    EXPECT_EQ(log->calls, (std::vector<std::string>{"will begin dragging", "end dragging"}));
    EXPECT_EQ(RunLoop::main().currentMode(), Mode::Default);
}

TEST_F(ScrollViewTest, FlingDeceleratesThenStops) {
    drag(300, -100, 5);
    float atRelease = scroll->contentOffset().x;
    EXPECT_TRUE(scroll->isDecelerating());
    clock->advance(0.2);
    EXPECT_GT(scroll->contentOffset().x, atRelease);
    // Far longer than the fling needs, so it must have come to rest and told the delegate.
    clock->advance(5);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"will begin dragging", "end dragging, decelerating", "end decelerating"}));
    EXPECT_EQ(RunLoop::main().currentMode(), Mode::Default);
}

TEST_F(ScrollViewTest, PagingSettlesOnWholePages) {
    scroll->setPagingEnabled(true);
    // The drag itself covers only 100 points, less than half a page, so it is the speed that
    // carries it on to 320.
    drag(300, -100, 5);  // a quick flick: the next page
    clock->advance(2);
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
    window->touchDown(1, {300, 100});
    clock->advance(0.5);
    window->touchMove(1, {250, 100});
    // The pause removes the speed; the offset of 370 is then nearest to the page at 320.
    clock->advance(0.5);
    window->touchUp(1, {250, 100});  // a slow short drag: back to the same page
    clock->advance(2);
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
    // A wheel movement of zero must not turn the page, so the single step after it ends at 640,
    // one page on from 320.
    scroll->scrollByWheel(0, 0);
    scroll->scrollByWheel(1, 0);
    clock->advance(2);
    EXPECT_EQ(scroll->contentOffset(), (Point{640, 0}));
}

TEST_F(ScrollViewTest, WheelScrollsInSteps) {
    window->wheel({100, 100}, 2, 0);
    EXPECT_EQ(scroll->contentOffset(), (Point{2 * ScrollView::kWheelStepPoints, 0}));
    window->wheel({100, 300}, 2, 0);  // not over the scroll view
    EXPECT_EQ(scroll->contentOffset(), (Point{2 * ScrollView::kWheelStepPoints, 0}));
}

TEST_F(ScrollViewTest, DragOnContentTakesTheTouchOverButNotFromControls) {
    auto plain = std::make_shared<Plain>(Rect{0, 0, 100, 200});
    auto control = std::make_shared<Control>(Rect{100, 0, 100, 200});
    std::vector<unsigned> events;
    // The handlers record 1 for the touch going down and 256 for its being cancelled, so a
    // takeover would show as a second entry.
    control->addTarget(
        nullptr, [&](Control&) { events.push_back(1); }, ControlEvent::TouchDown);
    control->addTarget(
        nullptr, [&](Control&) { events.push_back(256); }, ControlEvent::TouchCancel);
    scroll->addSubview(plain);
    scroll->addSubview(control);
    drag(50, 8, 2, false);  // within 10 points: still the content's
    EXPECT_EQ(plain->calls, (std::vector<std::string>{"began"}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    // Now 30 points from the start at 50, past the limit, so the scroll view takes the touch and
    // the content is told it was cancelled.
    window->touchMove(1, {20, 100});
    EXPECT_EQ(plain->calls, (std::vector<std::string>{"began", "cancelled"}));
    window->touchUp(1, {20, 100});
    // The offset counts from where the finger went down, not from where the takeover happened: 50
    // - 20 = 30.
    EXPECT_EQ(scroll->contentOffset(), (Point{30, 0}));
    clock->advance(5);
    // At an offset of 30, x 150 in the window is x 180 in the content, inside the control's 100 to
    // 200. The drag would pass the limit, yet the offset must stay at 30.
    drag(150, -50, 5);  // on the control: the control keeps the finger
    EXPECT_EQ(events, (std::vector<unsigned>{1}));
    EXPECT_EQ(scroll->contentOffset().x, 30);
}

}  // namespace
