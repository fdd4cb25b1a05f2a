/*
 * Takes one page request from openUrlPage to its outcome. The address either goes straight to
 * gotoUrl or waits in pendingOpenUrl_ until viewDidAppear; gotoUrl raises the cover and hands the
 * address to the surface, which calls back here to ask leave and to report success or failure. The
 * desktop surface does all this synchronously, so those callbacks have run before gotoUrl returns.
 * The outlets come from the layout and may be null, so each use is checked first.
 */
#include "screens/panels/WebAccountController.h"

#include "model/center/AppCenter.h"
#include "model/engine/AppEngine.h"
#include "platform/net/OpenUrl.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"
#include "screens/panels/PanelBar.h"
#include "screens/panels/WebLink.h"

using namespace platform::ui;

WebAccountController::WebAccountController(std::string nibName)
    : DJModalViewController(std::move(nibName)), surface_(std::make_unique<DesktopWebSurface>()) {
    // The surface keeps a plain pointer to this panel, which the destructor has to take back.
    surface_->setDelegate(this);
}

WebAccountController::~WebAccountController() {
    // Cleared first, so that the surface holds no pointer to a panel whose outlets are being
    // released.
    surface_->setDelegate(nullptr);
    unlinkSubobjects();
}

void WebAccountController::registerLayoutClasses() {
    // The initializer of a function's static runs once, so later calls register nothing twice.
    static bool const done = [] {
        using C = WebAccountController;
        // The indicator is a shared widget class that another screen may have registered already.
        if (!LayoutRegistry::hasClass("ActivityIndicatorView"))
            LayoutRegistry::registerClass<ActivityIndicatorView>("ActivityIndicatorView");
        // The "page" is a Label: all it ever shows here is the text that the browser has the page.
        LayoutRegistry::registerOutlet<C, Label>("webView", &C::setWebView);
        LayoutRegistry::registerOutlet<C, Label>("waitingLabel", &C::setWaitingLabel);
        LayoutRegistry::registerOutlet<C, ActivityIndicatorView>("waitingIndicator", &C::setWaitingIndicator);
        LayoutRegistry::registerOutlet<C, View>("closeToolbar", &C::setCloseToolbar);
        LayoutRegistry::registerOutlet<C, View>("waitingBlack", &C::setWaitingBlack);
        LayoutRegistry::registerAction<C>("hidePanel", &C::hidePanel);
        LayoutRegistry::registerAction<C>("backBrowser", &C::backBrowser);
        return true;
    }();
    (void)done;
}

void WebAccountController::unlinkSubobjects() {
    webView_.reset();
    waitingLabel_.reset();
    waitingIndicator_.reset();
    closeToolbar_.reset();
    waitingBlack_.reset();
}

void WebAccountController::viewDidLoad() {
    DJModalViewController::viewDidLoad();
    if (webView_)
        webView_->setHidden(true);
}

void WebAccountController::setViewFrame(Rect frame) {
    DJModalViewController::setViewFrame(frame);
    // The toolbar across the top, the page and its cover under it.
    float const w = frame.width(), h = frame.height();
    // Without a toolbar the bar is 0 high and the page takes the whole frame. For a 320 by 480
    // frame and a 44 high bar, the page and cover get {0, 44, 320, 436}, the label y = 436 / 2 +
    // 24 = 242, and a 20 high indicator y = 218 - 20 = 198.
    float const bar = closeToolbar_ ? closeToolbar_->frame().height() : 0;
    if (closeToolbar_)
        stretchPanelBar(*closeToolbar_, w);
    // The cast gives both list elements one type, which the braced list needs.
    for (auto const& v : {std::static_pointer_cast<View>(webView_), waitingBlack_})
        if (v)
            v->setFrame({0, bar, w, h - bar});
    if (waitingLabel_)
        waitingLabel_->setFrame({10, (h - bar) / 2 + 24, w - 20, waitingLabel_->frame().height()});
    if (waitingIndicator_) {
        auto f = waitingIndicator_->frame();
        waitingIndicator_->setFrame({(w - f.width()) / 2, (h - bar) / 2 - f.height(), f.width(), f.height()});
    }
}

void WebAccountController::openUrlPage(std::string const& address) {
    // A newer request replaces one still waiting.
    pendingOpenUrl_.reset();
    if (isViewLoaded())
        gotoUrl(address);
    else
        pendingOpenUrl_ = address;
}

void WebAccountController::gotoUrl(std::string const& address) {
    // Called for its effect, not its result: the outlets used below come with the view.
    view();
    if (waitingBlack_)
        waitingBlack_->setHidden(false);
    if (closeToolbar_)
        closeToolbar_->setHidden(false);
    if (webView_)
        webView_->setHidden(true);
    if (waitingLabel_)
        waitingLabel_->setText(kOpeningText);
    if (waitingIndicator_)
        waitingIndicator_->startAnimating();
    // Cleared before the load, so viewDidAppear does not ask for the same page again. This
    // destroys the stored string, so address must not refer to it.
    pendingOpenUrl_.reset();
    // Kept last, because the answer to this request may already hide the panel.
    surface_->loadRequest(address, kTimeoutSeconds);
}

void WebAccountController::viewDidAppear(bool animated) {
    DJModalViewController::viewDidAppear(animated);
    if (auto* engine = AppCenter::shared().engine())
        engine->unloadSamplerSlots();
    // Tests whether an address is waiting, not whether it has text: an empty one goes through too
    // and ends as "not available".
    if (pendingOpenUrl_)
        gotoUrl(std::string(*pendingOpenUrl_));  // a copy: gotoUrl clears the pending address
}

void WebAccountController::viewWillDisappear(bool animated) {
    DJModalViewController::viewWillDisappear(animated);
    surface_->stopLoading();
}

void WebAccountController::hidePanel() {
    surface_->stopLoading();
    DJModalViewController::hidePanel();
}

void WebAccountController::viewDidDisappear(bool animated) {
    DJModalViewController::viewDidDisappear(animated);
    if (auto* engine = AppCenter::shared().engine())
        engine->loadSamplerCurrentSlot();
}

bool WebAccountController::webViewShouldStartLoadWithRequest(std::string const& address) {
    switch (WebLink::classify(address, storePrefixes_)) {
    case WebLink::Kind::Close:
        hidePanel();
        return false;
    case WebLink::Kind::HideToolbar:
        if (closeToolbar_)
            closeToolbar_->setHidden(true);
        return false;
    case WebLink::Kind::External:
        platform::net::OpenUrl(address);
        return false;
    case WebLink::Kind::Load:
        return true;
    case WebLink::Kind::Refused:
        // Leaves the switch for the refusal below it.
        break;
    }
    showNotAvailable();
    return false;
}

void WebAccountController::webViewDidStartLoad() {
    if (closeToolbar_)
        closeToolbar_->setHidden(false);
}

void WebAccountController::webViewDidFinishLoad() {
    if (waitingIndicator_)
        waitingIndicator_->stopAnimating();
    if (waitingBlack_)
        waitingBlack_->setHidden(true);
    if (webView_) {
        webView_->setText(kOpenedText);
        webView_->setHidden(false);
    }
}

void WebAccountController::webViewDidFailLoadWithError(std::string const&) { showNotAvailable(); }

// Shared by a refused address and a failed launch. The toolbar is brought back so that the user
// can still close the panel.
void WebAccountController::showNotAvailable() {
    if (waitingIndicator_)
        waitingIndicator_->stopAnimating();
    if (waitingLabel_)
        waitingLabel_->setText(kNotAvailableText);
    if (closeToolbar_)
        closeToolbar_->setHidden(false);
}
