/*
 * Checks the reading of input scripts and their playing. Parsing turns text into steps, or reports
 * the number of the first bad line and gives no steps. Playing starts a script on the main run
 * loop with a test clock; as the clock advances, steps reach the window as touches, typing or
 * alert buttons. A step that finds no target is reported with its line number. The fixture's Pad
 * logs the touches it receives, in its own coordinates.
 */
#include "platform/ui/InputScript.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/OutletNames.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

// "<name> <phase> x y" in the view's points, for every touch it gets.
class Pad : public View {
public:
    Pad(std::string name, Rect frame, std::vector<std::string>& log) : View(frame), name_(std::move(name)), log_(log) {}
    void touchesBegan(Touches const& t, Event const&) override { note("began", t); }
    void touchesMoved(Touches const& t, Event const&) override { note("moved", t); }
    void touchesEnded(Touches const& t, Event const&) override { note("ended", t); }

private:
    void note(char const* phase, Touches const& t) {
        // Logs the first touch alone, relative to this view: a tap at (110, 105) in the window is
        // 10 5 on a pad placed at (100, 100).
        auto p = t.front()->locationInView(this);
        log_.push_back(name_ + " " + phase + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)));
    }
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(InputScript, ParsesEveryKindOfLine) {
    std::vector<InputStep> steps;
    auto error = InputScript::parse("# a comment\n"
                                    "\n"
                                    "0.5 tap 10 20\n"
                                    "1 tap @trackB.chooserButton\n"
                                    "1.5 tap @pad 3 4\n"
                                    "2 hold @settingsButton 10.5\n"
                                    "2 hold 5 6 0.25\n"
                                    "3 drag 1 2 30 40 0.5\n"
                                    "4 alert Stop and load\n"
                                    "5 key ctrl+right\n"
                                    "5 key shift+left\n"
                                    "6 type Rec & Mix \n",
                                    steps);
    ASSERT_FALSE(error) << error->line << ": " << error->message;
    ASSERT_EQ(steps.size(), 10u);
    using K = InputStep::Kind;
    EXPECT_EQ(steps[0].kind, K::Tap);
    EXPECT_EQ(steps[0].at, 0.5);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].point, (Point{10, 20}));
    EXPECT_EQ(steps[1].path, "trackB.chooserButton");
    // A path without numbers leaves the point empty; the place is then chosen when the step runs.
    EXPECT_FALSE(steps[1].point);
    EXPECT_EQ(steps[2].point, (Point{3, 4}));
    EXPECT_EQ(steps[3].kind, K::Hold);
    EXPECT_EQ(steps[3].path, "settingsButton");
    // After a path, a lone number is the hold's length. Without a path, as in the next step, the
    // first two are the point and the third the length.
    EXPECT_EQ(steps[3].seconds, 10.5);
    EXPECT_FALSE(steps[3].point);
    EXPECT_EQ(steps[4].point, (Point{5, 6}));
    EXPECT_EQ(steps[4].seconds, 0.25);
    EXPECT_EQ(steps[5].kind, K::Drag);
    EXPECT_EQ(steps[5].point, (Point{1, 2}));
    EXPECT_EQ(steps[5].to, (Point{30, 40}));
    EXPECT_EQ(steps[6].kind, K::Alert);
    EXPECT_EQ(steps[6].text, "Stop and load");
    EXPECT_EQ(steps[7].keyCode, SDLK_RIGHT);
    // The combined mask for both Ctrl keys, not that of the left or the right one.
    EXPECT_EQ(steps[7].keyModifiers, unsigned(KMOD_CTRL));
    EXPECT_EQ(steps[8].keyModifiers, unsigned(KMOD_SHIFT));
    EXPECT_EQ(steps[9].kind, K::Type);
    // Spaces inside the text are kept, and the one at the line's end is dropped.
    EXPECT_EQ(steps[9].text, "Rec & Mix");
}

TEST(InputScript, AMalformedLineIsReportedByItsNumber) {
    // Covers missing and surplus numbers, negative times, broken paths, empty texts, and unknown
    // keys and commands. The last three are number forms that are refused: not a number, too
    // large, and hexadecimal.
    char const* bad[] = {"tap 1 2",         "-1 tap 1 2",        "x tap 1 2",      "1 tap 1",
                         "1 tap 1 2 3",     "1 tap @",           "1 tap @a..b",    "1 tap @a 1",
                         "1 hold @a",       "1 hold 1 2",        "1 hold @a -1",   "1 drag 1 2 3 4",
                         "1 drag 1 2 3 4 5 6", "1 alert",        "1 type  ",       "1 key",
                         "1 key ctrl+",     "1 key alt+left",    "1 key pageup",   "1 key left right",
                         "1 swipe 1 2",     "nan tap 1 2",       "1 tap 1e999 2",  "1 tap 0x10 2"};
    for (char const* line : bad) {
        std::vector<InputStep> steps;
        // The bad line is always the third, between good ones. The good first line must not
        // survive, so a caller never gets half a script.
        auto error = InputScript::parse(std::string("0 tap 1 1\n# fine\n") + line + "\n9 tap 1 1\n", steps);
        ASSERT_TRUE(error) << line;
        EXPECT_EQ(error->line, 3) << line;
        EXPECT_FALSE(error->message.empty());
        EXPECT_TRUE(steps.empty()) << line;
    }
    std::vector<InputStep> steps;
    EXPECT_EQ(InputScript::parseFile("/nonexistent/script.txt", steps)->line, 0);
}

class InputScriptDelivery : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(clock);
        controller->setView(std::make_shared<View>(Rect{0, 0, 320, 480}));
        window->addSubview(controller->view());
        controller->view()->addSubview(pad);
        // Makes the pad known to scripts as "@pad".
        outlets::record(*controller, "pad", pad);
    }
    void TearDown() override {
        // The keyboard's focus, the outlet names and the main run loop outlive a test, so each is
        // cleared before the next one.
        if (auto r = keyboard::firstResponder())
            r->resignFirstResponder();
        outlets::clear();
        RunLoop::main().reset();
    }
    // Parses and starts a script, whose times count from this call. The callbacks capture the
    // fixture, so the script must not outlive it.
    std::unique_ptr<InputScript> play(char const* text) {
        std::vector<InputStep> steps;
        EXPECT_FALSE(InputScript::parse(text, steps));
        auto s = std::make_unique<InputScript>(
            steps, [this] { return window; },
            [this](InputStep const& step, std::string const& what) {
                reports.push_back(std::to_string(step.line) + " " + what);
            });
        s->start();
        return s;
    }

    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ViewController> controller = std::make_shared<ViewController>();
    // Declared ahead of pad, which takes a reference to log when it is made.
    std::vector<std::string> log, reports;
    std::shared_ptr<Pad> pad = std::make_shared<Pad>("pad", Rect{100, 100, 40, 20}, log);
};

TEST_F(InputScriptDelivery, StepsReachTheWindowAtTheirTimes) {
    auto script = play("1 tap 110 105\n"
                       "2 tap @pad\n"
                       "3 tap @pad 1 2\n"
                       "4 hold @pad 0.5\n"
                       "5 drag 100 100 130 100 0.05\n");
    // Stops just short of the first step; the next 0.02 carries the clock past 1 second.
    clock->advance(0.99);
    EXPECT_TRUE(log.empty());
    clock->advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"pad began 10 5", "pad ended 10 5"}));
    log.clear();
    // Reaches 3.01 seconds, past both taps on the outlet. Without a point the tap goes to the
    // middle of the 40 by 20 pad, 20 10; with one it is in the pad's own points.
    clock->advance(2.0);
    EXPECT_EQ(log, (std::vector<std::string>{"pad began 20 10", "pad ended 20 10", "pad began 1 2", "pad ended 1 2"}));
    log.clear();
    // At 4.01 the hold has begun and its half second is not over, so no "ended" yet.
    clock->advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"pad began 20 10"}));
    clock->advance(0.5);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log.back(), "pad ended 20 10");
    log.clear();
    // 30 points in 0.05 seconds come out as three moves of 10, one for each sixtieth of a second.
    clock->advance(1.0);
    // A move each frame over the drag's time, the finger lifting at its end.
    EXPECT_EQ(log, (std::vector<std::string>{"pad began 0 0", "pad moved 10 0", "pad moved 20 0", "pad moved 30 0",
                                             "pad ended 30 0"}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(InputScriptDelivery, HiddenOutletsAlertsAndTextInputs) {
    auto field = std::make_shared<TextField>(Rect{10, 10, 200, 30});
    // Added to the window and not to the controller's view, so that hiding that view below leaves
    // the field within reach.
    window->addSubview(field);
    struct Answer : QuestionViewDelegate {
        int pressed = -1;
        void questionViewClickedButtonAtIndex(QuestionView&, int i) override { pressed = i; }
    };
    auto answer = std::make_shared<Answer>();
    // The two steps at 2 seconds must run in the order of their lines: the tap gives the field the
    // keyboard, then the text goes in.
    auto script = play("1 tap @pad\n"
                       "1 tap @nothing\n"
                       "2 tap 20 20\n"
                       "2 type Mix & 1\n"
                       "3 alert Yes\n"
                       "4 alert Yes\n");
    // Hidden after the script has started but before the step is due, so the outlet has to be
    // looked up when the step runs.
    controller->view()->setHidden(true);  // an inactive screen: its outlets are not there
    clock->advance(1.5);
    EXPECT_TRUE(log.empty());
    // One report for the hidden pad and one for the name nobody recorded; neither stops the later
    // steps.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "1 no shown outlet \"pad\"");
    clock->advance(1.0);
    EXPECT_EQ(field->text(), "Mix & 1");
    // Shown at 2.5 seconds, so it is up when the step at 3 looks for a button called "Yes".
    auto alert = std::make_shared<AlertView>("Song Switch Warning", "Stop?", answer, "No", std::vector<std::string>{"Yes"});
    alert->showInView(*window);
    clock->advance(1.0);
    // "No" comes first as button 0, which makes "Yes" button 1.
    EXPECT_EQ(answer->pressed, 1);
    EXPECT_TRUE(QuestionView::showing().empty());
    clock->advance(1.0);
    EXPECT_EQ(reports.back(), "6 no alert shows a button \"Yes\"");
}

TEST_F(InputScriptDelivery, StoppingCancelsWhatHasNotRun) {
    auto script = play("1 tap @pad\n");
    // Stopped before the first step is due; the clock then runs past that time and the pad must
    // hear nothing.
    script->stop();
    clock->advance(2.0);
    EXPECT_TRUE(log.empty());
}

}  // namespace
