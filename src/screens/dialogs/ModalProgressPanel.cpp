/*
 * Puts up one dialog controller at a time and passes texts and progress on to its widgets.
 * Starting a run closes the previous controller, stores the new one, loads and places its view,
 * then resets the contents through the panel's own setters. Those setters work through
 * viewController_, so they have no effect before a run or once that pointer is cleared.
 */
#include "screens/dialogs/ModalProgressPanel.h"

#include "platform/ui/View.h"
#include "screens/dialogs/ModalProgressViewController.h"

using platform::ui::View;

std::shared_ptr<ModalProgressPanel> const& ModalProgressPanel::shared() {
    static auto const panel = std::make_shared<ModalProgressPanel>();
    return panel;
}

void ModalProgressPanel::runInViewWithDelegate(const ViewHandle& view, ModalProgressPanelDelegate* delegate) {
    runInViewWithDelegate(view.as<View>(), delegate);
}

void ModalProgressPanel::runInViewWithDelegate(std::shared_ptr<View> const& view,
                                               ModalProgressPanelDelegate* delegate) {
    if (viewController_)
        viewController_->close();
    // Replaced after the old dialog has been told to close, not before.
    delegate_ = delegate;
    ModalProgressViewController::registerLayoutClasses();
    auto controller = std::make_shared<ModalProgressViewController>();
    // Stored before the resets at the end, which would otherwise find no dialog and do nothing.
    viewController_ = controller;
    controller->setProgressPanel(this);
    // Loads the layout, so it has to come before innerView is asked for.
    auto shown = controller->view();
    if (view) {
        shown->setFrame(view->bounds());
        // Centred in the parent's bounds: 320 by 480 puts the centre at 160, 240.
        if (auto const& box = controller->innerView())
            box->setCenter({view->bounds().width() / 2, view->bounds().height() / 2});
        view->addSubview(shown);
    }
    // The cancel button's title is not reset here; it stays as loaded until setCancelButton is
    // called.
    setProgress(0);
    setTitle({});
    setDescription({});
    setCancelInfo({});
    setOperation({});
}

void ModalProgressPanel::setTitle(const std::string& text) {
    if (viewController_ && viewController_->titleText())
        viewController_->titleText()->setText(text);
}

void ModalProgressPanel::setDescription(const std::string& text) {
    if (viewController_ && viewController_->description())
        viewController_->description()->setText(text);
}

void ModalProgressPanel::setCancelInfo(const std::string& text) {
    if (viewController_ && viewController_->cancelInfo())
        viewController_->cancelInfo()->setText(text);
}

void ModalProgressPanel::setOperation(const std::string& text) {
    if (viewController_ && viewController_->operation())
        viewController_->operation()->setText(text);
}

void ModalProgressPanel::setCancelButton(const std::string& title) {
    if (viewController_ && viewController_->cancelButton())
        viewController_->cancelButton()->setTitle(title, platform::ui::ControlState::Normal);
}

void ModalProgressPanel::setProgress(float progress) {
    if (viewController_ && viewController_->progress())
        viewController_->progress()->setProgress(progress);
}

void ModalProgressPanel::close() {
    // The local copy keeps the controller alive through its own close(), even if viewController_
    // is cleared meanwhile.
    if (auto controller = viewController_)
        controller->close();
}
