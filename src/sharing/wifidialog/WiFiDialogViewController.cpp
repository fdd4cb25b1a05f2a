/*
 * Connects the outlets of a Wi-Fi dialog's layout, animates it into view over a target view and
 * takes it down again. registerLayoutClasses must run before a layout is loaded, so that its names
 * resolve to the setters. showDialogWithAddress sets the starting look and animateShowDialog the
 * final one, and finishClose ends the dialog's hold on itself.
 */
#include "sharing/wifidialog/WiFiDialogViewController.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/LayoutLoader.h"

namespace sharing::wifidialog {

using namespace platform::ui;

WiFiDialogViewController::WiFiDialogViewController(std::string nibName) : ViewController(std::move(nibName)) {}

WiFiDialogViewController::~WiFiDialogViewController() { releaseOutlets(); }

void WiFiDialogViewController::registerLayoutClasses() {
    // ProgressView and TextView are registered only when the registry lacks them, so another user
    // of the registry may have added them first.
    if (!LayoutRegistry::hasClass("ProgressView"))
        ProgressView::registerLayoutClass();
    if (!LayoutRegistry::hasClass("TextView"))
        LayoutRegistry::registerClass<TextView>("TextView");
    using D = WiFiDialogViewController;
    LayoutRegistry::registerOutlet<D, Button>("doneButton", &D::setDoneButton);
    LayoutRegistry::registerOutlet<D, TextView>("connectUrl", &D::setConnectUrl);
    LayoutRegistry::registerOutlet<D, ProgressView>("progressView", &D::setProgressView);
    LayoutRegistry::registerOutlet<D, TextView>("description", &D::setDescription);
    LayoutRegistry::registerOutlet<D, View>("innerView", &D::setInnerView);
    LayoutRegistry::registerAction<D>("onDoneHit", &D::onDoneHitAction);
}

void WiFiDialogViewController::showDialogWithAddress(std::string const& address) {
    if (!targetView_)
        return;
    auto v = view();
    targetView_->addSubview(v);
    // The frame is set first because the inner panel is centred from the resulting bounds below.
    v->setFrame(targetView_->bounds());
    if (connectUrl_)
        connectUrl_->setText(address);
    if (progressView_)
        progressView_->setAlpha(0);
    v->setAlpha(0.1f);
    if (innerView_) {
        innerView_->setCenter(v->bounds().center());
        innerView_->setAlpha(0);
        innerView_->setTransform(AffineTransform::scale(0.5f, 0.5f));
    }
    // The values set above are where the animation starts; those set in the step are where it
    // ends.
    animateWithDuration(kShowSeconds, &WiFiDialogViewController::animateShowDialog);
    targetView_.reset();
}

void WiFiDialogViewController::animateShowDialog() {
    view()->setAlpha(1);
    if (innerView_) {
        innerView_->setAlpha(1);
        innerView_->setTransform(AffineTransform::identity());
    }
}

void WiFiDialogViewController::finishClose(std::shared_ptr<void> server) {
    if (server)
        platform::runloop::RunLoop::main().post([server = std::move(server)]() mutable { server.reset(); });
    // Asking view() for an unloaded view could load the layout just to remove it.
    if (isViewLoaded())
        view()->removeFromSuperview();
    targetView_.reset();
    // Moving the hold into a local empties self_ first and keeps the object alive until the
    // function returns, so no member may be used after this.
    auto self = std::move(self_);  // the last step: may end this object
}

void WiFiDialogViewController::releaseOutlets() {
    doneButton_.reset();
    connectUrl_.reset();
    progressView_.reset();
    description_.reset();
    innerView_.reset();
}

}  // namespace sharing::wifidialog
