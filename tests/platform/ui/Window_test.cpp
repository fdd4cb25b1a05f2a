/*
 * Drives windows end to end on a test clock: SDL key, mouse and finger events go in through the
 * shared Application, and the tests read back orientation, controller callbacks, control events
 * and composed pixels. The fixture puts its clock into the main run loop before a test and resets
 * the loop afterwards, so a test moves rotations and transitions on by advancing the clock. The
 * recording controllers append their callbacks to vectors that are compared whole, so an extra,
 * missing or misplaced call fails as well.
 */
#include "platform/ui/Window.h"

#include "platform/gl/Context.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Transition.h"
#include "platform/ui/ViewController.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace platform::ui;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

class Turning : public ViewController {
public:
    bool shouldAutorotateToInterfaceOrientation(int o) override {
        // The question is logged before the answer, so a refused orientation shows up in the list
        // too.
        asked.push_back(o);
        return o != Orientation::PortraitUpsideDown;
    }
    void willRotateToInterfaceOrientationDuration(int o, double d) override {
        // std::to_string writes six decimals, so 0.3 becomes "0.300000" and the cut to three
        // characters leaves "0.3".
        calls.push_back("will " + std::to_string(o) + " " + std::to_string(d).substr(0, 3) + " at " + now());
    }
    void didRotateFromInterfaceOrientation(int o) override {
        calls.push_back("did from " + std::to_string(o) + " at " + now());
    }
    // The cut keeps one decimal for times below 10; from 10 on it would leave only "10." and lose
    // the fraction.
    std::string now() const { return std::to_string(RunLoop::main().now()).substr(0, 3); }
    std::vector<int> asked;
    std::vector<std::string> calls;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock goes in before the skip below, and TearDown runs after a skipped SetUp as
        // well, so the main loop is reset in either case.
        RunLoop::main().reset(clock);
        if (!platform::gl::Context::available())
            GTEST_SKIP() << "no OpenGL ES here";
    }
    void TearDown() override { RunLoop::main().reset(); }
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(0.0);
};

// The event starts zeroed, so fields not set here are 0 and not leftovers from the stack.
SDL_Event ctrlKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = KMOD_LCTRL;
    return e;
}

TEST_F(WindowTest, TurningTheDeviceAsksTheRootThenRotates) {
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<Turning>();
    window->setRootViewController(root);
    Application::shared().addWindow(window);
    Application::shared().handleEvent(ctrlKey(SDLK_LEFT));  // portrait to landscape
    EXPECT_EQ(window->orientation(), Orientation::LandscapeLeft);
    // Size and orientation have their final values at once, while the clock still stands at 0.0;
    // just the "did" callback waits for the 0.3 seconds to pass.
    EXPECT_EQ(window->bounds().size, (Size{480, 320}));
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 480, 320}));
    EXPECT_EQ(root->interfaceOrientation(), Orientation::LandscapeLeft);
    EXPECT_EQ(root->calls, (std::vector<std::string>{"will 3 0.3 at 0.0"}));
    clock->advance(0.3);
    // The "did" callback names the orientation that was left, 1 for portrait, and not the new one,
    // 3.
    EXPECT_EQ(root->calls, (std::vector<std::string>{"will 3 0.3 at 0.0", "did from 1 at 0.3"}));
    EXPECT_FALSE(window->turnLeft());  // upside down is refused
    EXPECT_EQ(window->orientation(), Orientation::LandscapeLeft);
    Application::shared().handleEvent(ctrlKey(SDLK_RIGHT));
    EXPECT_EQ(window->orientation(), Orientation::Portrait);
    // The three turns asked for 3, then 2, which was refused, then 1. The refused turn still asked
    // but left no trace in the orientation.
    EXPECT_EQ(root->asked, (std::vector<int>{3, 2, 1}));
    auto shot = window->snapshot();
    // Snapshots are in pixels at scale 2: 320 points across in portrait give 640, and 480 points
    // in landscape give 960 below.
    EXPECT_EQ(shot->pixelWidth(), 640);
    window->setOrientation(Orientation::LandscapeRight);  // start-up: no one asked
    EXPECT_EQ(window->snapshot()->pixelWidth(), 960);
    EXPECT_EQ(root->asked.size(), 3u);
}

TEST_F(WindowTest, MouseAndFingersReachTheKeyWindowInPoints) {
    auto window = std::make_shared<Window>();
    Application::shared().addWindow(window);
    auto control = std::make_shared<Control>(Rect{100, 100, 50, 50});
    window->addSubview(control);
    std::vector<unsigned> events;
    control->addTarget(
        nullptr, [&](Control&) { events.push_back(ControlEvent::TouchDown); }, ControlEvent::TouchDown);
    control->addTarget(
        nullptr, [&](Control&) { events.push_back(ControlEvent::TouchUpInside); }, ControlEvent::TouchUpInside);
    auto send = [](SDL_Event e) { Application::shared().handleEvent(e); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 250, e.button.y = 250;  // pixels at scale 2: (125, 125) points
    send(e);
    EXPECT_TRUE(control->isHighlighted());
    e.type = SDL_MOUSEBUTTONUP;
    send(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window, so dividing by its 320 x 480 points
    // lands on the same point (125, 125) as the mouse did.
    e.tfinger.x = 125.f / 320, e.tfinger.y = 125.f / 480;
    send(e);
    e.type = SDL_FINGERUP;
    send(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;  // the mouse SDL makes from a finger is not a second finger
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.x = 250, e.button.y = 250;
    send(e);
    using namespace ControlEvent;
    // One mouse tap and one finger tap make two pairs. Had the synthetic mouse press counted, a
    // fifth entry, TouchDown, would follow.
    EXPECT_EQ(events, (std::vector<unsigned>{TouchDown, TouchUpInside, TouchDown, TouchUpInside}));
    EXPECT_EQ(window->activeTouches(), 0u);
}

class Showing : public ViewController {
public:
    // The log is held by reference, so its vector must outlive the controller; the test declares
    // the vectors first, which destroys them last.
    explicit Showing(std::vector<std::string>& log) : log_(log) {}
    void viewDidLoad() override { log_.push_back("loaded"); }
    void viewWillAppear(bool) override { log_.push_back("will appear"); }
    void viewDidAppear(bool) override { log_.push_back("did appear"); }
    void viewWillDisappear(bool) override { log_.push_back("will disappear"); }
    void viewDidDisappear(bool) override { log_.push_back("did disappear"); }

private:
    std::vector<std::string>& log_;
};

TEST_F(WindowTest, RootControllersLoadAppearAndDisappear) {
    std::vector<std::string> first, second;
    auto window = std::make_shared<Window>();
    auto a = std::make_shared<Showing>(first);
    auto b = std::make_shared<Showing>(second);
    // Making a controller does not load its view. Becoming the root does, which is why "loaded"
    // comes ahead of "will appear" in the log.
    EXPECT_FALSE(a->isViewLoaded());
    window->setRootViewController(a);
    EXPECT_EQ(a->view()->superview(), window);
    EXPECT_EQ(a->view()->frame(), window->bounds());
    window->setRootViewController(b);
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(first,
              (std::vector<std::string>{"loaded", "will appear", "did appear", "will disappear", "did disappear"}));
    EXPECT_EQ(second, (std::vector<std::string>{"loaded", "will appear", "did appear"}));
    window->touchDown(1, {10, 10});  // the controller's view passes the touch to its controller, then on
    window->touchUp(1, {10, 10});
}

// Takes x and y in pixels, not points, and drops the alpha byte. The whole frame is read back on
// each call, so it shows the last compose().
std::array<int, 3> pixel(Window& w, int x, int y) {
    auto px = w.compositor().readRgba();
    // Rows lie one after another at four bytes a pixel: in a frame 640 pixels wide, (100, 100)
    // starts at byte (100 * 640 + 100) * 4 = 256400.
    auto const* p = px.data() + (std::size_t(y) * std::size_t(w.compositor().widthPixels()) + std::size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

TEST_F(WindowTest, FadeAndPushTransitionsShowTheOldLookGoingAndTheNewComing) {
    auto window = std::make_shared<Window>();
    auto panel = std::make_shared<View>(Rect{0, 0, 200, 100});
    panel->setBackgroundColor(Color{1, 0, 0, 1});
    window->addSubview(panel);
    int done = 0;
    // The transition must begin before the colour changes: the look at this moment is the old one,
    // and what is set afterwards is the new one.
    Transition::begin(*panel, TransitionType::Fade, 1.0, [&] { ++done; });
    panel->setBackgroundColor(Color{0, 0, 1, 1});
    window->compose();
    // No time has passed yet, so the old red still covers the blue already set on the panel.
    EXPECT_EQ(pixel(*window, 100, 100), (std::array<int, 3>{255, 0, 0}));
    clock->advance(0.5);
    window->compose();
    auto mid = pixel(*window, 100, 100);
    EXPECT_NEAR(mid[0], 128, 2);
    EXPECT_NEAR(mid[2], 127, 2);  // half each: the old fading out over the new
    // This brings the time to 1.1 seconds, past the length of 1.0, so the next compose shows the
    // new look alone, with the callback run once and the transition gone from the panel.
    clock->advance(0.6);
    window->compose();
    EXPECT_EQ(pixel(*window, 100, 100), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(panel->transition());

    Transition::begin(*panel, TransitionType::PushFromRight, 1.0);
    panel->setBackgroundColor(Color{0, 1, 0, 1});
    clock->advance(0.5);  // half way: the old blue on the left half, the new green on the right
    // The panel is 200 points or 400 pixels wide, so half way the seam lies at pixel 200: 100
    // falls on the old look, 300 on the new one and 420 beyond the panel.
    window->compose();
    EXPECT_EQ(pixel(*window, 100, 100), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(pixel(*window, 300, 100), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(pixel(*window, 420, 100), (std::array<int, 3>{0, 0, 0}));  // nothing outside the view
    clock->advance(1);
    window->compose();
    EXPECT_EQ(pixel(*window, 100, 100), (std::array<int, 3>{0, 255, 0}));
}

}  // namespace

// An alert shown from a tap's end cancels every touch, the ending one
// included, while that touch is being delivered.
TEST_F(WindowTest, CancellingAllTouchesFromATouchsEndIsSafe) {
    auto window = std::make_shared<Window>();
    Application::shared().addWindow(window);
    auto control = std::make_shared<Control>(Rect{10, 10, 50, 50});
    window->addSubview(control);
    int ups = 0;
    control->addTarget(
        nullptr,
        [&](Control&) {
            ++ups;
            // Runs inside touchUp(1) below, so the window's touches are cleared while that call is
            // still at work on one of them.
            window->cancelAllTouches();
        },
        ControlEvent::TouchUpInside);
    window->layoutIfNeeded();
    window->touchDown(2, {200, 200});  // a second finger elsewhere, cancelled too
    window->touchDown(1, {20, 20});
    window->touchUp(1, {20, 20});
    EXPECT_EQ(ups, 1);
    // A second full tap shows that the window and control still take touches after the cancel,
    // with the same finger id used again.
    window->touchDown(1, {20, 20});
    window->touchUp(1, {20, 20});
    EXPECT_EQ(ups, 2);
}
