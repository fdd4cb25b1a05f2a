#pragma once
// The application: SDL's events merged with the main run loop, the 60 Hz
// refresh of its windows and the desktop life cycle. Minimising or hiding a
// window is "resign active", restoring it "become active"; closing a window,
// SIGINT and SIGTERM (through a self-pipe) are "will terminate", said once.

#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace platform::runloop {
class DisplayLink;
}

namespace platform::ui {

class Application;
class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, std::vector<std::string> const&) {
        return true;
    }
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
};

// Something shown that holds itself until closed (a panel, a dialog). While
// listed, the application's end closes it as its own close does, at once and
// without answering its delegate, so that nothing it holds outlives the run.
class ClosedAtExit {
public:
    virtual ~ClosedAtExit() = default;
    virtual void closeAtExit() = 0;
};

class Application {
public:
    static Application& shared();

    // Launches (did-finish-launching, then become active), then handles
    // events and the run loop until terminate(); returns 0, or 1 when
    // launching fails. Main thread.
    int run(std::shared_ptr<ApplicationDelegate> delegate, std::vector<std::string> options = {});
    // Will-terminate once; run() then returns.
    void terminate();
    bool isActive() const { return active_; }
    bool isRunning() const { return running_; }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }

    // Windows shown at each refresh (the window registers itself when shown).
    void addWindow(std::weak_ptr<Window> window);
    // Lists a shown object until it is gone or closed (once, however often
    // listed).
    void closeAtExit(std::weak_ptr<ClosedAtExit> shown);
    // Closes every object listed, the latest first, then takes every
    // question away unanswered; will-terminate does so after the delegate's.
    void closeShownAtExit();
    // The first window, the one that takes keys.
    std::shared_ptr<Window> keyWindow() const;
    // One SDL event, as run() handles it.
    void handleEvent(SDL_Event const& e);

private:
    Application() = default;
    void becomeActive();
    void resignActive();
    void refresh();

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::vector<std::weak_ptr<ClosedAtExit>> shown_;
    std::shared_ptr<runloop::DisplayLink> refresh_;
    bool active_ = false, running_ = false, terminated_ = false;
    bool mouseDown_ = false;
};

}  // namespace platform::ui
