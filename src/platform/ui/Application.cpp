/*
 * Runs the application on SDL. run() starts video, lets the delegate launch, then alternates
 * between waiting for SDL events and running the main loop's due work until terminated_ is set.
 * handleEvent() turns SDL events into touches, key presses and changes of activity for the window
 * and the delegate. SIGINT and SIGTERM take a detour over a pipe and a thread, so that they too
 * end in terminate() on the main loop.
 */
#include "platform/ui/Application.h"

#include "platform/gl/Context.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

namespace platform::ui {

namespace {

// The keys that edit text; the rest reach no one.
std::optional<keyboard::Key> editingKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_BACKSPACE: return keyboard::Key::Backspace;
        case SDLK_DELETE: return keyboard::Key::Delete;
        case SDLK_LEFT: return keyboard::Key::Left;
        case SDLK_RIGHT: return keyboard::Key::Right;
        case SDLK_UP: return keyboard::Key::Up;
        case SDLK_DOWN: return keyboard::Key::Down;
        case SDLK_HOME: return keyboard::Key::Home;
        case SDLK_END: return keyboard::Key::End;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return keyboard::Key::Return;
        case SDLK_TAB: return keyboard::Key::Tab;
        case SDLK_ESCAPE: return keyboard::Key::Escape;
        // Printable keys are left out, as their text arrives through SDL_TEXTINPUT.
        default: return std::nullopt;
    }
}

// The mouse acts as one finger under this id, the largest 64-bit value, so its down, moves and up
// form one touch.
constexpr std::uint64_t kMouseFinger = ~std::uint64_t(0);
// Global because a signal handler is given no object to work on; -1 means not open.
int gSignalPipe[2] = {-1, -1};

// Only async-signal-safe calls such as write() are allowed here. errno is put back because the
// interrupted code may be about to read it.
extern "C" void onSignal(int) {
    int saved = errno;
    char b = 1;
    // The pipe does not block: when it is full the byte is lost, which does no harm, as the bytes
    // already waiting wake the thread.
    [[maybe_unused]] auto n = write(gSignalPipe[1], &b, 1);
    errno = saved;
}

// Signals arrive on a pipe; a small thread turns them into a post to the main loop.
class SignalWatch {
public:
    SignalWatch() {
        // Without a pipe no handler is installed and no thread starts, so both signals keep their
        // earlier action.
        if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGINT, &sa, &oldInt_);
        sigaction(SIGTERM, &sa, &oldTerm_);
        thread_ = std::thread([this] {
            pollfd p{gSignalPipe[0], POLLIN, 0};
            while (!stop_.load()) {
                // The 50 ms limit bounds how long the destructor waits for the thread to notice
                // stop_.
                if (poll(&p, 1, 50) <= 0)
                    continue;
                char buf[16];
                // One read may swallow several signals, and several posts do no harm, since
                // terminate() returns at once after the first.
                if (read(gSignalPipe[0], buf, sizeof buf) > 0 && !stop_.load())
                    runloop::RunLoop::main().post([] { Application::shared().terminate(); });
            }
        });
    }
    // The order matters: the thread ends first, then the old handlers come back, and the pipe is
    // closed last, so neither the thread nor onSignal() uses a closed descriptor.
    ~SignalWatch() {
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
        if (gSignalPipe[0] < 0)
            return;
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
        close(gSignalPipe[0]), close(gSignalPipe[1]);
        gSignalPipe[0] = gSignalPipe[1] = -1;
    }

private:
    struct sigaction oldInt_ {
    }, oldTerm_{};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Registered once per process, so a later run() uses the same event type.
Uint32 wakeEvent() {
    static Uint32 type = SDL_RegisterEvents(1);
    return type;
}

}  // namespace

Application& Application::shared() {
    static Application app;
    return app;
}

void Application::addWindow(std::weak_ptr<Window> window) {
    std::erase_if(windows_, [](auto const& w) { return w.expired(); });
    windows_.push_back(std::move(window));
}

// Listing an object again moves it to the back, which makes it the first to be closed.
void Application::closeAtExit(std::weak_ptr<ClosedAtExit> shown) {
    auto const added = shown.lock();
    std::erase_if(shown_, [&](auto const& w) {
        auto s = w.lock();
        return !s || s == added;
    });
    if (added)
        shown_.push_back(std::move(shown));
}

void Application::closeShownAtExit() {
    // A close may list or close another: take them one at a time.
    while (!shown_.empty()) {
        auto last = shown_.back().lock();
        shown_.pop_back();
        if (last)
            last->closeAtExit();
    }
    QuestionView::dismissAllUnanswered();
}

// addWindow() appends, so this is the earliest added window still alive.
std::shared_ptr<Window> Application::keyWindow() const {
    for (auto const& w : windows_)
        if (auto s = w.lock())
            return s;
    return nullptr;
}

void Application::becomeActive() {
    if (active_ || terminated_)
        return;
    active_ = true;
    if (delegate_)
        delegate_->applicationDidBecomeActive(*this);
}

void Application::resignActive() {
    if (!active_ || terminated_)
        return;
    active_ = false;
    if (delegate_)
        delegate_->applicationWillResignActive(*this);
}

void Application::terminate() {
    if (terminated_)
        return;
    // Set before the delegate is called, so a terminate() from inside it returns at once and no
    // more activity changes are reported.
    terminated_ = true;
    if (delegate_)
        delegate_->applicationWillTerminate(*this);
    // Comes after the delegate has heard and before the windows release their views, so closing
    // code still finds the views in place.
    closeShownAtExit();
    for (auto const& w : windows_)
        if (auto s = w.lock())
            s->releaseViews();
    runloop::RunLoop::main().stop();
}

void Application::refresh() {
    for (auto const& w : windows_)
        if (auto s = w.lock(); s && s->sdlWindow() != nullptr)
            s->present();
}

void Application::handleEvent(SDL_Event const& e) {
    auto window = keyWindow();
    float scale = Screen::main().scale();
    switch (e.type) {
        case SDL_QUIT: terminate(); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: resignActive(); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                    if (running_)
                        becomeActive();
                    break;
                case SDL_WINDOWEVENT_CLOSE: terminate(); break;
                default: break;  // focus changes do nothing
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can report a finger as a mouse too, marked SDL_TOUCH_MOUSEID; skipping those
            // keeps one touch from counting twice.
            if (window && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                mouseDown_ = true;
                // Dividing by the scale gives points: at scale 2, a click at x = 300 lands at 150.
                window->touchDown(kMouseFinger, {float(e.button.x) / scale, float(e.button.y) / scale});
            }
            break;
        case SDL_MOUSEMOTION:
            if (window && mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                window->touchMove(kMouseFinger, {float(e.motion.x) / scale, float(e.motion.y) / scale});
            break;
        case SDL_MOUSEBUTTONUP:
            if (window && mouseDown_ && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                mouseDown_ = false;
                window->touchUp(kMouseFinger, {float(e.button.x) / scale, float(e.button.y) / scale});
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (window) {
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // its size and need no scale: 0.5 of a width of 320 is 160.
                Point p{e.tfinger.x * window->bounds().width(), e.tfinger.y * window->bounds().height()};
                auto id = std::uint64_t(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN)
                    window->touchDown(id, p);
                else if (e.type == SDL_FINGERMOTION)
                    window->touchMove(id, p);
                else
                    window->touchUp(id, p);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (window) {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                // SDL counts vertical scrolling away from the user as positive; the sign is turned
                // to suit a y axis that grows downward.
                window->wheel({float(x) / scale, float(y) / scale}, float(e.wheel.x), float(-e.wheel.y));
            }
            break;
        case SDL_TEXTINPUT: keyboard::insertText(e.text.text); break;
        case SDL_KEYDOWN:
            // While there is a window, holding Control keeps keys from the editing branch, so
            // Control with Backspace deletes nothing.
            if (window && (e.key.keysym.mod & KMOD_CTRL) != 0) {
                if (e.key.keysym.sym == SDLK_LEFT)
                    window->turnLeft();
                if (e.key.keysym.sym == SDLK_RIGHT)
                    window->turnRight();
                if (e.key.keysym.sym == SDLK_a)
                    keyboard::keyDown(keyboard::Key::SelectAll);
            } else if (auto key = editingKey(e.key.keysym.sym)) {
                keyboard::keyDown(*key, (e.key.keysym.mod & KMOD_SHIFT) != 0 ? keyboard::kShift : 0);
            }
            break;
        default: break;
    }
}

int Application::run(std::shared_ptr<ApplicationDelegate> delegate, std::vector<std::string> options) {
    delegate_ = std::move(delegate);
    terminated_ = false;
    active_ = false;
    gl::Context::startVideo();
    auto& loop = runloop::RunLoop::main();
    Uint32 wake = wakeEvent();
    // The pushed event ends SDL_WaitEventTimeout() early. SDL_PushEvent() may be called from other
    // threads, which matters for posts from the signal thread.
    loop.setWakeHook([wake] {
        SDL_Event e{};
        e.type = wake;
        SDL_PushEvent(&e);
    });
    // Lives until run() returns, so the earlier signal handlers come back after a refused launch
    // as well.
    SignalWatch signals;
    running_ = true;
    if (delegate_ && !delegate_->applicationDidFinishLaunchingWithOptions(*this, options)) {
        // A refused launch never reaches the cleanup at the end, so the flag and the hook are
        // reset here.
        running_ = false;
        loop.setWakeHook(nullptr);
        return 1;
    }
    // If the delegate has already terminated during launch, this does nothing and the loop below
    // is not entered.
    becomeActive();
    refresh_ = loop.addDisplayLink([this](runloop::DisplayLink&) { refresh(); });
    while (!terminated_) {
        // Sleeps until the next timer but at most 0.1 s; an overdue timer gives 0. Rounding up to
        // whole milliseconds avoids waking just too early: 0.0162 s becomes 17 ms.
        double wait = std::clamp(loop.secondsUntilNextTimer(), 0.0, 0.1);
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, int(std::ceil(wait * 1000))) != 0) {
            do {
                // A wake event carries nothing itself; its work is done by runDue() below, once
                // the waiting events are drained.
                if (e.type != wake)
                    handleEvent(e);
            } while (!terminated_ && SDL_PollEvent(&e) != 0);
        }
        if (!terminated_)
            loop.runDue();
    }
    refresh_->invalidate();
    refresh_.reset();
    loop.setWakeHook(nullptr);
    running_ = false;
    return 0;
}

}  // namespace platform::ui
