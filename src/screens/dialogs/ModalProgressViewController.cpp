/*
 * Shows a progress dialog, feeds its delegate a regular tick and takes it down again.
 * viewDidLoad() puts the view in its small, faint start state and animates it to the state set by
 * animateShowDialog(). Cancelling asks the delegate first, then joins the common way out: close()
 * stops the timer and starts the fade, and closedWithAnimation() removes the view once the fade
 * ends. The flag closing_ makes that way out run once, and heldSelf_ keeps the controller alive
 * during it.
 */
#include "screens/dialogs/ModalProgressViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"
#include "screens/dialogs/ModalProgressPanel.h"

using namespace platform::ui;

ModalProgressViewController::~ModalProgressViewController() { releaseOutlets(); }

void ModalProgressViewController::registerLayoutClasses() {
    // The static's initializer runs the registration on the first call only; classes already known
    // under these names are left as they are.
    static bool const done = [] {
        using C = ModalProgressViewController;
        if (!LayoutRegistry::hasClass("ProgressView"))
            ProgressView::registerLayoutClass();
        if (!LayoutRegistry::hasClass("TextView"))
            LayoutRegistry::registerClass<TextView>("TextView");
        LayoutRegistry::registerOutlet<C, ProgressView>("progress", &C::setProgress);
        LayoutRegistry::registerOutlet<C, TextView>("titleText", &C::setTitleText);
        LayoutRegistry::registerOutlet<C, TextView>("description", &C::setDescription);
        LayoutRegistry::registerOutlet<C, Label>("operation", &C::setOperation);
        LayoutRegistry::registerOutlet<C, TextView>("cancelInfo", &C::setCancelInfo);
        LayoutRegistry::registerOutlet<C, Button>("cancelButton", &C::setCancelButton);
        LayoutRegistry::registerOutlet<C, View>("innerView", &C::setInnerView);
        LayoutRegistry::registerAction<C>("onCancel", &C::onCancel);
        return true;
    }();
    (void)done;
}

void ModalProgressViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setAlpha(kStartAlpha);
    if (innerView_) {
        innerView_->setAlpha(0);
        innerView_->setTransform(AffineTransform::scale(kStartScale, kStartScale));
    }
    // A weak pointer, so that a pending animation does not keep a dropped dialog alive.
    std::weak_ptr<ModalProgressViewController> weak =
        std::static_pointer_cast<ModalProgressViewController>(shared_from_this());
    Animation::animate(kZoomSeconds, [weak] {
        if (auto self = weak.lock())
            self->animateShowDialog();
    });
    // Read once here, so the panel has to be set before the view loads; otherwise there is neither
    // a tick nor a delegate to ask on cancel.
    delegate_ = progressPanel_ ? progressPanel_->delegate() : nullptr;
    if (delegate_ && delegate_->answersOnProgressPanelTick()) {
        // The timer calls the delegate directly, not through the controller, so the delegate must
        // live until the timer is invalidated.
        ModalProgressPanelDelegate* delegate = delegate_;
        timer_ = platform::runloop::RunLoop::current().scheduleTimer(
            kTickSeconds, true, [delegate] { delegate->onProgressPanelTick(); }, platform::runloop::Mode::Default);
    }
}

void ModalProgressViewController::animateShowDialog() {
    view()->setAlpha(1);
    if (innerView_) {
        innerView_->setAlpha(1);
        innerView_->setTransform(AffineTransform::identity());
    }
}

void ModalProgressViewController::onCancel(Control&) { onCancel(); }

void ModalProgressViewController::onCancel() {
    if (closing_)
        return;
    if (delegate_ && delegate_->answersOnProgressPanelCanCancel() && !delegate_->onProgressPanelCanCancel())
        return;
    // Keeps the controller alive to the end of this call, even if the delegate drops its other
    // owners. A delegate that calls close() itself is fine: the close() below then returns at
    // once.
    auto self = std::static_pointer_cast<ModalProgressViewController>(shared_from_this());
    if (cancelButton_)
        cancelButton_->setEnabled(false);
    if (delegate_)
        delegate_->onProgressPanelCancelled();
    close();
}

void ModalProgressViewController::close() {
    if (closing_)
        return;
    closing_ = true;
    // A deliberate cycle: the object owns itself until closedWithAnimation() moves this pointer
    // out. It also keeps the plain this in the fade step valid.
    heldSelf_ = std::static_pointer_cast<ModalProgressViewController>(shared_from_this());
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (innerView_)
        innerView_->removeFromSuperview();
    // A stale dialog closing late must not take the panel's current one away.
    if (progressPanel_ && progressPanel_->viewController().get() == this)
        progressPanel_->setViewController(nullptr);
    std::weak_ptr<ModalProgressViewController> weak = heldSelf_;
    Animation::animate(
        kFadeSeconds,
        [this] {
            if (isViewLoaded())
                view()->setAlpha(0);
        },
        [weak](bool) {
            if (auto self = weak.lock())
                self->closedWithAnimation();
        });
}

void ModalProgressViewController::closedWithAnimation() {
    if (isViewLoaded())
        view()->removeFromSuperview();
    auto last = std::move(heldSelf_);  // may be the last hold: let go at the end of this call
}

// The destructor runs this too, so the timer also stops for a dialog that goes without close().
void ModalProgressViewController::releaseOutlets() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    progress_.reset();
    titleText_.reset();
    description_.reset();
    operation_.reset();
    cancelInfo_.reset();
    cancelButton_.reset();
    innerView_.reset();
}
