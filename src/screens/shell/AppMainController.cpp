/*
 * Hosts the portrait and landscape screens inside one GL view, drives their clocks, handles
 * rotation and opens the modal panels. Start-up has two stages: viewDidLoad puts up the splash and
 * schedules delayedViewDidLoad, which connects the engine, screens and panels, starts the clocks
 * and removes the splash last. isLandscape_ selects the screen that gets the ticks, and a one-shot
 * guard timer blocks turns for a while after the splash goes or a rotation runs. tearDown has to
 * be called at exit, because timers hold the controller.
 */
#include "screens/shell/AppMainController.h"

#include "foundation/timers/NXTargetAction.h"
#include "foundation/timers/NXTimer.h"
#include "foundation/timers/SimplifiedDelay.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/services/MakerServerServices.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "screens/deck/DeckView.h"
#include "screens/deck/GLViewForDeckPhisics.h"
#include "screens/effects/DeckPanelsLayout.h"
#include "screens/landscape/LandscapeController.h"
#include "screens/panels/ShellPanels.h"
#include "screens/portrait/PortraitController.h"
#include "screens/shell/DJScreenController.h"
#include "sharing/mail/MailComposer.h"
#include "widgets/alerts/UXDeferredAlert.h"
#include "widgets/buttons/UXSwitches.h"

namespace {
bool landscapeOrientation(int o) { return platform::ui::Orientation::isLandscape(o); }
}  // namespace

AppMainController::~AppMainController() {
    // Members are null if start-up did not get that far. The low-priority timer holds the
    // controller, so once started it has to be dismissed before this destructor can run.
    if (displayLink_)
        displayLink_->invalidate();
    if (lowPriorityUiTimer_)
        lowPriorityUiTimer_->stop();
    if (forbidRotationTimeout_)
        forbidRotationTimeout_->stop();
}

std::shared_ptr<AppMainController> AppMainController::self() {
    return std::static_pointer_cast<AppMainController>(shared_from_this());
}

ScreenService* AppMainController::landscapeController() { return landscapeController_.get(); }
ScreenService* AppMainController::portraitController() { return portraitController_.get(); }

DJScreenController* AppMainController::activeScreen() const {
    // May be null when the layout supplied no such screen; callers check.
    if (isLandscape_)
        return landscapeController_.get();
    return portraitController_.get();
}

// One splash stands for both, since they are added and removed together. A hidden splash still has
// a superview and still counts as up.
bool AppMainController::splashUp() const { return splashLandscape_ && splashLandscape_->superview(); }

// --- start-up ------------------------------------------------------------------

void AppMainController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (splashLandscape_)
        view()->addSubview(splashLandscape_);
    if (splashPortrait_)
        view()->addSubview(splashPortrait_);
    // Without a status bar service the orientation falls back to code 1, the default AppDelegate
    // also starts with.
    int o = AppCenter::services().statusBar ? AppCenter::services().statusBar->orientation() : 1;
    isLandscape_ = landscapeOrientation(o);
    if (splashLandscape_)
        splashLandscape_->setHidden(!isLandscape_);
    if (splashPortrait_)
        splashPortrait_->setHidden(isLandscape_);
    // Deferring the heavy part lets this method return and the splash be drawn first.
    SimplifiedDelay::performSelectorAfterDelay(self(), &AppMainController::delayedViewDidLoad, kDelayedLoad);
    // Created here and kept to the end, because delayedHideSplash and the start of a rotation use
    // it without a null check.
    forbidRotationTimeout_ =
        NXTimer::createOnTargetSelectorWithInterval(self(), &AppMainController::rotationTimeout, kRotationGuard);
    currentDisplayLinkInterval_ = 1;
}

void AppMainController::delayedViewDidLoad() {
    auto& center = AppCenter::shared();
    appEngine_ = center.engine();
    center.setMainController(this);  // before loadSettings: settings reach both screens through it

    if (glView_) {
        glView_->setDeckPhisicA(center.deckPhisicA());
        glView_->setDeckPhisicB(center.deckPhisicB());
        // The screens' views sit inside the GL view, so they show over its picture, and its alpha
        // hides or shows them with it.
        if (landscapeController_)
            glView_->addSubview(landscapeController_->view());
        if (portraitController_)
            glView_->addSubview(portraitController_->view());
    }
    if (portraitController_)
        portraitController_->view()->setFrame({0, 0, 320, 480});
    // Points: 960 x 640 is its pixel size at scale 2.
    if (landscapeController_)
        landscapeController_->view()->setFrame({0, 0, 480, 320});

    auto panel = [](char const* name) { return DJModalViewController::createByClassName(name); };
    // Each cast gives null if the named panel cannot be made or has another type; hide, show and
    // updateTogglers skip null panels.
    settings_ = std::dynamic_pointer_cast<SettingsViewController>(panel("SettingsViewController"));
    help_ = std::dynamic_pointer_cast<HelpViewController>(panel("HelpViewController"));
    info_ = std::dynamic_pointer_cast<InfoViewController>(panel("InfoViewController"));
    infoLegal_ = std::dynamic_pointer_cast<InfoLegalViewController>(panel("InfoLegalViewController"));
    web_ = std::dynamic_pointer_cast<WebAccountController>(panel("WebAccountController"));

    auto b = view()->bounds();
    updateToLandscapeOrientation(b.width() > b.height());
    // The splash, if present, is still up here, so updateToLandscapeOrientation returned before
    // activating a screen; these calls do it. The width test above gives landscape for 480 by 320
    // and portrait for a square.
    if (portraitController_)
        portraitController_->setViewIsActive(!isLandscape_);
    if (landscapeController_)
        landscapeController_->setViewIsActive(isLandscape_);

    if (glView_)
        glView_->startupScene();
    startDisplayLinkAnimation();
    // Runs the first tick by hand instead of waiting for the link, and after startupScene, since
    // the tick draws a frame.
    displayLinkTime();

    if (auto const& news = center.serverNews()) {
        news->setOpenToolsAction(
            NXTargetAction::createWithTargetWithAction(self(), &AppMainController::openSettingsPanel));
        news->setOpenQuickUserManualAction(
            NXTargetAction::createWithTargetWithAction(self(), &AppMainController::openHelpPanel));
    }
    SimplifiedDelay::performSelectorAfterDelay(self(), &AppMainController::delayedCheckNews, kNewsDelay);
    MailComposer::setSharedParentViewController(self());

    center.loadSettings();
    // The sample database's one load; the pads follow it from bank slot 0.
    if (auto const& samples = center.samplesDatabase())
        samples->load();

    // The casts give the two different pointer types one common type for the list. Both screens'
    // settings buttons get the action, as either may be in view.
    for (DJScreenController* screen : {static_cast<DJScreenController*>(portraitController_.get()),
                                       static_cast<DJScreenController*>(landscapeController_.get())})
        if (screen && screen->settingsButton())
            screen->settingsButton()->setTimerActionTargetWithSelectorWithinSeconds(
                self(), &AppMainController::pollServerForNews, kNewsHoldSeconds);

    if (appEngine_) {
        // After a run that did not end well, both tracks are cleaned now, before the delayed
        // openStartupSong calls below can run.
        if (!center.hadLastAppGoodTermination()) {
            if (appEngine_->trackA())
                appEngine_->trackA()->cleanStartupSong();
            if (appEngine_->trackB())
                appEngine_->trackB()->cleanStartupSong();
        }
        if (appEngine_->trackA())
            SimplifiedDelay::performSelectorAfterDelay(appEngine_->trackA(), &AppEngineDeck::openStartupSong, 1.0);
        if (appEngine_->trackB())
            SimplifiedDelay::performSelectorAfterDelay(appEngine_->trackB(), &AppEngineDeck::openStartupSong, 2.0);
    }
    // Called directly as the last step, so the splash covers all the set-up above.
    delayedHideSplash();
}

void AppMainController::delayedHideSplash() {
    forbidRotationTimeout_->runOnce();
    if (splashLandscape_)
        splashLandscape_->removeFromSuperview();
    if (splashPortrait_)
        splashPortrait_->removeFromSuperview();
}

// --- clocks --------------------------------------------------------------------

void AppMainController::startDisplayLinkAnimation() {
    // The link doubles as the running mark: a second call must not add another link and timer.
    if (displayLink_)
        return;
    std::weak_ptr<AppMainController> weak = self();
    displayLink_ = platform::runloop::RunLoop::main().addDisplayLink(
        [weak](platform::runloop::DisplayLink&) {
            // The link holds only a weak pointer, unlike the timer below, which has to be
            // dismissed to release the controller.
            if (auto c = weak.lock())
                c->displayLinkTime();
        },
        currentDisplayLinkInterval_, platform::runloop::Mode::Common);
    lowPriorityUiTimer_ = NXTimer::createOnTargetSelectorWithInterval(self(), &AppMainController::lowPriorityUiTime,
                                                                      kLowPriorityInterval);
    lowPriorityUiTimer_->runInRunLoopCommonModes();
}

void AppMainController::stopDisplayLinkAnimation() {
    if (!displayLink_)
        return;
    displayLink_->invalidate();
    displayLink_.reset();
    if (lowPriorityUiTimer_) {
        lowPriorityUiTimer_->stop();
        lowPriorityUiTimer_->dismiss();  // it holds this controller
    }
    lowPriorityUiTimer_.reset();
}

void AppMainController::tearDown() {
    stopDisplayLinkAnimation();
    // An open panel's animator holds the panel, a browser or a dialog itself.
    platform::ui::Application::shared().closeShownAtExit();
    // This timer was also created with self(), so it is dismissed as well. The pointer is kept,
    // since other methods use it unchecked.
    if (forbidRotationTimeout_) {
        forbidRotationTimeout_->stop();
        forbidRotationTimeout_->dismiss();
    }
}

void AppMainController::setDisplayLinkInterval(int n) {
    // Stored even with no link running; the next start picks it up.
    currentDisplayLinkInterval_ = n;
    if (displayLink_)
        displayLink_->setFrameInterval(n);
}

void AppMainController::displayLinkTime() {
    // The engine goes first, so the frame and the active screen follow its update for this tick.
    // The other screen gets no ticks.
    if (appEngine_)
        appEngine_->displayLinkTime();
    if (glView_)
        glView_->drawFrame();
    if (auto* s = activeScreen())
        s->displayLinkTime();
}

void AppMainController::lowPriorityUiTime() {
    if (appEngine_)
        appEngine_->lowPriorityUiTime();
    if (auto* s = activeScreen())
        s->lowPriorityUiTime();
}

// --- rotation ------------------------------------------------------------------

bool AppMainController::shouldAutorotateToInterfaceOrientation(int orientation) {
    bool L = landscapeOrientation(orientation);
    // The rules apply in order. A turn within the same orientation, such as one landscape side to
    // the other, is free, even during the guard or with the lock on.
    if (L == isLandscape_)
        return true;
    // Only the splash images would swap, so neither guard nor lock applies yet.
    if (splashUp())
        return true;
    if (forbidRotationTimeout_ && forbidRotationTimeout_->isRunning())
        return false;
    if (AppCenter::hasShared() && AppCenter::shared().viewLockedByPanel())
        return false;
    if (!AppCenter::viewLockMode())
        return true;
    // updateToLandscapeOrientation sets the lock value to the shown orientation, so with the lock
    // on a turn is normally refused: shown portrait, lock value false, L true, result false.
    return L == AppCenter::viewLockLandscape();
}

void AppMainController::updateToLandscapeOrientation(bool landscape) {
    isLandscape_ = landscape;
    AppCenter::setViewLockLandscape(landscape);
    if (splashUp()) {
        if (splashLandscape_)
            splashLandscape_->setHidden(!landscape);
        if (splashPortrait_)
            splashPortrait_->setHidden(landscape);
        return;
    }
    if (portraitController_)
        portraitController_->setViewIsActive(!landscape);
    if (landscapeController_)
        landscapeController_->setViewIsActive(landscape);
}

void AppMainController::willRotateToInterfaceOrientationDuration(int orientation, double duration) {
    if (auto const& bar = AppCenter::services().statusBar)
        bar->willChangeTo(orientation);
    bool L = landscapeOrientation(orientation);
    // During loading there is no screen to dissolve from, so only the splash and the flags change.
    if (splashPortrait_ && splashPortrait_->superview()) {
        updateToLandscapeOrientation(L);
        return;
    }
    if (L == isLandscape_)
        return;
    forbidRotationTimeout_->runOnce();
    // Taken before the overlay is added and the GL view is hidden, or the picture would show
    // those.
    auto shot = screenshotForOrientation(isLandscape_);
    isLandscape_ = L;

    // 480 by 480 covers both 480 by 320 and 320 by 480, so the empty view fits either way if there
    // is no screenshot.
    fakeRotationImageView_ = std::make_shared<platform::ui::ImageView>(platform::ui::Rect{0, 0, 480, 480});
    if (shot) {
        // Top-left at its own size: the picture is never stretched.
        fakeRotationImageView_->setFrame({0, 0, shot->size().width, shot->size().height});
        fakeRotationImageView_->setImage(shot);
    }
    fakeRotationImageView_->setAlpha(1);
    fakeRotationImageView_->setHidden(false);
    view()->addSubview(fakeRotationImageView_);
    if (glView_)
        glView_->setAlpha(0);

    // One frame with the screenshot on top, instead of running the loop
    // inside the rotation (touches and timers would arrive mid-way).
    if (auto* w = view()->window())
        w->present();
    // Swaps the active screen under the overlay, then draws once, so the fade uncovers a finished
    // picture.
    updateToLandscapeOrientation(isLandscape_);
    if (glView_)
        glView_->drawFrame();

    using platform::ui::Animation;
    std::weak_ptr<AppMainController> weak = self();
    Animation::beginAnimations("rotationdissolve");
    Animation::setAnimationDuration(duration);
    Animation::setAnimationDidStop([weak](std::string const&, bool) {
        if (auto c = weak.lock())
            c->rotationAnimStop();
    });
    fakeRotationImageView_->setAlpha(0);
    Animation::commitAnimations();
    // Set after the commit and so outside the animation: the new screen is fully opaque at once,
    // while only the screenshot on top fades.
    if (glView_)
        glView_->setAlpha(1);
}

void AppMainController::rotationAnimStop() {
    if (fakeRotationImageView_) {
        fakeRotationImageView_->setHidden(true);
        fakeRotationImageView_->removeFromSuperview();
    }
    fakeRotationImageView_.reset();
    // Starts the guard again, so the quiet time counts from the end of the dissolve.
    forbidRotationTimeout_->runOnce();
}

std::shared_ptr<platform::ui::Image> AppMainController::screenshotForOrientation(bool) {
    // The composed window holds the GL picture with the screen's own views
    // over it, as it stands before the turn.
    auto* w = view()->window();
    if (w == nullptr)
        return nullptr;
    return w->snapshot();
}

// --- panels --------------------------------------------------------------------

namespace {
template <class P>
void hide(P const& p) {
    if (p)
        p->animatePanel(false);
}
template <class P>
void show(P const& p) {
    if (p)
        p->showPanel();
}
}  // namespace

void AppMainController::toggleSettingsPanel() {
    hide(help_);
    if (settings_)
        settings_->togglePanel();
    hide(info_);
    updateTogglers();
}

void AppMainController::openSettingsPanel() { toggleSettingsPanel(); }

void AppMainController::openInfoPanel() {
    hide(help_);
    hide(settings_);
    show(info_);
    updateTogglers();
}

void AppMainController::openHelpPanel() {
    hide(settings_);
    // The settings panel leaves by animation, so the buttons are refreshed half a second later
    // rather than at once.
    SimplifiedDelay::performSelectorAfterDelay(self(), &AppMainController::updateTogglers, 0.5);
    // Choices pair with selectors by position. Cancel's selector is empty and triggers nothing.
    UXDeferredAlert::showWithTitleMessageTargetButtonCancelButton1Button2Button3ActionCancelAction1Action2Action3Object(
        std::nullopt, "", self(), std::string("Cancel"), std::string("Quick Start Guide"), std::string("User's Manual"),
        std::string("Info/Legal"), NXSelector(), NXSelector(&AppMainController::onHelpShowQuickStartGuide),
        NXSelector(&AppMainController::onHelpShowUserManual), NXSelector(&AppMainController::onHelpShowInfoLegal),
        std::any());
}

void AppMainController::onHelpShowQuickStartGuide() { show(help_); }
void AppMainController::onHelpShowUserManual() { openManual(); }
void AppMainController::onHelpShowInfoLegal() { openInfoLegal(); }

void AppMainController::closeAllPanels() {
    // Covers the three panels that have a button on the screens; infoLegal_ and web_ are not
    // touched.
    hide(help_);
    hide(settings_);
    hide(info_);
    updateTogglers();
}

void AppMainController::openInfoLegal() {
    closeAllPanels();
    show(infoLegal_);
}

void AppMainController::openSupport() {
    closeAllPanels();
    show(web_);
    auto const& server = AppCenter::shared().serverInteractions();
    if (web_ && server)
        web_->openUrlPage(server->openUserSupportUrl());
}

void AppMainController::openManual() {
    closeAllPanels();
    show(web_);
    auto const& server = AppCenter::shared().serverInteractions();
    if (web_ && server)
        web_->openUrlPage(server->openUserManualUrl());
}

void AppMainController::updateTogglers() {
    auto lit = [](auto const& panel) { return panel && panel->isVisiblePanel() ? 1.0f : 0.0f; };
    // Both screens are updated, so the buttons are already right when a rotation brings the other
    // one in.
    for (DJScreenController* screen : {static_cast<DJScreenController*>(landscapeController_.get()),
                                       static_cast<DJScreenController*>(portraitController_.get())}) {
        if (!screen)
            continue;
        if (screen->settingsButton())
            screen->settingsButton()->setValue(lit(settings_));
        if (screen->helpButton())
            screen->helpButton()->setValue(lit(help_));
        if (screen->infoButton())
            screen->infoButton()->setValue(lit(info_));
    }
}

// --- news ----------------------------------------------------------------------

void AppMainController::delayedCheckNews() {
    if (auto const& news = AppCenter::shared().serverNews())
        news->checkNews("");
}

void AppMainController::pollServerForNews() {
    auto& center = AppCenter::shared();
    // Two services are needed: one supplies the address, the other posts the request.
    if (!center.serverNews() || !center.serverInteractions())
        return;
    center.serverNews()->asyncPostUrl(center.serverInteractions()->checkNotificationsUrl(""));
}

void registerShellLayoutClasses() {
    using platform::ui::LayoutRegistry;
    // Has to run before the main layout is loaded, which makes these classes by name. The outlet
    // names are matched against the layout file, so a rename here needs one there.
    registerDeckLayoutClasses();
    registerScreenLayoutClasses();
    registerLandscapeLayoutClasses();
    registerShellPanels();
    registerDeckPanelsLayoutClasses();
    LayoutRegistry::registerClass<AppMainController>("AppMainController");
    LayoutRegistry::registerOutlet("glView", &AppMainController::setGlView);
    LayoutRegistry::registerOutlet("portraitController", &AppMainController::setPortraitController);
    LayoutRegistry::registerOutlet("landscapeController", &AppMainController::setLandscapeController);
    LayoutRegistry::registerOutlet("splashLandscapeView", &AppMainController::setSplashLandscapeView);
    LayoutRegistry::registerOutlet("splashPortraitView", &AppMainController::setSplashPortraitView);
}
