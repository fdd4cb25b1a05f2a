/*
 * Exercises an animator that slides a view between a visible and a hidden rectangle and announces
 * the start and end of a move to the view's controller. Panel writes down the announcements it
 * hears, and the fixture puts the main run loop on a test clock, so a slide can be halted midway
 * and inspected. The tests cover the geometry of the four sides, moves that interrupt each other,
 * delayed hides, and what may still happen after the animator is dismissed or destroyed.
 */
#include "foundation/timers/NXViewAnimator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

using platform::runloop::RunLoop;
using platform::runloop::TestClock;
using platform::ui::Rect;
using platform::ui::View;
using platform::ui::ViewController;

namespace {

// A panel controller that answers the announcements named in `answers`.
class Panel : public ViewController, public NXViewAnimatorAnnouncements {
public:
    explicit Panel(std::string answers = "WillShow DidShow WillHide DidHide") : answers_(std::move(answers)) {}
    // The expected positions follow from this size: sliding to the bottom adds 480 to y, sliding
    // to the right adds 320 to x.
    void loadView() override { setView(std::make_shared<View>(Rect{0, 0, 320, 480})); }

    void viewAnimatorWillShowView() override { heard.push_back("will-show"); }
    void viewAnimatorDidShowView() override { heard.push_back("did-show"); }
    void viewAnimatorWillHideView() override { heard.push_back("will-hide"); }
    void viewAnimatorDidHideView() override { heard.push_back("did-hide"); }
    bool answersViewAnimatorWillShowView() const override { return answers("WillShow"); }
    bool answersViewAnimatorDidShowView() const override { return answers("DidShow"); }
    bool answersViewAnimatorWillHideView() const override { return answers("WillHide"); }
    bool answersViewAnimatorDidHideView() const override { return answers("DidHide"); }

    std::vector<std::string> heard;

private:
    // A plain substring search is enough, because none of the four names is contained in another.
    bool answers(const char* name) const { return answers_.find(name) != std::string::npos; }
    std::string answers_;
};

using Heard = std::vector<std::string>;

class NXViewAnimatorTest : public ::testing::Test {
protected:
    // The main run loop is shared by all tests in the process, so each puts in a clock of its own
    // and TearDown takes it out again.
    void SetUp() override { RunLoop::main().reset(clock); }
    void TearDown() override { RunLoop::main().reset(); }
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(1.0);
    std::shared_ptr<Panel> panel = std::make_shared<Panel>();
};

TEST_F(NXViewAnimatorTest, SlidesUpFromBelowAndBack) {
    // Creation takes the current frame as the visible rectangle, then moves the view to the hidden
    // one and hides it at once, without any announcement.
    auto animator = NXViewAnimator::createForViewControllerSlidingBottom(panel);
    auto view = panel->view();
    EXPECT_EQ(animator->rectWhenVisible(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(view->frame(), (Rect{0, 480, 320, 480}));
    EXPECT_TRUE(view->isHidden());
    EXPECT_FALSE(animator->visible());
    EXPECT_TRUE(panel->heard.empty());
    EXPECT_EQ(animator->animationDuration(), 0.25);

    animator->show();
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(panel->heard, Heard{"will-show"});
    clock->advance(0.125);
    // The presentation frame is where the view appears during the slide. Halfway through the 0.25
    // seconds only a range is checked, which leaves the easing curve open.
    float y = view->presentationFrame().y();
    EXPECT_GT(y, 0);
    EXPECT_LT(y, 480);
    EXPECT_EQ(panel->heard, Heard{"will-show"});
    clock->advance(0.125);
    EXPECT_EQ(view->presentationFrame().y(), 0);
    EXPECT_EQ(panel->heard, (Heard{"will-show", "did-show"}));

    animator->show();  // the same state: nothing
    clock->advance(1);
    EXPECT_EQ(panel->heard.size(), 2u);

    animator->hide();
    clock->advance(0.25);
    EXPECT_EQ(panel->heard, (Heard{"will-show", "did-show", "will-hide", "did-hide"}));
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(view->frame().y(), 480);

    animator->setVisibleAnimating(true, false);  // at once, told nothing
    EXPECT_EQ(view->frame().y(), 0);
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(panel->heard.size(), 4u);
}

TEST_F(NXViewAnimatorTest, AShowThatInterruptsAHideEndsWithDidShowOnce) {
    auto animator = NXViewAnimator::createForViewControllerSlidingBottom(panel);
    // Shows the view without an announcement, so the list starts with the hide.
    animator->setVisibleAnimating(true, false);
    animator->hide();
    clock->advance(0.1);
    // The hide is cut off 0.1 seconds into its 0.25. Its end must neither announce did-hide nor
    // hide the view, though the clock then runs well past the time it was due.
    animator->show();
    clock->advance(0.5);
    EXPECT_EQ(panel->heard, (Heard{"will-hide", "will-show", "did-show"}));
    EXPECT_FALSE(panel->view()->isHidden());
    EXPECT_EQ(panel->view()->presentationFrame().y(), 0);
}

TEST_F(NXViewAnimatorTest, OnlyAnsweredAnnouncementsAndTheOtherSides) {
    auto partial = std::make_shared<Panel>("DidShow WillHide");
    auto animator = NXViewAnimator::createForViewControllerSlidingRight(partial);
    EXPECT_EQ(animator->rectWhenHidden(), (Rect{320, 0, 320, 480}));
    animator->show();
    clock->advance(0.3);
    animator->hide();
    clock->advance(0.3);
    // The panel does not answer WillShow and DidHide, so these are left out while the moves
    // themselves take place.
    EXPECT_EQ(partial->heard, (Heard{"did-show", "will-hide"}));

    auto view = std::make_shared<View>(Rect{10, 20, 100, 50});
    // The view moves up by its own height: 20 - 50 = -30.
    EXPECT_EQ(NXViewAnimator::createForViewSlidingTop(view)->rectWhenHidden(), (Rect{10, -30, 100, 50}));
    // The first animator has moved the view to its hidden place. Without this line the second
    // would take that as the visible rectangle; with it, x becomes 10 - 100 = -90.
    view->setFrame({10, 20, 100, 50});
    EXPECT_EQ(NXViewAnimator::createForViewSlidingLeft(view)->rectWhenHidden(), (Rect{-90, 20, 100, 50}));
}

TEST_F(NXViewAnimatorTest, AnimationIdsAreSerialNumbers) {
    auto a = NXViewAnimator::createForView(nullptr);
    auto b = NXViewAnimator::createForView(nullptr);
    EXPECT_EQ(a->animationId().size(), 8u);
    EXPECT_EQ(a->animationId().find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // Other tests may have used up numbers already, so only the step between two ids is fixed.
    // Reading them as base 16 also handles a carry, such as 0000000F followed by 00000010.
    EXPECT_EQ(std::stoul(b->animationId(), nullptr, 16), std::stoul(a->animationId(), nullptr, 16) + 1);
}

TEST_F(NXViewAnimatorTest, DelayedHideCancelledByShowDismissOrDestruction) {
    auto animator = NXViewAnimator::createForViewControllerSlidingBottom(panel);
    animator->setVisibleAnimating(true, false);
    animator->setAdditionalTimeBeforeHide(1.0);
    animator->hide();
    clock->advance(0.5);
    EXPECT_TRUE(panel->heard.empty());  // nothing before the additional time
    animator->show();                   // cancels the pending hide
    // Runs past the moment the cancelled hide was due. This show announces itself even though the
    // view never left: the waiting hide had already changed the wanted state, so it is not a
    // repeated show.
    clock->advance(2.0);
    EXPECT_EQ(panel->heard, (Heard{"will-show", "did-show"}));
    EXPECT_FALSE(panel->view()->isHidden());
    EXPECT_EQ(panel->view()->frame().y(), 0);

    panel->heard.clear();
    animator->hide();
    // The additional time is still set and delays this hide too: will-hide comes after 1.0
    // seconds, when the slide starts, and did-hide 0.25 later.
    clock->advance(1.0);
    EXPECT_EQ(panel->heard, Heard{"will-hide"});
    clock->advance(0.25);
    EXPECT_EQ(panel->heard, (Heard{"will-hide", "did-hide"}));

    // dismiss lets go of both and silences a pending hide and a running slide.
    panel->heard.clear();
    animator->show();
    clock->advance(0.1);
    animator->dismiss();
    clock->advance(1.0);
    EXPECT_EQ(panel->heard, Heard{"will-show"});
    EXPECT_EQ(animator->view(), nullptr);
    EXPECT_EQ(animator->viewController(), nullptr);
    // Only the fixture's pointer is left, so nothing in the animator or the interrupted slide
    // still holds the controller.
    EXPECT_EQ(panel.use_count(), 1);

    auto other = std::make_shared<Panel>();
    auto doomed = NXViewAnimator::createForViewControllerSlidingBottom(other);
    doomed->setVisibleAnimating(true, false);
    doomed->setAdditionalTimeBeforeHide(0.5);
    doomed->hide();
    // Destroyed while the hide is waiting for its 0.5 seconds. The run loop goes on past that
    // time, and the view must stay as it was, with nothing announced.
    doomed.reset();
    clock->advance(1.0);
    EXPECT_TRUE(other->heard.empty());
    EXPECT_FALSE(other->view()->isHidden());
}

}  // namespace
