/*
 * Keeps a single panel for the whole program and puts it over the current screen. The static
 * functions reach the panel through shared(), which makes it when there is none, and pass on to
 * the members. Title, message and cancel request are stored until the layout has loaded;
 * viewDidLoad() then applies them, and later calls go straight to the controls. dismiss() drops
 * the panel, so the next use starts with a new one.
 */
#include "widgets/layers/UXProgressView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using platform::ui::ControlEvent::AllTouchEvents;
using platform::ui::ControlEvent::TouchUpInside;
using platform::ui::ControlState::Normal;

namespace {
// Holds the panel between calls. The master below is separate and stays assigned after dismiss().
std::shared_ptr<UXProgressView> gShared;
std::weak_ptr<platform::ui::ViewController> gMaster;
}  // namespace

UXProgressView::UXProgressView(std::string nibName) : ViewController(std::move(nibName)) {}

void UXProgressView::registerLayoutClass() {
    using platform::ui::LayoutRegistry;
    platform::ui::ProgressView::registerLayoutClass();
    LayoutRegistry::registerClass<UXProgressView>("UXProgressView");
    // These names have to match the outlet names used in the layout.
    LayoutRegistry::registerOutlet("progressBar", &UXProgressView::setProgressBar);
    LayoutRegistry::registerOutlet("cancelButton", &UXProgressView::setCancelButton);
    LayoutRegistry::registerOutlet("titleLabel", &UXProgressView::setTitleLabel);
    LayoutRegistry::registerOutlet("messageLabel", &UXProgressView::setMessageLabel);
    LayoutRegistry::registerOutlet("statusLabel", &UXProgressView::setStatusLabel);
}

std::shared_ptr<UXProgressView> UXProgressView::shared() { return sharedWithNibBundle({}); }

std::shared_ptr<UXProgressView> UXProgressView::sharedWithNibBundle(const std::string& nibName, const std::string&) {
    // The layout name counts just when the panel is made; while one exists, another name still
    // returns that one.
    if (!gShared)
        gShared = std::make_shared<UXProgressView>(nibName.empty() ? "UXProgressView" : nibName);
    return gShared;
}

void UXProgressView::assignMasterViewController(std::weak_ptr<platform::ui::ViewController> master) {
    gMaster = std::move(master);
}

bool UXProgressView::showShared() { return shared()->show(); }

void UXProgressView::dismiss() {
    if (!gShared)
        return;
    if (gShared->isViewLoaded())
        gShared->view()->removeFromSuperview();
    // A caller that kept the pointer still holds the old panel, now off the screen, while shared()
    // makes another.
    gShared.reset();
}

// With no panel yet this makes one without showing it, and the text is dropped because its view
// has not loaded.
void UXProgressView::setSharedStatusText(const std::string& text) { shared()->setStatusText(text); }

void UXProgressView::updateSharedProgress(float progress) { shared()->updateProgress(progress); }

std::shared_ptr<UXProgressView> UXProgressView::showWithTitleMessageCancelButtonTitleTargetCancelSelector(
    const std::string& title, const std::string& message, const std::string& cancelTitle, std::weak_ptr<void> target,
    Selector cancelSelector) {
    auto panel = shared();
    // Set before show(), so a new panel has its texts waiting when its view loads. The panel is
    // returned even when show() finds nowhere to put it.
    panel->setTitle(title);
    panel->setMessage(message);
    panel->setCancelButtonTitleTargetSelector(cancelTitle, std::move(target), std::move(cancelSelector));
    panel->show();
    return panel;
}

bool UXProgressView::show() {
    std::shared_ptr<platform::ui::View> host;
    // A live master is the sole choice: if it has no view, the key window is not tried. The window
    // serves when no master was assigned or it is gone.
    if (auto master = gMaster.lock())
        host = master->view();
    else
        host = platform::ui::Application::shared().keyWindow();
    // Checked before view() is asked for, so a failed show does not touch the panel's own view.
    if (!host)
        return false;
    host->addSubview(view());
    return true;
}

void UXProgressView::viewDidLoad() {
    if (titleText_ && titleLabel_)
        titleLabel_->setText(*titleText_);
    if (messageText_ && messageLabel_)
        messageLabel_->setText(*messageText_);
    applyCancel();
    // The stored texts are finished with, whether or not the layout had labels for them; from here
    // on the setters write to the labels.
    titleText_.reset();
    messageText_.reset();
    // Progress reported before loading was not kept, so the bar starts empty.
    updateProgress(0);
}

void UXProgressView::setTitle(const std::string& text) {
    if (!isViewLoaded()) {
        titleText_ = text;
    } else if (titleLabel_) {
        titleLabel_->setText(text);
    }
}

void UXProgressView::setMessage(const std::string& text) {
    if (!isViewLoaded()) {
        messageText_ = text;
    } else if (messageLabel_) {
        messageLabel_->setText(text);
    }
}

void UXProgressView::setStatusText(const std::string& text) {
    if (isViewLoaded() && statusLabel_)
        statusLabel_->setText(text);
}

void UXProgressView::updateProgress(float progress) {
    if (!isViewLoaded() || !progressBar_)
        return;
    // The outlet is a plain view, so a layout may use a progress bar or a slider here; a view of
    // another kind is left alone.
    if (auto bar = std::dynamic_pointer_cast<platform::ui::ProgressView>(progressBar_))
        bar->setProgress(progress);
    else if (auto slider = std::dynamic_pointer_cast<platform::ui::Slider>(progressBar_))
        slider->setValue(progress);
}

void UXProgressView::setCancelButtonTitleTargetSelector(const std::string& title, std::weak_ptr<void> target,
                                                        Selector selector) {
    cancelTitle_ = title;
    target_ = std::move(target);
    cancelSel_ = std::move(selector);
    // Before loading, the request just waits, and a later one replaces it.
    if (isViewLoaded())
        applyCancel();
}

void UXProgressView::applyCancel() {
    // A stored title marks a waiting request. It is cleared below, so viewDidLoad() does nothing
    // here when no cancel button was asked for.
    if (!cancelTitle_)
        return;
    if (cancelButton_) {
        cancelButton_->setTitle(*cancelTitle_, Normal);
        // Without a selector the button gets its new title and no new target.
        if (cancelSel_)
            cancelButton_->addTarget(target_, cancelSel_, TouchUpInside);
    }
    // Cleared even when the layout has no cancel button, so a request is applied once at most.
    cancelTitle_.reset();
    cancelSel_ = nullptr;
    target_.reset();
}

void UXProgressView::didReceiveMemoryWarning() {
    if (cancelButton_)
        cancelButton_->sendActionsForControlEvents(AllTouchEvents);
}

bool UXProgressView::shouldAutorotateToInterfaceOrientation(int orientation) {
    // Allows portrait either way up and refuses the rest.
    return orientation == platform::ui::Orientation::Portrait ||
           orientation == platform::ui::Orientation::PortraitUpsideDown;
}
