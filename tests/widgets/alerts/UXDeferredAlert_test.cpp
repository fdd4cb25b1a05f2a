/*
 * Shows alerts and sheets through their static calls and checks what appears, which method of the
 * target an answer calls, and what is released afterwards. A test typically shows a question,
 * takes the newest one from QuestionView::showing(), presses a button by index and reads the log
 * that Target keeps. That list is shared by all tests, so the fixture answers whatever is left in
 * it. The later tests put the questions over a window to check touches, placement and the closing
 * at the application's end.
 */
#include "widgets/alerts/UXDeferredAlert.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Window.h"
#include "widgets/alerts/UXDeferredSheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using platform::ui::QuestionView;

namespace {

struct Payload {
    int value = 7;
};

// Records each call by name, so that the log shows which action ran, in what order and with what
// argument. The methods come both with and without an argument because the alert calls accept
// either form as a selector.
class Target {
public:
    std::vector<std::string> log;
    void cancel() { log.push_back("cancel"); }
    void one(std::any o) { log.push_back("one " + describe(o)); }
    void two(std::any o) { log.push_back("two " + describe(o)); }
    void three() { log.push_back("three"); }
    void four() { log.push_back("four"); }

private:
    static std::string describe(std::any const& o) {
        // An empty argument is logged as nil, which separates a call without an object from one
        // that carries the payload.
        if (!o.has_value())
            return "nil";
        // The cast throws unless the argument holds exactly a shared_ptr to Payload, so it also
        // checks that the object arrives with its type unchanged.
        return std::to_string(std::any_cast<std::shared_ptr<Payload>>(o)->value);
    }
};

class UXDeferredAlertTest : public ::testing::Test {
protected:
    // A question left over from a test that stopped early would otherwise be counted in showing()
    // by the next one.
    void TearDown() override {
        // No alert of one test outlives it.
        for (auto const& q : QuestionView::showing())
            q->pressButtonAtIndex(-1);
    }
    // The list runs from oldest to newest, so the last entry is the question shown most recently.
    // Null when nothing is showing.
    static std::shared_ptr<QuestionView> top() {
        auto all = QuestionView::showing();
        return all.empty() ? nullptr : all.back();
    }
    std::shared_ptr<Target> target = std::make_shared<Target>();
    std::shared_ptr<platform::ui::View> host = std::make_shared<platform::ui::View>();
};

// One call and its expected outcome. The press index counts buttons in the order of the titles
// listed: an alert has its cancel button first, at 0, and a sheet has it last. An empty title
// means the question has none, which differs from an empty string.
struct Case {
    char const* name;
    std::function<void(std::shared_ptr<Target> const&, platform::ui::View const&, std::shared_ptr<Payload> const&)>
        show;
    std::optional<std::string> title;
    std::string message;
    std::vector<std::string> buttons;
    int press;
    std::vector<std::string> sent;
};

using A = UXDeferredAlert;
using S = UXDeferredSheet;
using std::nullopt;

TEST_F(UXDeferredAlertTest, ButtonsShownAndSelectorsSent) {
    std::vector<Case> cases = {
        {"message only: one Done button, nothing sent",
         [](auto&, auto&, auto&) { A::showWithMessage("Saved"); },
         nullopt,
         "Saved",
         {"Done"},
         0,
         {}},
        {"Yes and No with an absent third: No sends selector 2 with the object",
         [](auto& t, auto&, auto& p) {
             // The third title is absent, so only three buttons appear and action3 can't be
             // reached. Index 2 is "No", which maps to action2 because cancel takes index 0.
             A::showWithTitleMessageTargetButtonCancelButton1Button2Button3ActionCancelAction1Action2Action3Object(
                 "Song Switch Warning", "Stop playback and load new song?", t, "Cancel", "Yes", "No", nullopt,
                 &Target::cancel, &Target::one, &Target::two, &Target::three, p);
         },
         "Song Switch Warning",
         "Stop playback and load new song?",
         {"Cancel", "Yes", "No"},
         2,
         {"two 7"}},
        {"an absent first title ends the list",
         [](auto& t, auto&, auto&) {
             // The list stops at the first absent title, so "Two" is dropped although it has both
             // a title and an action.
             A::showWithTitleMessageTargetButtonCancelButton1Button2ActionCancelAction1Action2(
                 "T", "M", t, "Cancel", nullopt, "Two", &Target::cancel, &Target::one, &Target::two);
         },
         "T",
         "M",
         {"Cancel"},
         0,
         {"cancel"}},
        {"four buttons without a cancel action: the fourth still sends action4",
         [](auto& t, auto&, auto&) {
             // With no cancel title the first button is still there, named "Done", so the numbered
             // buttons keep their indexes and "4" is index 4.
             A::showWithTitleMessageTargetButtonCancelButton1Button2Button3Button4ActionCancelAction1Action2Action3Action4Object(
                 "T", "M", t, nullopt, "1", "2", "3", "4", nullptr, &Target::one, &Target::two, &Target::three,
                 &Target::four, {});
         },
         "T",
         "M",
         {"Done", "1", "2", "3", "4"},
         4,
         {"four"}},
        {"four buttons without action4: nothing",
         [](auto& t, auto&, auto&) {
             // A null action on a numbered alert button sends nothing and does not fall back to
             // cancel; the question still closes.
             A::showWithTitleMessageTargetButtonCancelButton1Button2Button3Button4ActionCancelAction1Action2Action3Action4Object(
                 "T", "M", t, "C", "1", "2", "3", "4", &Target::cancel, &Target::one, &Target::two, &Target::three,
                 nullptr, {});
         },
         "T",
         "M",
         {"C", "1", "2", "3", "4"},
         4,
         {}},
        {"an index past the buttons chooses cancel",
         [](auto& t, auto&, auto&) {
             A::showWithTitleMessageTargetButtonCancelActionCancel("T", "M", t, "C", &Target::cancel);
         },
         "T",
         "M",
         {"C"},
         9,
         {"cancel"}},
        {"sheet with only action1: button 2 performs actionCancel",
         [](auto& t, auto& v, auto&) {
             // Index 1 is "B", whose action is null. Unlike an alert, a sheet then performs the
             // cancel action.
             S::showWithTitleTargetViewButtonCancelButton1Button2ActionCancelAction1Action2(
                 "Pick", t, v, "Cancel", "A", "B", &Target::cancel, &Target::three, nullptr);
         },
         "Pick",
         "",
         {"A", "B", "Cancel"},
         1,
         {"cancel"}},
        {"sheet with both actions: button 2 performs action2 without argument",
         [](auto& t, auto& v, auto&) {
             // A sheet takes no object, so a method that expects an argument receives an empty one
             // and logs nil.
             S::showWithTitleTargetViewButtonCancelButton1Button2ActionCancelAction1Action2(
                 "Pick", t, v, "Cancel", "A", "B", &Target::cancel, &Target::three, &Target::two);
         },
         "Pick",
         "",
         {"A", "B", "Cancel"},
         1,
         {"two nil"}},
        {"sheet without cancel title: the alert titled Message",
         [](auto& t, auto& v, auto&) {
             // Without a cancel title the call shows an alert in place of a sheet: the sheet's
             // title becomes the message, "A" and "B" are not offered, and the single button
             // performs the cancel action.
             S::showWithTitleTargetViewButtonCancelButton1Button2ActionCancelAction1Action2(
                 "Pick", t, v, nullopt, "A", "B", &Target::cancel, &Target::three, &Target::four);
         },
         "Message",
         "Pick",
         {"Done"},
         0,
         {"cancel"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one target, so calls logged by the previous case have to be cleared
        // first.
        target->log.clear();
        auto payload = std::make_shared<Payload>();
        std::weak_ptr<Payload> watch = payload;
        c.show(target, *host, payload);
        // Drops the test's own reference, so that from here on only the question can keep the
        // payload alive.
        payload.reset();
        ASSERT_EQ(QuestionView::showing().size(), 1u);
        auto shown = top();
        EXPECT_EQ(shown->title(), c.title);
        EXPECT_EQ(shown->message(), c.message);
        EXPECT_EQ(shown->buttonTitles(), c.buttons);
        EXPECT_TRUE(target->log.empty());
        shown->pressButtonAtIndex(c.press);
        EXPECT_EQ(target->log, c.sent);
        EXPECT_TRUE(QuestionView::showing().empty());
        // The question itself is still held by shown at this point, so this proves that answering
        // releases the object and not merely the destruction of the view.
        EXPECT_TRUE(watch.expired());  // the object went with the answer
    }
}

TEST_F(UXDeferredAlertTest, ObjectLivesUntilTheAnswerTargetIsNotHeld) {
    auto payload = std::make_shared<Payload>();
    std::weak_ptr<Payload> object = payload;
    A::showWithTitleMessageTargetButtonCancelButton1Button2ActionCancelAction1Action2Object(
        "T", "M", target, "C", "Yes", nullopt, &Target::cancel, &Target::one, nullptr, payload);
    payload.reset();
    EXPECT_FALSE(object.expired());
    // The fixture holds the only strong reference to the target. If the alert kept one too, gone
    // would not expire after the reset.
    std::weak_ptr<Target> gone = target;
    target.reset();
    EXPECT_TRUE(gone.expired());
    top()->pressButtonAtIndex(1);  // to a target gone by then: nothing, no crash
    EXPECT_TRUE(object.expired());
}

TEST_F(UXDeferredAlertTest, TwoCallsStackTwoAlertsAnsweredInAnyOrder) {
    A::showWithTitleMessageTargetButtonCancelActionCancel("first", "", target, "C", &Target::cancel);
    A::showWithTitleMessageTargetButtonCancelButton1ActionCancelAction1("second", "", target, "C", "One",
                                                                        &Target::cancel, &Target::one);
    // This copy of the list keeps both alerts alive after their answers, which allows the second
    // press on one already answered.
    auto all = QuestionView::showing();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.back()->title(), "second");
    // The older alert is answered while the newer is still open, so neither may depend on being on
    // top.
    all.front()->pressButtonAtIndex(0);
    all.back()->pressButtonAtIndex(1);
    all.back()->pressButtonAtIndex(1);  // answered once only
    EXPECT_EQ(target->log, (std::vector<std::string>{"cancel", "one nil"}));
}

// A method of an unrelated class compiles as a selector, so the mismatch is found at run time. The
// exception has to come before the alert is shown, or an unanswerable question would stay in the
// list.
TEST_F(UXDeferredAlertTest, SelectorsOfAnotherClassAreRefusedBeforeShowing) {
    struct Other {
        void act() {}
    };
    EXPECT_THROW(A::showWithTitleMessageTargetButtonCancelActionCancel("T", "M", target, "C", &Other::act),
                 std::logic_error);
    EXPECT_TRUE(QuestionView::showing().empty());
}

// Over a window: touches already down are cancelled, the panel takes every
// touch, and a tap on a button answers.
TEST_F(UXDeferredAlertTest, OverTheWindowTouchesGoToThePanel) {
    // Puts the main run loop on a test clock for this test; the reset at the end takes it off
    // again so that later tests don't inherit it.
    platform::runloop::RunLoop::main().reset(std::make_shared<platform::runloop::TestClock>());
    auto window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    window->setBackgroundColor(platform::ui::Color{1, 1, 1, 1});
    auto control = std::make_shared<platform::ui::Control>(platform::ui::Rect{0, 0, 320, 480});
    int cancelled = 0, downs = 0;
    control->addTarget(
        nullptr, [&](platform::ui::Control&) { ++cancelled; }, platform::ui::ControlEvent::TouchCancel);
    control->addTarget(
        nullptr, [&](platform::ui::Control&) { ++downs; }, platform::ui::ControlEvent::TouchDown);
    window->addSubview(control);
    // Touch 1 is never lifted. It is still down when the alert appears, and that is what makes the
    // control receive its one cancel.
    window->touchDown(1, {10, 10});
    ASSERT_EQ(downs, 1);

    A::showWithTitleMessageTargetButtonCancelButton1ActionCancelAction1("Question", "Go on?", target, "No", "Yes",
                                                                        &Target::cancel, &Target::three);
    auto alert = top();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(alert->superview().get(), window.get());

    // Outside the panel: dimmed, and the control hears nothing.
    auto frame = orbel::test::pictureOf(*window->snapshot());
    auto const* px = frame.at(10, 10);
    // The window is white, 255 before the alert, so a value between 80 and 200 means dimmed but
    // not blacked out.
    EXPECT_LT(px[0], 200);
    EXPECT_GT(px[0], 80);
    // A full tap outside the panel neither reaches the control below nor answers the question.
    window->touchDown(2, {5, 5});
    window->touchUp(2, {5, 5});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(QuestionView::showing().size(), 1u);

    // Both rectangles are read while the alert is showing, and their centres are used directly as
    // touch points in the window.
    platform::ui::Rect yes = alert->buttonRect(1), no = alert->buttonRect(0);
    EXPECT_LT(yes.y(), no.y());  // further buttons above cancel
    EXPECT_TRUE(alert->panelRect().contains(yes.center()));
    window->touchDown(3, yes.center());
    window->touchUp(3, yes.center());
    EXPECT_EQ(target->log, (std::vector<std::string>{"three"}));
    EXPECT_TRUE(QuestionView::showing().empty());
    EXPECT_EQ(alert->superview(), nullptr);
    platform::runloop::RunLoop::main().reset();
}

// A sheet shows over the window of the view it is given, at its foot.
TEST_F(UXDeferredAlertTest, SheetSitsAtTheFootOfTheViewsWindow) {
    auto window = std::make_shared<platform::ui::Window>();
    auto inner = std::make_shared<platform::ui::View>(platform::ui::Rect{0, 0, 100, 100});
    // This window is not made key, so the sheet can find it only through the view passed in.
    window->addSubview(inner);
    S::showWithTitleTargetViewButtonCancelButton1Button2ActionCancelAction1Action2(
        "Pick", target, *inner, "Cancel", "A", "B", &Target::cancel, &Target::three, &Target::four);
    auto sheet = top();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->superview().get(), window.get());
    EXPECT_EQ(sheet->panelRect().maxY(), window->bounds().maxY());
    // The buttons run downwards in index order with cancel, index 2, lowest. In an alert cancel is
    // also lowest, but there it has index 0.
    EXPECT_LT(sheet->buttonRect(0).y(), sheet->buttonRect(1).y());
    EXPECT_LT(sheet->buttonRect(1).y(), sheet->buttonRect(2).y());
    sheet->pressButtonAtIndex(0);
    EXPECT_EQ(target->log, (std::vector<std::string>{"three"}));
    EXPECT_EQ(sheet->superview(), nullptr);
}

// The application's end takes a stacked alert and sheet away unanswered:
// nothing is sent, and each lets go of itself, its panel and its object.
TEST_F(UXDeferredAlertTest, AtTheEndTheyGoUnansweredAndLetGo) {
    auto window = std::make_shared<platform::ui::Window>();
    auto inner = std::make_shared<platform::ui::View>(platform::ui::Rect{0, 0, 100, 100});
    window->addSubview(inner);
    auto payload = std::make_shared<Payload>();
    std::weak_ptr<Payload> object = payload;
    // The payload is moved in, so the test keeps only the weak reference and the alert becomes the
    // owner.
    A::showWithTitleMessageTargetButtonCancelButton1Button2ActionCancelAction1Action2Object(
        "T", "M", target, "C", "Yes", nullopt, &Target::cancel, &Target::one, nullptr, std::move(payload));
    S::showWithTitleTargetViewButtonCancelButton1Button2ActionCancelAction1Action2(
        "Pick", target, *inner, "Cancel", "A", "B", &Target::cancel, &Target::three, &Target::four);
    // Weak references only: a strong one here would keep the panels alive and defeat the check
    // that they let go of themselves.
    std::vector<std::weak_ptr<QuestionView>> panels;
    for (auto const& q : QuestionView::showing())
        panels.push_back(q);
    ASSERT_EQ(panels.size(), 2u);
    platform::ui::Application::shared().closeShownAtExit();
    EXPECT_TRUE(QuestionView::showing().empty());
    // The target is still alive, so an empty log means that nothing was sent, not that there was
    // nobody to receive it.
    EXPECT_TRUE(target->log.empty());
    EXPECT_TRUE(object.expired());
    for (auto const& p : panels)
        EXPECT_TRUE(p.expired());
    // Only the inner view remains; the sheet has been taken out of the window.
    EXPECT_EQ(window->subviews().size(), 1u);
}

}  // namespace
