/*
 * Checks view animations on a hand-moved clock. A property set inside an animation takes its new
 * value in the view at once, while the presentation values travel there as the main run loop's
 * time advances. The fixture gives the main loop a TestClock before each test and takes it away
 * afterwards, since that loop outlives the test. slide() builds and commits one animation whose
 * stop callback records whether it finished or was taken over.
 */
#include "platform/ui/Animation.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(clock); }
    void TearDown() override { RunLoop::main().reset(); }

    std::shared_ptr<View> slide(double seconds, Rect to, std::string const& name) {
        Animation::beginAnimations(name);
        Animation::setAnimationDuration(seconds);
        Animation::setAnimationDidStop([this](std::string const& n, bool finished) {
            stops.push_back(n + (finished ? " finished" : " taken over"));
        });
        // Has to stand between begin and commit: a change made outside them applies without
        // animation.
        view->setFrame(to);
        Animation::commitAnimations();
        return view;
    }

    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(5.0);
    std::shared_ptr<View> view = std::make_shared<View>(Rect{0, 0, 100, 100});
    std::vector<std::string> stops;
};

TEST_F(AnimationTest, FrameMovesOnTheClockAndStopsOnce) {
    slide(1.0, {100, 0, 100, 100}, "slide");
    EXPECT_EQ(view->frame().x(), 100);  // the model takes the new value at once
    EXPECT_EQ(view->presentationFrame().x(), 0);
    clock->advance(0.25);
    float quarter = view->presentationFrame().x();
    EXPECT_GT(quarter, 0);
    EXPECT_LT(quarter, 25);  // eases in
    clock->advance(0.25);
    EXPECT_NEAR(view->presentationFrame().x(), 50, 0.01);
    EXPECT_TRUE(stops.empty());
    clock->advance(0.5);
    EXPECT_EQ(view->presentationFrame().x(), 100);
    EXPECT_FALSE(view->isAnimating());
    // Runs well past the end, so a repeated stop callback would show as a second entry.
    clock->advance(1.0);
    EXPECT_EQ(stops, (std::vector<std::string>{"slide finished"}));
}

TEST_F(AnimationTest, ASecondAnimationTakesOverFromTheValueOnScreen) {
    slide(1.0, {100, 0, 100, 100}, "out");
    clock->advance(0.5);
    // Halfway out the view shows 50 while its model already says 100. Starting from the shown
    // value avoids a jump, and puts the halfway point of the return at 25.
    slide(1.0, {0, 0, 100, 100}, "back");
    EXPECT_NEAR(view->presentationFrame().x(), 50, 0.01);
    clock->advance(0);  // the first one ends as soon as the loop runs
    EXPECT_EQ(stops, (std::vector<std::string>{"out taken over"}));
    clock->advance(0.5);
    EXPECT_NEAR(view->presentationFrame().x(), 25, 0.01);
    // Brings the return to 0.5 + 0.6 = 1.1 seconds, just past its duration of 1.
    clock->advance(0.6);
    EXPECT_EQ(view->presentationFrame().x(), 0);
    EXPECT_EQ(stops, (std::vector<std::string>{"out taken over", "back finished"}));
}

TEST_F(AnimationTest, AlphaAndTransformAnimateOutsideChangesDoNot) {
    bool done = false;
    Animation::animate(
        0.2,
        [&] {
            view->setAlpha(0);
            view->setTransform(AffineTransform::scale(2, 2));
        },
        [&](bool finished) { done = finished; });
    view->setTag(3);  // not animatable, outside the block anyway
    clock->advance(0.1);
    // Halfway through the 0.2 seconds, alpha has gone from 1 to 0.5 and the scale from 1 to 1.5.
    EXPECT_NEAR(view->presentation().alpha, 0.5, 0.01);
    EXPECT_NEAR(view->presentation().transform.a, 1.5, 0.01);
    clock->advance(0.1);
    EXPECT_TRUE(done);
    view->setCenter({10, 10});  // no block: no animation
    EXPECT_EQ(view->presentation().center, (Point{10, 10}));
}

TEST_F(AnimationTest, BlockWithoutChangesStillEndsAfterItsDuration) {
    MoreAnimations::animatePerformSelectorWithDuration([] {}, 0.25f);
    bool done = false;
    Animation::animate(
        0.25, [] {}, [&](bool) { done = true; });
    // Stops short of 0.25; the next step reaches 0.26. An empty block has nothing to move, yet its
    // completion must wait out the full duration.
    clock->advance(0.2);
    EXPECT_FALSE(done);
    clock->advance(0.06);
    EXPECT_TRUE(done);
}

TEST(AnimationCurve, EndsAndMiddle) {
    for (auto c :
         {AnimationCurve::EaseInOut, AnimationCurve::EaseIn, AnimationCurve::EaseOut, AnimationCurve::Linear}) {
        EXPECT_EQ(Animation::curveValue(c, 0), 0);
        EXPECT_EQ(Animation::curveValue(c, 1), 1);
        // Progress beyond 1 is held at the end value, so a late tick cannot push a view past its
        // target.
        EXPECT_EQ(Animation::curveValue(c, 2), 1);
    }
    EXPECT_NEAR(Animation::curveValue(AnimationCurve::EaseInOut, 0.5), 0.5, 1e-6);
    EXPECT_LT(Animation::curveValue(AnimationCurve::EaseIn, 0.5), 0.5);
    EXPECT_GT(Animation::curveValue(AnimationCurve::EaseOut, 0.5), 0.5);
}

}  // namespace
