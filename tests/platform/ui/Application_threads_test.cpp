/*
 * Runs the shared application for real and checks which life cycle calls its delegate receives.
 * Each delegate queues SDL window events while it is launching; run() handles them once its loop
 * turns, and returns 0 after a SIGTERM or a closed window. The main run loop is reset before each
 * run because the tests share it.
 */
#include "platform/ui/Application.h"

#include "platform/runloop/RunLoop.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

class Recorder : public ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(Application&, std::vector<std::string> const& options) override {
        calls.push_back("launch " + (options.empty() ? std::string() : options.front()));
        // What the desktop says while the application runs: minimised, restored, focus, then two SIGTERMs.
        for (auto event : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_LOST,
                           SDL_WINDOWEVENT_FOCUS_GAINED}) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = Uint8(event);
            SDL_PushEvent(&e);
        }
        // The delay lets the queued window events be handled first. The signals need run()'s own
        // handler in place, as the default action of SIGTERM would kill the test process.
        platform::runloop::RunLoop::main().scheduleTimer(0.05, false, [] {
            raise(SIGTERM);
            raise(SIGTERM);
        });
        return true;
    }
    void applicationDidBecomeActive(Application&) override { calls.push_back("become active"); }
    void applicationWillResignActive(Application&) override { calls.push_back("resign active"); }
    void applicationWillTerminate(Application&) override { calls.push_back("will terminate"); }
    std::vector<std::string> calls;
};

TEST(Application, MinimiseRestoreAndSigtermGiveTheLifeCycle) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::runloop::RunLoop::main().reset();
    auto delegate = std::make_shared<Recorder>();
    EXPECT_EQ(Application::shared().run(delegate, {"--orientation"}), 0);
    // Four window events leave only one resign and one return here, and two signals only one
    // termination. The first "become active" follows from launching.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch --orientation", "become active", "resign active",
                                                         "become active", "will terminate"}));
    EXPECT_FALSE(Application::shared().isRunning());
    // The signals are the process's own again.
    struct sigaction now {};
    // A null new action changes nothing and only reads the current one.
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(Application, ClosingTheWindowTerminatesOnce) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::runloop::RunLoop::main().reset();
    struct Closer : ApplicationDelegate {
        bool applicationDidFinishLaunchingWithOptions(Application&, std::vector<std::string> const&) override {
            // Both events are queued before the loop sees either, so the second close is already
            // waiting when the first one ends the application.
            for (int i = 0; i < 2; ++i) {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_CLOSE;
                SDL_PushEvent(&e);
            }
            return true;
        }
        void applicationWillTerminate(Application&) override { ++terminations; }
        int terminations = 0;
    };
    auto delegate = std::make_shared<Closer>();
    EXPECT_EQ(Application::shared().run(delegate), 0);
    EXPECT_EQ(delegate->terminations, 1);
}

}  // namespace
