/*
 * Receives files over an upload server and passes each one to the delegate while the dialog shows
 * the address and a progress bar. runInView starts the server, and its callbacks drive the rest:
 * the address opens the dialog, transfer calls move the bar, and a finished file joins pathsList_.
 * A null webImport_ marks the dialog as closed or not yet run, and the address, file and error
 * callbacks then do nothing.
 */
#include "sharing/importpanel/WiFiImportViewController.h"

#include "platform/ui/LayoutLoader.h"
#include "widgets/alerts/UXDeferredAlert.h"

namespace sharing::importpanel {

namespace {
std::uint16_t gPort = webimport::WebImport::kPort;
}

WiFiImportViewController::WiFiImportViewController() : WiFiDialogViewController("WiFiImportViewController") {}

WiFiImportViewController::~WiFiImportViewController() {
    // The server holds a plain pointer to this dialog as its delegate, so it must not go on
    // running after the dialog is gone.
    if (webImport_)
        webImport_->stop();
}

void WiFiImportViewController::registerLayoutClasses() {
    WiFiDialogViewController::registerLayoutClasses();
    platform::ui::LayoutRegistry::registerClass<WiFiImportViewController>("WiFiImportViewController");
}

void WiFiImportViewController::setDefaultPort(std::uint16_t port) { gPort = port; }

std::shared_ptr<WiFiImportViewController> WiFiImportViewController::createImportViewController() {
    return makeHoldingItself<WiFiImportViewController>();
}

void WiFiImportViewController::runInView(std::shared_ptr<platform::ui::View> view) {
    setTargetView(std::move(view));
    webImport_ = std::make_shared<webimport::WebImport>();
    // The page resources, the delegate and the port are all handed over before start, so the
    // server has them by its first request or callback.
    for (char const* name : {"indexBottom.html", "indexHead.html", "header.gif", "loader.gif", "favicon.ico"})
        webImport_->publicRootSyncResourceName(name);
    webImport_->setDelegate(this);
    webImport_->setPort(gPort);
    webImport_->start();  // a failure comes as transferError
}

void WiFiImportViewController::close() {
    if (!webImport_)
        return;
    // The member is emptied before stop, so callbacks that arrive during the shutdown find the
    // dialog closed. finishClose takes the server over, since a failed start can lead here from
    // inside the server's own call.
    auto server = std::move(webImport_);
    server->stop();
    server->setDelegate(nullptr);
    finishClose(std::move(server));
}

void WiFiImportViewController::onDoneHit() {
    if (!webImport_)
        return;
    if (auto d = delegate_.lock())
        d->onWiFiImportUserClosed(*this);
    close();
}

void WiFiImportViewController::visibleWebAddress(std::string const& address) {
    if (webImport_)
        showDialogWithAddress(address);
}

void WiFiImportViewController::transferStarts() {
    // The previous transfer left the bar full and faded out, so both values are reset for the next
    // file.
    if (auto const& bar = progressView()) {
        bar->setAlpha(1);
        bar->setProgress(0);
    }
}

void WiFiImportViewController::transferProgress(float percent) {
    // The server counts to 100 and the bar to 1: 45 percent sets 0.45.
    if (auto const& bar = progressView())
        bar->setProgress(percent / 100);
}

void WiFiImportViewController::transferEnds() {
    // Only the alpha fades over the half second; the bar is set to full so that it does not vanish
    // part way.
    animateWithDuration(kProgressOffSeconds, &WiFiImportViewController::animateProgressOff);
    if (auto const& bar = progressView())
        bar->setProgress(1);
}

void WiFiImportViewController::animateProgressOff() {
    if (auto const& bar = progressView())
        bar->setAlpha(0);
}

void WiFiImportViewController::transferredSuccessful(std::string const& path) {
    if (!webImport_)
        return;
    // Added before the delegate is called, because the delegate reads the new file as the last
    // element. A path that arrives twice is listed twice.
    pathsList_.push_back(path);
    if (auto d = delegate_.lock())
        d->onWiFiImportFileImported(*this);
}

void WiFiImportViewController::transferError(std::string const& message) {
    if (!webImport_)
        return;
    UXDeferredAlert::showWithTitleMessage(kErrorTitle, message);
    // A target view still set means the dialog is waiting to be shown, so the error ends it. A
    // null one means it is on screen, and the error costs only the current file.
    if (!targetView())
        return;  // shown: the dialog stays for the next file
    // Never shown: the server did not start or has no address.
    if (auto d = delegate_.lock())
        d->onWiFiImportCannotStart(*this);
    close();
}

}  // namespace sharing::importpanel
