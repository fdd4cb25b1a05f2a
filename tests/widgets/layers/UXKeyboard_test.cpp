/*
 * Checks how a bound view follows the keyboard and who is told about it. Taking the keyboard for a
 * text field sends notices; a binding answers by shrinking its view or moving it up, with an
 * animation, and its callbacks run once that animation ends. Observers can also be added without a
 * binding and hear the notices themselves. The clock moves only when a test advances it, so the
 * moment of each callback can be pinned down.
 */
#include "widgets/layers/UXKeyboard.h"

#include <gtest/gtest.h>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
namespace keyboard = platform::ui::keyboard;

namespace {

struct Heard {
    int shown = 0, hidden = 0;
    void didShow() { ++shown; }
    void didHide() { ++hidden; }
    std::vector<double> durations;
    void willShow(const UXKeyboard::Notice& n) { durations.push_back(UXKeyboard::keyboardAnimationDuration(n)); }
    // Stored as a negative number so that entries from hiding stand apart from the durations
    // recorded at showing.
    void willHide(const UXKeyboard::Notice& n) { durations.push_back(-UXKeyboard::keyboardFrameEndUser(n).y()); }
};

class UXKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::runloop::RunLoop::main().reset(clock);
        // The keyboard covers y 264 to 480, and the view below also ends at 480, so they overlap
        // by the keyboard's full 216 points.
        keyboard::setFrame({0, 264, 320, 216});
    }
    void TearDown() override {
        // The keyboard and the main loop are shared by the whole process, so they are put back for
        // the next test.
        keyboard::release(*field);
        keyboard::setFrame({});
        platform::runloop::RunLoop::main().reset();
    }
    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>();
    std::shared_ptr<View> view = std::make_shared<View>(Rect{0, 20, 320, 460});
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
};

TEST_F(UXKeyboardTest, ShrinksWithTheTopLeftKeptAndCallsAfterEachAnimation) {
    auto kb = std::make_unique<UXKeyboard>();
    kb->setAdjustOffset(10);
    kb->addShowingHiddenNotificationsShowSelectorHideSelector(heard, &Heard::didShow, &Heard::didHide);
    kb->bindToViewHeight(view);

    keyboard::take(field);
    EXPECT_TRUE(kb->isShowing());
    // 460 less the keyboard's 216 and the offset of 10 is 234. The frame reads its final value
    // while the animation still runs.
    EXPECT_EQ(view->frame(), (Rect{0, 20, 320, 234}));
    EXPECT_TRUE(view->isAnimating()) << "moves with the keyboard";
    EXPECT_DOUBLE_EQ(kb->animationDurationAfterOpening(), keyboard::kAnimationDuration);
    // Stops just short of the end and then steps just past it, which proves the callback waits for
    // the animation.
    clock->advance(keyboard::kAnimationDuration - 0.01);
    EXPECT_EQ(heard->shown, 0);
    clock->advance(0.02);
    EXPECT_EQ(heard->shown, 1);
    EXPECT_FALSE(view->isAnimating());

    keyboard::release(*field);
    EXPECT_FALSE(kb->isShowing());
    EXPECT_EQ(view->frame(), (Rect{0, 20, 320, 460}));
    clock->advance(1);
    EXPECT_EQ(heard->hidden, 1);
    EXPECT_EQ(heard->shown, 1);
}

TEST_F(UXKeyboardTest, MovesUpInTheOriginModeAndLetsGoWhenUnboundOrDestroyed) {
    auto kb = std::make_unique<UXKeyboard>();
    kb->bindToViewOrigin(view);
    keyboard::take(field);
    // The top goes from 20 to -196 and the height is kept.
    EXPECT_EQ(view->frame(), (Rect{0, 20 - 216, 320, 460}));
    keyboard::release(*field);
    EXPECT_EQ(view->frame(), (Rect{0, 20, 320, 460}));

    kb->unbind();
    keyboard::take(field);
    EXPECT_EQ(view->frame().y(), 20);
    keyboard::release(*field);

    kb->bindToViewOrigin(view);
    kb.reset();
    keyboard::take(field);
    EXPECT_EQ(view->frame().y(), 20) << "a destroyed binding hears nothing";
    keyboard::release(*field);

    // The view is not held; a binding outliving it only keeps its state.
    auto other = std::make_unique<UXKeyboard>();
    other->bindToViewHeight(view);
    std::weak_ptr<View> watch = view;
    view.reset();
    EXPECT_TRUE(watch.expired());
    // The binding is still alive with its view gone, so this notice must not touch the view.
    keyboard::take(field);
    EXPECT_TRUE(other->isShowing());
}

TEST_F(UXKeyboardTest, LandscapeTakesTheKeyboardWidthAsItsHeight) {
    auto window = std::make_shared<Window>();
    window->setOrientation(Orientation::LandscapeLeft);
    Application::shared().addWindow(window);
    keyboard::setFrame({0, 0, 162.7f, 480});
    UXKeyboard kb;
    kb.bindToViewHeight(view);
    keyboard::take(field);
    // The keyboard's frame is not turned with the window, so its 162.7 width is the height on
    // screen, cut to 162.
    EXPECT_EQ(view->bounds().height(), 460 - 162);
}

TEST_F(UXKeyboardTest, ObserversHearBothNoticesUntilRemoved) {
    UXKeyboard::addShowHideNotificationsShowSelectorHideSelector(heard, &Heard::willShow, &Heard::willHide);
    keyboard::take(field);
    keyboard::release(*field);
    ASSERT_EQ(heard->durations.size(), 2u);
    EXPECT_DOUBLE_EQ(heard->durations[0], keyboard::kAnimationDuration);
    // Hidden, the keyboard's top is at 264 + 216 = 480, just below the screen.
    EXPECT_DOUBLE_EQ(heard->durations[1], -480);
    UXKeyboard::removeShowHideNotifications(heard.get());
    keyboard::take(field);
    EXPECT_EQ(heard->durations.size(), 2u);
}

}  // namespace
