/*
 * Declares one object with two faces: a view controller for the platform and the
 * MainControllerService that the model layer calls. DJScreenController's top bar actions reach it
 * through AppCenter and then use the panel methods. The screens, panels, splash views and clocks
 * are held by shared_ptr, while the engine is a plain pointer. Since the timers hold the
 * controller in turn, the object's life ends in order: tearDown first, the destructor after.
 */
#pragma once
// The one root view controller: start-up in two steps, the two main-thread
// clocks, which screen is active and the dissolve between them on rotation,
// the long-lived panels and the news check. Main thread only.

#include "model/services/MainControllerService.h"
#include "platform/ui/ViewController.h"

#include <memory>

// Names alone are enough here, because the members are shared_ptr or plain pointers and the
// getters return references. Code that calls into one of these classes must include that class's
// own header as well.
class AppEngine;
class GLViewForDeckPhisics;
class DJScreenController;
class PortraitController;
class LandscapeController;
class SettingsViewController;
class HelpViewController;
class InfoViewController;
class InfoLegalViewController;
class WebAccountController;
class NXTimer;

namespace platform::runloop {
class DisplayLink;
}
namespace platform::ui {
class Image;
class ImageView;
class View;
class Window;
}  // namespace platform::ui

// The top bar actions find this class with a dynamic_cast from the registered main controller, so
// an object of another type registered there makes those buttons do nothing.
class AppMainController : public platform::ui::ViewController, public MainControllerService {
public:
    using ViewPtr = std::shared_ptr<platform::ui::View>;

    AppMainController() : ViewController("AppMainController") {}
    // Releasing the last outside shared_ptr does not bring this about while a timer still holds
    // the controller; tearDown has to break that hold first.
    ~AppMainController() override;

    // --- start-up and clocks ---
    void viewDidLoad() override;
    void delayedViewDidLoad();
    void startDisplayLinkAnimation() override;
    void stopDisplayLinkAnimation() override;
    void setDisplayLinkInterval(int n) override;
    void displayLinkTime();
    void lowPriorityUiTime();
    // At the end of the run: stops the clocks and lets go of the timers,
    // which hold this controller.
    void tearDown();
    // Both return plain pointers that own nothing. The shared_ptr members keep the screens alive,
    // so a caller should not store the result past a change of screen controller.
    ScreenService* landscapeController() override;
    ScreenService* portraitController() override;

    // --- rotation ---
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;
    void willRotateToInterfaceOrientationDuration(int orientation, double duration) override;
    void updateToLandscapeOrientation(bool landscape);
    std::shared_ptr<platform::ui::Image> screenshotForOrientation(bool landscape);
    void rotationAnimStop();
    void delayedHideSplash();
    void rotationTimeout() {}

    // --- panels ---
    void toggleSettingsPanel();
    void openSettingsPanel();
    void openInfoPanel();
    void openHelpPanel();
    void onHelpShowQuickStartGuide();
    void onHelpShowUserManual();
    void onHelpShowInfoLegal();
    void openInfoLegal();
    void openSupport();
    void openManual();
    void closeAllPanels();
    void updateTogglers();

    // --- news ---
    void delayedCheckNews();
    void pollServerForNews();

    // --- fields ---
    std::shared_ptr<LandscapeController> const& landscapeScreen() const { return landscapeController_; }
    std::shared_ptr<PortraitController> const& portraitScreen() const { return portraitController_; }
    // These getters return references to the members themselves, not copies. A caller that needs
    // the object to outlive a later reassignment must copy the shared_ptr first.
    std::shared_ptr<GLViewForDeckPhisics> const& glView() const { return glView_; }
    std::shared_ptr<SettingsViewController> const& settingsViewController() const { return settings_; }
    std::shared_ptr<HelpViewController> const& helpViewController() const { return help_; }
    std::shared_ptr<InfoViewController> const& infoViewController() const { return info_; }
    std::shared_ptr<InfoLegalViewController> const& infoLegalViewController() const { return infoLegal_; }
    std::shared_ptr<WebAccountController> const& webAccountController() const { return web_; }
    ViewPtr const& splashLandscapeView() const { return splashLandscape_; }
    ViewPtr const& splashPortraitView() const { return splashPortrait_; }
    std::shared_ptr<platform::runloop::DisplayLink> const& displayLink() const { return displayLink_; }
    std::shared_ptr<NXTimer> const& lowPriorityUiTimer() const { return lowPriorityUiTimer_; }
    std::shared_ptr<NXTimer> const& forbidRotationTimeout() const { return forbidRotationTimeout_; }
    std::shared_ptr<platform::ui::ImageView> const& fakeRotationImageView() const { return fakeRotationImageView_; }
    bool isLandscape() const { return isLandscape_; }
    int currentDisplayLinkInterval() const { return currentDisplayLinkInterval_; }
    AppEngine* appEngine() const { return appEngine_; }

    // Each setter takes its pointer by value and moves it in, replacing the earlier one; the old
    // object is destroyed if this was its last owner. Passing null simply clears the member.
    void setLandscapeController(std::shared_ptr<LandscapeController> c) { landscapeController_ = std::move(c); }
    void setPortraitController(std::shared_ptr<PortraitController> c) { portraitController_ = std::move(c); }
    void setGlView(std::shared_ptr<GLViewForDeckPhisics> v) { glView_ = std::move(v); }
    void setSplashLandscapeView(ViewPtr v) { splashLandscape_ = std::move(v); }
    void setSplashPortraitView(ViewPtr v) { splashPortrait_ = std::move(v); }

    static constexpr double kDelayedLoad = 0.1;
    // Equal to kDelayedLoad in value but kept apart, so the pace of the low-priority clock can
    // change without moving the second start-up step.
    static constexpr double kLowPriorityInterval = 0.1;
    static constexpr double kRotationGuard = 1.0;
    static constexpr double kNewsDelay = 10.0;
    static constexpr float kNewsHoldSeconds = 10.0f;

private:
    // Gives an owning pointer, so whatever stores the result keeps the whole controller alive
    // until it lets go.
    std::shared_ptr<AppMainController> self();
    DJScreenController* activeScreen() const;
    bool splashUp() const;

    std::shared_ptr<LandscapeController> landscapeController_;
    std::shared_ptr<PortraitController> portraitController_;
    std::shared_ptr<GLViewForDeckPhisics> glView_;
    // The panels from here to web_ have getters but no setters, so outside code can use them but
    // cannot replace them, unlike the two screens, the GL view and the splash views.
    std::shared_ptr<SettingsViewController> settings_;
    std::shared_ptr<HelpViewController> help_;
    std::shared_ptr<InfoViewController> info_;
    std::shared_ptr<InfoLegalViewController> infoLegal_;
    std::shared_ptr<WebAccountController> web_;
    // Null until assigned, and it does not keep the engine alive: the engine's owner must outlast
    // every use made through this pointer.
    AppEngine* appEngine_ = nullptr;
    ViewPtr splashLandscape_, splashPortrait_;
    std::shared_ptr<platform::runloop::DisplayLink> displayLink_;
    // This timer and the controller refer to each other, a cycle that reference counting alone
    // cannot free.
    std::shared_ptr<NXTimer> lowPriorityUiTimer_;
    // Starts false, so isLandscape() answers portrait until the first update to landscape.
    bool isLandscape_ = false;
    std::shared_ptr<platform::ui::ImageView> fakeRotationImageView_;
    std::shared_ptr<NXTimer> forbidRotationTimeout_;
    int currentDisplayLinkInterval_ = 1;
};

// The shell's classes, outlets and the panels for layout files and names.
void registerShellLayoutClasses();
