/*
 * Takes a panel through its show and hide. A request flips the visible flag at once and leaves the
 * rest to a call delayed by kDelay, which places the view, runs the appearance calls and hands the
 * slide to an animator. The animator reports back when a slide has ended, and the end of a hide
 * takes the panel down. The flag therefore tells what was last asked for, not what is on the
 * screen, and the end of a hide reads it to learn whether a new show has come in between.
 */
#include "screens/panels/DJModalViewController.h"

#include "foundation/timers/SimplifiedDelay.h"
#include "model/center/AppCenter.h"
#include "platform/ui/View.h"
#include "screens/shell/AppMainController.h"

// The map is built on the first call, so a class can be registered from anywhere without depending
// on the order in which globals are initialised.
std::map<std::string, std::function<std::shared_ptr<DJModalViewController>()>>& DJModalViewController::registry() {
    static std::map<std::string, std::function<std::shared_ptr<DJModalViewController>()>> r;
    return r;
}

// An unregistered name gives null, which the caller has to expect; a known one gives a new panel
// on each call.
std::shared_ptr<DJModalViewController> DJModalViewController::createByClassName(std::string const& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second();
}

void DJModalViewController::closeAtExit() {
    // Keeps the panel alive until this method returns, even when its hold on itself was the last
    // one.
    auto keep = std::move(heldSelf_);
    isPanelVisible_ = false;
    if (viewAnimator_)
        viewAnimator_->dismiss();
    viewAnimator_.reset();
    if (isViewLoaded())
        view()->removeFromSuperview();
}

AppMainController* DJModalViewController::mainSuperViewController() {
    return dynamic_cast<AppMainController*>(AppCenter::mainController());
}

void DJModalViewController::showPanel() {
    if (isPanelVisible_)
        return;
    auto self = std::static_pointer_cast<DJModalViewController>(shared_from_this());
    SimplifiedDelay::performSelectorAfterDelay(self, &DJModalViewController::showDelayed, kDelay);
    // Set before the delayed call runs, so a second request within the delay is ignored.
    isPanelVisible_ = true;
    if (isPanelAutoDispose())
        heldSelf_ = self;
    platform::ui::Application::shared().closeAtExit(std::static_pointer_cast<platform::ui::ClosedAtExit>(self));
}

void DJModalViewController::hidePanel() {
    if (!isPanelVisible_)
        return;
    auto self = std::static_pointer_cast<DJModalViewController>(shared_from_this());
    SimplifiedDelay::performSelectorAfterDelay(self, &DJModalViewController::hideDelayed, kDelay);
    isPanelVisible_ = false;
}

void DJModalViewController::togglePanel() {
    if (isPanelVisible_)
        hidePanel();
    else
        showPanel();
}

void DJModalViewController::animatePanel(bool show) {
    if (show)
        showPanel();
    else
        hidePanel();
}

void DJModalViewController::setViewFrame(Rect frame) { view()->setFrame(frame); }

void DJModalViewController::showDelayed() {
    auto* main = mainSuperViewController();
    if (main == nullptr)
        return;
    auto mainView = main->view();
    auto panelView = view();
    // A panel that does not dispose of itself stays in the main view when hidden, so a later show
    // finds it already attached.
    if (!panelView->superview())
        mainView->addSubview(panelView);
    Rect r = mainView->bounds();
    // With a main view of 480 by 320 the panel starts at y 26 and is 294 high.
    if (isPanelBelowTopBar())
        r = {r.x(), r.y() + kTopBarHeight, r.width(), r.height() - kTopBarHeight};
    setViewFrame(r);
    viewWillAppear(true);
    if (!(r == shownWithLayout_)) {
        shownWithLayout_ = r;
        viewWillShowWithChangedLayout();
    }
    // A show during the previous hide's slide: that slide's end must not
    // hide, release or count this panel again.
    if (viewAnimator_)
        viewAnimator_->dismiss();
    auto self = std::static_pointer_cast<DJModalViewController>(shared_from_this());
    viewAnimator_ = NXViewAnimator::createForViewControllerSlidingBottom(self);
    // Puts the view at its hidden position without a slide, so that the next call has a place to
    // slide from.
    viewAnimator_->setVisibleAnimating(false, false);
    viewAnimator_->setVisibleAnimating(true, true);
    didEndModalViewShowSequence();
}

void DJModalViewController::hideDelayed() {
    viewWillDisappear(true);
    if (viewAnimator_)
        viewAnimator_->setVisibleAnimating(false, true);
    didEndModalViewHideSequence();
}

void DJModalViewController::didEndModalViewShowSequence() { AppCenter::setOpenGLSlowFrameAndPanelOpened(true); }

void DJModalViewController::didEndModalViewHideSequence() { AppCenter::setOpenGLSlowFrameAndPanelOpened(false); }

void DJModalViewController::viewAnimatorDidShowView() { viewDidAppear(true); }

void DJModalViewController::viewAnimatorDidHideView() {
    viewDidDisappear(true);
    auto keep = heldSelf_;  // the panel may go with the last line
    if (viewAnimator_)
        viewAnimator_->dismiss();
    viewAnimator_.reset();
    if (isPanelVisible_)
        return;  // shown again meanwhile: its show is pending
    if (isPanelAutoDispose()) {
        if (isViewLoaded())
            view()->removeFromSuperview();
        heldSelf_.reset();
    }
}
