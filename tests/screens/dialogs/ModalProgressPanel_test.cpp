// The shared progress dialog over a screen: its texts, the button and what
// the delegate answers, the tick, the zoom in and fade out, and a second run
// while one still shows.
#include "platform/ui/View.h"
#include "screens/dialogs/ModalProgressPanel.h"
#include "screens/dialogs/ModalProgressViewController.h"
#include "screens/support/ScreenRig.h"

#include <gtest/gtest.h>

#include <optional>

using namespace platform::ui;

namespace {

// Runs the shared progress panel over a host view and checks both what the dialog shows and what
// reaches its delegate. A test passes its own delegate to runInViewWithDelegate, moves time on
// with rig.step, and presses the button through touches in the window. The panel outlives the
// tests, so TearDown closes it and lets the fade finish before the next one starts. The delegate
// counts cancels and ticks, and its two "answers" methods tell the panel which of the optional
// calls it takes.
class Delegate : public ModalProgressPanelDelegate {
public:
    // An empty canCancel makes answersOnProgressPanelCanCancel false, as for a delegate without
    // that method, and the tests expect the cancel to go through. A false refuses it and a true
    // allows it.
    explicit Delegate(std::optional<bool> canCancel = std::nullopt, bool ticks = false)
        : canCancel_(canCancel), ticks_(ticks) {}
    void onProgressPanelCancelled() override { ++cancelled; }
    bool answersOnProgressPanelCanCancel() const override { return canCancel_.has_value(); }
    bool onProgressPanelCanCancel() override { return canCancel_.value_or(true); }
    bool answersOnProgressPanelTick() const override { return ticks_; }
    void onProgressPanelTick() override { ++ticks; }

    int cancelled = 0;
    int ticks = 0;

private:
    std::optional<bool> canCancel_;
    bool ticks_;
};

class ProgressDialog : public ::testing::Test {
protected:
    // Touches and frames go through the rig's window, so the host has to be in it before a test
    // runs the panel there.
    void SetUp() override {
        host = std::make_shared<View>(Rect{0, 0, 320, 480});
        rig.window->addSubview(host);
    }
    // This also runs after a failed ASSERT. One second is longer than the fade, so the dialog has
    // left the host before the fixture lets go of it.
    void TearDown() override {
        panel->close();
        rig.step(1.0);
    }
    // Needs an open dialog, since viewController is null after a close. The button is fetched anew
    // because a new run brings a new controller with its own button.
    void press() {
        auto const& b = panel->viewController()->cancelButton();
        rig.down(*b, {5, 5});
        rig.up(*b, {5, 5});
    }

    screen_test::ScreenRig rig;
    std::shared_ptr<View> host;
    std::shared_ptr<ModalProgressPanel> panel = ModalProgressPanel::shared();
};

TEST_F(ProgressDialog, OpensClearedWritesItsTextsAndZoomsIn) {
    Delegate d;
    panel->runInViewWithDelegate(host, &d);
    auto c = panel->viewController();
    ASSERT_TRUE(c);
    EXPECT_EQ(panel->delegate(), &d);
    EXPECT_EQ(c->view()->superview(), host);
    EXPECT_EQ(c->view()->frame(), host->bounds());
    EXPECT_EQ(c->progress()->progress(), 0.0f);
    EXPECT_EQ(c->titleText()->text(), "");
    EXPECT_EQ(c->operation()->text(), "");
    // Zooming in from half size over a background at 0.1.
    EXPECT_FLOAT_EQ(c->innerView()->transform().a, 1.0f);  // the model value is the end one
    EXPECT_FLOAT_EQ(c->view()->alpha(), 1.0f);
    rig.step(ModalProgressViewController::kZoomSeconds / 2);
    // Keeps the half-way picture for the comparison at the end. The step after it adds a whole
    // zoom time, so one and a half have passed and the growth is over.
    auto shown = rig.frame();
    rig.step(ModalProgressViewController::kZoomSeconds);
    panel->setTitle("iPod Library Analysis");
    panel->setDescription("Any operation will be not available during analysis.");
    panel->setOperation("(1 / 2) Song");
    panel->setCancelInfo("info");
    panel->setCancelButton("Stop");
    panel->setProgress(0.4f);
    EXPECT_EQ(c->titleText()->text(), "iPod Library Analysis");
    EXPECT_EQ(c->description()->text(), "Any operation will be not available during analysis.");
    EXPECT_EQ(c->operation()->text(), "(1 / 2) Song");
    EXPECT_EQ(c->cancelInfo()->text(), "info");
    EXPECT_EQ(c->cancelButton()->titleForState(ControlState::Normal), "Stop");
    EXPECT_FLOAT_EQ(c->progress()->progress(), 0.4f);
    // The box's colour covers more of the screen once grown than half way.
    Rect const box = c->innerView()->convertRectToView(c->innerView()->bounds(), nullptr);
    // Makes the saved picture the one that probe reads, over the same final rectangle as the later
    // one. At half size a box covers a quarter of its final area, so a margin of 0.2 is easily met
    // once it has grown.
    double const during = [&] {
        rig.last = shown;
        return rig.probe(box, {41, 41, 46}, 10);
    }();
    // Draws anew, so that the next probe reads the grown box and not the saved half-way picture.
    rig.frame();
    EXPECT_GT(rig.probe(box, {41, 41, 46}, 10), during + 0.2);
}

TEST_F(ProgressDialog, AButtonTheDelegateRefusesDoesNothing) {
    Delegate d(false);
    panel->runInViewWithDelegate(host, &d);
    rig.step(0.3);
    press();
    // The second press shows that a refusal leaves the button working: had the first one disabled
    // it, this touch could not ask the delegate again.
    press();
    EXPECT_EQ(d.cancelled, 0);
    ASSERT_TRUE(panel->viewController());
    EXPECT_TRUE(panel->viewController()->cancelButton()->isEnabled());
}

TEST_F(ProgressDialog, APressReportsOnceAndClosesAfterTheFade) {
    // No answer and an explicit yes must behave alike, so both go through the same steps.
    for (std::optional<bool> canCancel : {std::optional<bool>{}, std::optional<bool>{true}}) {
        Delegate d(canCancel);
        panel->runInViewWithDelegate(host, &d);
        rig.step(0.3);
        // Held here because the panel drops its controller as soon as the press closes it, while
        // the checks below still need it.
        auto c = panel->viewController();
        auto const button = c->cancelButton();
        press();
        EXPECT_EQ(d.cancelled, 1);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(panel->viewController(), nullptr);
        // Later texts reach no dialog, and a second press or close changes nothing.
        panel->setTitle("late");
        // Calls the handler directly: the button is disabled by now, so a touch would not get this
        // far.
        c->onCancel();
        panel->close();
        EXPECT_EQ(d.cancelled, 1);
        EXPECT_EQ(c->titleText()->text(), "");
        EXPECT_EQ(c->innerView()->superview(), nullptr);  // the box went with the close
        std::weak_ptr<ModalProgressViewController> weak = c;
        auto const view = c->view();
        // With the test's own reference gone, the controller may live on for the fade and no
        // longer. If it has not expired afterwards, something such as a reference cycle still
        // holds it.
        c.reset();
        EXPECT_EQ(view->superview(), host);  // still fading
        rig.step(ModalProgressViewController::kFadeSeconds + 0.05);
        EXPECT_EQ(view->superview(), nullptr);
        EXPECT_TRUE(weak.expired());
    }
}

TEST_F(ProgressDialog, TicksEveryTenthOnlyForADelegateThatHasIt) {
    Delegate ticking(std::nullopt, true), silent;
    panel->runInViewWithDelegate(host, &ticking);
    EXPECT_TRUE(panel->viewController()->isTicking());
    // Ten steps of a tenth of a second must give exactly ten ticks. After the close a whole
    // further second must add none.
    for (int i = 0; i < 10; ++i)
        rig.step(0.1);
    EXPECT_EQ(ticking.ticks, 10);
    panel->close();
    rig.step(1.0);
    EXPECT_EQ(ticking.ticks, 10);

    panel->runInViewWithDelegate(host, &silent);
    // A delegate that does not answer the tick gets no running timer at all, rather than a timer
    // whose calls are dropped.
    EXPECT_FALSE(panel->viewController()->isTicking());
    rig.step(1.0);
    EXPECT_EQ(silent.ticks, 0);
}

TEST_F(ProgressDialog, ASecondRunClosesTheDialogStillShown) {
    Delegate first(std::nullopt, true), second(std::nullopt, true);
    panel->runInViewWithDelegate(host, &first);
    rig.step(0.25);
    // Kept weakly, so that the test itself does not hold the old controller past its fade.
    std::weak_ptr<ModalProgressViewController> old = panel->viewController();
    auto const oldView = old.lock()->view();
    int const ticksBefore = first.ticks;
    panel->runInViewWithDelegate(host, &second);
    EXPECT_NE(panel->viewController(), old.lock());
    rig.step(1.0);
    EXPECT_EQ(first.ticks, ticksBefore);  // the old dialog calls nobody now
    // A second holds about ten ticks of a tenth; nine leaves room for one that falls on the edge.
    EXPECT_GE(second.ticks, 9);
    EXPECT_EQ(oldView->superview(), nullptr);
    EXPECT_TRUE(old.expired());
    // The new dialog is the one the panel writes into and closes.
    panel->setOperation("now");
    EXPECT_EQ(panel->viewController()->operation()->text(), "now");
    // The second delegate gives no answer on cancelling, so the cancel goes through, and it must
    // be reported to the delegate of the current run alone.
    panel->viewController()->onCancel();
    EXPECT_EQ(second.cancelled, 1);
    EXPECT_EQ(first.cancelled, 0);
}

}  // namespace
