/*
 * Works the switch, the slider, the activity indicator and the navigation controller in a window
 * and checks their state and the order of their events. Touches go in through the window and time
 * moves only when a test advances the clock. The events of a control under test gather in one
 * list, which shows how value changes and lifts follow one another.
 */
#include "platform/runloop/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(clock); }
    void TearDown() override { RunLoop::main().reset(); }
    // Logs value changes under the given name and lifts as "up". The callbacks capture the
    // fixture, so the control must not fire after it is gone.
    void listen(Control& c, std::string const& name) {
        c.addTarget(
            nullptr, [this, name](Control&) { events.push_back(name); }, ControlEvent::ValueChanged);
        c.addTarget(
            nullptr, [this](Control&) { events.push_back("up"); }, ControlEvent::TouchUpInside);
    }
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(1.0);
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::vector<std::string> events;
};

}  // namespace

TEST_F(ControlsTest, SwitchKeepsItsOwnSizeAndFlipsOnATap) {
    auto s = std::make_shared<Switch>(Rect{5, 6, 100, 30});
    // The origin is kept, but the asked size of 100 by 30 gives way to the switch's own.
    EXPECT_EQ(s->frame(), (Rect{5, 6, 79, 27}));
    window->addSubview(s);
    listen(*s, "changed");
    window->touchDown(1, {20, 15});
    window->touchUp(1, {20, 15});
    EXPECT_TRUE(s->isOn());
    window->touchDown(1, {20, 15});
    window->touchUp(1, {300, 400});  // lifted far away: no flip
    EXPECT_TRUE(s->isOn());
    // One pair for two touches: the lift far away gave neither an "up" nor a change.
    EXPECT_EQ(events, (std::vector<std::string>{"up", "changed"}));
}

TEST_F(ControlsTest, SliderFollowsTheFingerWithinItsRange) {
    auto s = std::make_shared<Slider>(Rect{0, 0, 123, 30});
    s->setMinimumValue(-1);
    s->setMaximumValue(1);
    s->setValue(5);
    EXPECT_EQ(s->value(), 1);
    window->addSubview(s);
    listen(*s, "changed");
    // Half a thumb plus 50 points is halfway along the thumb's travel, which is 0 in a range of
    // -1..1.
    window->touchDown(1, {Slider::kThumbSize / 2 + 50, 15});
    EXPECT_FLOAT_EQ(s->value(), 0);
    // Left of the slider the touch is still followed, and the value stops at the minimum.
    window->touchMove(1, {-40, 15});
    EXPECT_EQ(s->value(), -1);
    window->touchUp(1, {-40, 15});
    // Down and move each report a change. The lift 40 points outside the slider still counts as
    // "up" inside.
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "changed", "up"}));
    events.clear();
    // When not continuous, the slider stays silent during the drag and reports one change at the
    // lift, ahead of "up".
    s->setContinuous(false);
    window->touchDown(1, {100, 15});
    window->touchMove(1, {110, 15});
    EXPECT_TRUE(events.empty());
    window->touchUp(1, {110, 15});
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "up"}));
}

TEST_F(ControlsTest, ActivityIndicatorTurnsOnlyWhileAnimating) {
    auto a = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    EXPECT_TRUE(a->isHidden());
    a->startAnimating();
    EXPECT_FALSE(a->isHidden());
    clock->advance(0.5);
    // Half a second makes 6 steps, so the indicator takes 12 a second.
    EXPECT_EQ(a->step(), 6);
    a->stopAnimating();
    clock->advance(0.5);
    EXPECT_EQ(a->step(), 6);
    EXPECT_TRUE(a->isHidden());
    std::weak_ptr<ActivityIndicatorView> watch = a;
    a->startAnimating();
    // Drops the one strong reference the test holds, so the weak one expires only if the running
    // timer holds none.
    a.reset();
    EXPECT_TRUE(watch.expired()) << "the timer does not keep the view";
    // Runs time on with the view gone: a timer that is still due must cope with that.
    clock->advance(0.5);
}

TEST_F(ControlsTest, NavigationPushesWithTitlesAndGoesBack) {
    auto root = std::make_shared<ViewController>();
    root->setTitle("Settings");
    auto nav = std::make_shared<NavigationController>(root);
    window->setRootViewController(nav);
    EXPECT_EQ(nav->titleLabel()->text(), "Settings");
    EXPECT_TRUE(nav->backButton()->isHidden());
    EXPECT_EQ(root->view()->superview(), nav->contentView());

    auto next = std::make_shared<ViewController>();
    next->setTitle("Audio");
    // Animated, yet the top, the title and the back button change at once; only the slide takes
    // time.
    nav->pushViewControllerAnimated(next, true);
    EXPECT_EQ(nav->topViewController(), next);
    EXPECT_EQ(nav->titleLabel()->text(), "Audio");
    EXPECT_FALSE(nav->backButton()->isHidden());
    EXPECT_EQ(nav->backButton()->currentTitle(), "Settings");
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_TRUE(nav->contentView()->transition()) << "slides in";
    // Lets the slide finish before the back button is tapped.
    clock->advance(NavigationController::kPushSeconds + 0.1);

    Rect back = nav->backButton()->convertRectToView(nav->backButton()->bounds(), nullptr);
    window->touchDown(1, back.center());
    window->touchUp(1, back.center());
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr) << "the root stays";
}
