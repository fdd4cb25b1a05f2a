#pragma once
// The application delegate: finishes launching from the main layout file
// and passes the life cycle on to the application centre.

#include "platform/ui/Application.h"
#include "platform/ui/Object.h"

#include <memory>

class AppMainController;

namespace platform::ui {
class Window;
}

class AppDelegate : public platform::ui::Object, public platform::ui::ApplicationDelegate {
public:
    // The orientation the window starts in (the platform's codes 1 to 4).
    explicit AppDelegate(int startOrientation = 1) : startOrientation_(startOrientation) {}

    bool applicationDidFinishLaunchingWithOptions(platform::ui::Application&,
                                                  std::vector<std::string> const& options) override;
    void applicationDidBecomeActive(platform::ui::Application&) override;
    void applicationWillResignActive(platform::ui::Application&) override;
    void applicationWillTerminate(platform::ui::Application&) override;
    void applicationDidReceiveMemoryWarning() {}

    std::shared_ptr<AppMainController> const& mainController() const { return mainController_; }
    std::shared_ptr<platform::ui::Window> const& mainWindow() const { return mainWindow_; }
    void setMainController(std::shared_ptr<AppMainController> c) { mainController_ = std::move(c); }
    void setMainWindow(std::shared_ptr<platform::ui::Window> w) { mainWindow_ = std::move(w); }

    // The launch without the application object (tests): folders, the main
    // layout file, the window with the controller's view.
    bool launch();

private:
    int startOrientation_;
    std::shared_ptr<AppMainController> mainController_;
    std::shared_ptr<platform::ui::Window> mainWindow_;
};

// The classes of every layout file of the shell and its screens.
void registerAppLayoutClasses();
