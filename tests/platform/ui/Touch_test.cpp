/*
 * Plays finger sequences into a Window and checks which view receives them, with what tap count,
 * and which events a Control makes of them. The first test runs a table of steps over nested
 * recorders that write to one shared log; the other two lay a Control over the same views and
 * count its actions. The time between taps comes from a test clock, so the limits are met exactly
 * and nothing waits.
 */
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

// Writes "<name> <phase> <tap count>" for every touch it gets.
class Recorder : public View {
public:
    Recorder(std::string name, Rect frame, std::vector<std::string>& log)
        : View(frame), name_(std::move(name)), log_(log) {}
    void touchesBegan(Touches const& t, Event const&) override { note("began", t); }
    void touchesMoved(Touches const& t, Event const&) override { note("moved", t); }
    void touchesEnded(Touches const& t, Event const&) override { note("ended", t); }
    void touchesCancelled(Touches const& t, Event const&) override { note("cancelled", t); }

private:
    // Writes one line per call, from the first touch only, so two touches delivered in one call
    // would show as one.
    void note(char const* phase, Touches const& t) {
        log_.push_back(name_ + " " + phase + " " + std::to_string(t.front()->tapCount()));
    }
    std::string name_;
    // Shared by all recorders, so it also shows the order between views; it must outlive them.
    std::vector<std::string>& log_;
};

// Cancel uses neither finger nor point, and seconds counts only for a wait.
struct Step {
    char op;  // d down, m move, u up, c cancel all, w wait
    int finger;
    Point at;
    double seconds = 0;
};

struct Case {
    char const* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

class TouchTest : public ::testing::Test {
protected:
    // Later subviews lie above earlier ones. The hidden, inert, plain and faded views each cover a
    // corner of A, so a touch there reaches A only if the view on top lets it through.
    void SetUp() override {
        RunLoop::main().reset(clock);
        window = std::make_shared<Window>();
        auto a = std::make_shared<Recorder>("A", Rect{0, 0, 200, 200}, log);
        auto b = std::make_shared<Recorder>("B", Rect{50, 50, 100, 100}, log);
        // Scaling works about the centre (100, 100), so (60, 60) is inside the unscaled frame but
        // misses B and lands on A.
        b->setTransform(AffineTransform::scale(0.5f, 0.5f));  // on screen 75..125
        auto hidden = std::make_shared<Recorder>("H", Rect{0, 0, 50, 50}, log);
        hidden->setHidden(true);
        auto inert = std::make_shared<Recorder>("I", Rect{150, 0, 50, 50}, log);
        inert->setUserInteractionEnabled(false);
        auto plain = std::make_shared<View>(Rect{0, 150, 50, 50});  // passes touches to A
        auto faded = std::make_shared<Recorder>("F", Rect{150, 150, 50, 50}, log);
        faded->setAlpha(0);
        window->addSubview(a);
        a->addSubview(b);
        a->addSubview(hidden);
        a->addSubview(inert);
        a->addSubview(plain);
        a->addSubview(faded);
        // E ends at x = 200 where M begins. Taps at 150 and 210 are thus only 60 points apart,
        // near enough to count as a double tap, yet on two views.
        window->addSubview(std::make_shared<Recorder>("E", Rect{0, 300, 200, 100}, log));
        auto multi = std::make_shared<Recorder>("M", Rect{200, 300, 100, 100}, log);
        // Without this M would ignore a second finger, as E does.
        multi->setMultipleTouchEnabled(true);
        window->addSubview(multi);
    }
    void TearDown() override { RunLoop::main().reset(); }

    void play(std::vector<Step> const& steps) {
        for (auto const& s : steps) {
            switch (s.op) {
                case 'd': window->touchDown(s.finger, s.at); break;
                case 'm': window->touchMove(s.finger, s.at); break;
                case 'u': window->touchUp(s.finger, s.at); break;
                case 'c': window->cancelAllTouches(); break;
                // Any other letter counts as a wait.
                default: clock->advance(s.seconds); break;
            }
        }
    }

    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(100.0);
    std::shared_ptr<Window> window;
    std::vector<std::string> log;
};

TEST_F(TouchTest, SequencesThroughNestedTransformedHiddenAndInertViews) {
    // The first six cases test which view is found, the others how a sequence goes on. In the
    // drag, the move to the same point logs nothing, and the ending still goes to B although the
    // finger lifts over E. Of the second taps, 65 points and 0.2 s count as a double tap, while
    // 150 points or 0.4 s start again at one. Two fingers held on M each have a tap count of 1.
    std::vector<Case> const cases = {
        {"inside the scaled view", {{'d', 1, {80, 80}}, {'u', 1, {80, 80}}}, {"B began 1", "B ended 1"}},
        {"outside its scaled frame", {{'d', 1, {60, 60}}, {'u', 1, {60, 60}}}, {"A began 1", "A ended 1"}},
        {"hidden view", {{'d', 1, {10, 10}}, {'u', 1, {10, 10}}}, {"A began 1", "A ended 1"}},
        {"non-interactive view", {{'d', 1, {160, 10}}, {'u', 1, {160, 10}}}, {"A began 1", "A ended 1"}},
        {"transparent view", {{'d', 1, {160, 160}}, {'u', 1, {160, 160}}}, {"A began 1", "A ended 1"}},
        {"plain view passes on", {{'d', 1, {10, 160}}, {'u', 1, {10, 160}}}, {"A began 1", "A ended 1"}},
        {"nothing under the finger", {{'d', 1, {300, 10}}, {'u', 1, {300, 10}}}, {}},
        {"a drag stays with its view",
         {{'d', 1, {80, 80}}, {'m', 1, {80, 80}}, {'m', 1, {90, 250}}, {'u', 1, {90, 350}}},
         {"B began 1", "B moved 1", "B ended 1"}},
        {"second tap 65 points away within 0.35 s",
         {{'d', 1, {20, 350}}, {'u', 1, {20, 350}}, {'w', 0, {}, 0.2}, {'d', 1, {85, 350}}, {'u', 1, {85, 350}}},
         {"E began 1", "E ended 1", "E began 2", "E ended 2"}},
        {"second tap after 0.4 s",
         {{'d', 1, {20, 350}}, {'u', 1, {20, 350}}, {'w', 0, {}, 0.4}, {'d', 1, {20, 350}}, {'u', 1, {20, 350}}},
         {"E began 1", "E ended 1", "E began 1", "E ended 1"}},
        {"second tap 150 points away",
         {{'d', 1, {20, 350}}, {'u', 1, {20, 350}}, {'w', 0, {}, 0.1}, {'d', 1, {170, 350}}, {'u', 1, {170, 350}}},
         {"E began 1", "E ended 1", "E began 1", "E ended 1"}},
        {"second tap on another view",
         {{'d', 1, {150, 350}}, {'u', 1, {150, 350}}, {'w', 0, {}, 0.1}, {'d', 1, {210, 350}}, {'u', 1, {210, 350}}},
         {"E began 1", "E ended 1", "M began 1", "M ended 1"}},
        {"third tap counts three",
         {{'d', 1, {20, 350}},
          {'u', 1, {20, 350}},
          {'d', 1, {20, 350}},
          {'u', 1, {20, 350}},
          {'d', 1, {20, 350}},
          {'u', 1, {20, 350}}},
         {"E began 1", "E ended 1", "E began 2", "E ended 2", "E began 3", "E ended 3"}},
        {"second finger on a single-touch view is ignored",
         {{'d', 1, {20, 350}}, {'d', 2, {60, 350}}, {'u', 2, {60, 350}}, {'u', 1, {20, 350}}},
         {"E began 1", "E ended 1"}},
        {"second finger on a multi-touch view",
         {{'d', 1, {220, 350}}, {'d', 2, {260, 350}}, {'u', 2, {260, 350}}, {'u', 1, {220, 350}}},
         {"M began 1", "M began 1", "M ended 1", "M ended 1"}},
        {"cancel all",
         {{'d', 1, {80, 80}}, {'d', 2, {20, 350}}, {'c', 0, {}}, {'u', 1, {80, 80}}},
         {"B began 1", "E began 1", "B cancelled 1", "E cancelled 1"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one window and one log, so each has to start from an empty log.
        log.clear();
        clock->advance(1.0);  // no tap count carries over from the case before
        play(c.steps);
        EXPECT_EQ(log, c.expected);
        // A touch left over would disturb the next case.
        EXPECT_EQ(window->activeTouches(), 0u);
    }
}

TEST_F(TouchTest, ATouchUpActionThatCancelsEveryTouchEndsCleanly) {
    // As a sheet or alert shown from a button's action does.
    auto control = std::make_shared<Control>(Rect{100, 300, 100, 100});
    // Added last, the control lies above E and M and takes the touches at (150, 350).
    window->addSubview(control);
    // Only the lifetime of the target matters; its value is never read.
    auto target = std::make_shared<int>(0);
    int ups = 0, cancels = 0;
    control->addTarget(
        target,
        [&](Control&) {
            ++ups;
            // Runs while the window is still handling the touch up, so the list of touches changes
            // under that call.
            window->cancelAllTouches();
        },
        ControlEvent::TouchUpInside);
    control->addTarget(
        target, [&](Control&) { ++cancels; }, ControlEvent::TouchCancel);
    // Stays down, so the cancel inside the action has a touch to end besides the one being lifted.
    window->touchDown(2, {10, 10});  // a second finger elsewhere
    window->touchDown(1, {150, 350});
    window->touchUp(1, {150, 350});
    EXPECT_EQ(ups, 1);
    // The finger that caused the action has already ended for the control, so it is not cancelled
    // as well.
    EXPECT_EQ(cancels, 0);
    // Zero although finger 2 was never lifted: the cancel ended it.
    EXPECT_EQ(window->activeTouches(), 0u);
}

TEST_F(TouchTest, ControlEventsFollowTheFinger) {
    auto control = std::make_shared<Control>(Rect{100, 300, 100, 100});
    window->addSubview(control);
    std::vector<unsigned> events;
    auto target = std::make_shared<int>(0);
    // One action per event, each recording its own event value. The value is captured by copy,
    // because the loop variable is gone when the action runs.
    for (unsigned e : {ControlEvent::TouchDown, ControlEvent::TouchUpInside, ControlEvent::TouchUpOutside,
                       ControlEvent::TouchCancel})
        control->addTarget(
            target, [&events, e](Control&) { events.push_back(e); }, e);

    window->touchDown(1, {150, 350});
    EXPECT_TRUE(control->isHighlighted());
    window->touchUp(1, {150, 350});
    EXPECT_FALSE(control->isHighlighted());
    window->touchDown(1, {150, 350});
    // The control ends at y = 400, so this is 60 points below it and still counts as inside, both
    // for the highlight and for the touch up.
    window->touchMove(1, {150, 460});  // within the slack around the control
    EXPECT_TRUE(control->isHighlighted());
    window->touchUp(1, {150, 460});
    window->touchDown(1, {150, 350});
    // 110 points to the right and 200 above is beyond the slack. No move comes before, so the
    // touch up itself is judged by its own point.
    window->touchUp(1, {310, 100});
    window->touchDown(1, {150, 350});
    window->cancelAllTouches();
    using namespace ControlEvent;
    EXPECT_EQ(events, (std::vector<unsigned>{TouchDown, TouchUpInside, TouchDown, TouchUpInside, TouchDown,
                                             TouchUpOutside, TouchDown, TouchCancel}));

    events.clear();
    // A disabled control sends nothing, not even TouchDown.
    control->setEnabled(false);
    window->touchDown(1, {150, 350});
    window->touchUp(1, {150, 350});
    EXPECT_TRUE(events.empty());

    control->setEnabled(true);
    // The actions are still registered, so only the missing target keeps them from running.
    target.reset();  // targets are not owned: a gone target gets nothing
    window->touchDown(1, {150, 350});
    window->touchUp(1, {150, 350});
    EXPECT_TRUE(events.empty());
}

}  // namespace
