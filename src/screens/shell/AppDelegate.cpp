/*
 * Launches from the MainWindow layout and forwards life-cycle events to AppCenter. Loading the
 * layout fills mainController_ and mainWindow_ through the registered outlets, so registration has
 * to run before the load. Termination goes to AppCenter first and only then tears the controller
 * down.
 */
#include "screens/shell/AppDelegate.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "model/center/AppCenter.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Window.h"
#include "screens/shell/AppMainController.h"
#include "widgets/buttons/UXButtonsLayout.h"
#include "widgets/gl/UXGLLayout.h"

void registerAppLayoutClasses() {
    registerUXGLLayoutClasses();
    registerUXButtonLayoutClasses();
    registerShellLayoutClasses();
    using platform::ui::LayoutRegistry;
    LayoutRegistry::registerOutlet("mainController", &AppDelegate::setMainController);
    LayoutRegistry::registerOutlet("mainWindow", &AppDelegate::setMainWindow);
}

bool AppDelegate::launch() {
    SomeFileManagerUtils::setupPrivateDirectory();
    SomeFileManagerUtils::createAndClenaupUserTemporary();
    registerAppLayoutClasses();
    platform::ui::LayoutLoader::load("MainWindow", *this);
    // Either member is null if the layout did not supply that outlet; launching stops before the
    // window is touched.
    if (!mainWindow_ || !mainController_)
        return false;
    // Must precede the root controller, whose viewDidLoad reads the status bar's orientation to
    // pick the splash.
    if (auto const& bar = AppCenter::services().statusBar)
        bar->willChangeTo(startOrientation_);
    mainWindow_->setOrientation(startOrientation_);
    // Loads the controller's view, so its viewDidLoad runs here.
    mainWindow_->setRootViewController(mainController_);
    mainWindow_->makeKeyAndVisible();
    return true;
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(platform::ui::Application&,
                                                           std::vector<std::string> const&) {
    return launch();
}

void AppDelegate::applicationDidBecomeActive(platform::ui::Application&) {
    AppCenter::shared().applicationDidBecomeActive();
}

void AppDelegate::applicationWillResignActive(platform::ui::Application&) {
    AppCenter::shared().applicationWillResignActive();
}

void AppDelegate::applicationWillTerminate(platform::ui::Application&) {
    AppCenter::shared().applicationWillTerminate();
    // tearDown dismisses the timers that would otherwise keep the controller alive.
    if (mainController_)
        mainController_->tearDown();
}
