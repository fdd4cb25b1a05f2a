/*
 * Publishes one file on a web server for as long as its dialog is open. runPublishPathInView
 * starts the server, which answers through visibleWebAddress, and only then does the dialog
 * appear. A held webExport_ means open and null means closed or not yet run, so late calls from
 * the server or the Done button are dropped. An ending tells the delegate first and then calls
 * close.
 */
#include "sharing/exportpanel/WiFiExportViewController.h"

#include "platform/ui/LayoutLoader.h"
#include "widgets/alerts/UXDeferredAlert.h"

namespace sharing::exportpanel {

namespace {
std::uint16_t gPort = webexport::WebExport::kPort;
}

WiFiExportViewController::WiFiExportViewController() : WiFiDialogViewController("WiFiExportViewController") {}

WiFiExportViewController::~WiFiExportViewController() {
    // The server was given a plain pointer to this dialog, so one still held is stopped before the
    // dialog goes.
    if (webExport_)
        webExport_->stop();
}

void WiFiExportViewController::registerLayoutClasses() {
    WiFiDialogViewController::registerLayoutClasses();
    platform::ui::LayoutRegistry::registerClass<WiFiExportViewController>("WiFiExportViewController");
}

void WiFiExportViewController::setDefaultPort(std::uint16_t port) { gPort = port; }

std::shared_ptr<WiFiExportViewController> WiFiExportViewController::createExportViewController() {
    return makeHoldingItself<WiFiExportViewController>();
}

void WiFiExportViewController::runPublishPathInView(std::string const& path, std::shared_ptr<platform::ui::View> view) {
    setTargetView(std::move(view));
    webExport_ = std::make_shared<webexport::WebExport>();
    // The delegate and port are set before the start, since the address may be reported while the
    // server starts.
    webExport_->setDelegate(this);
    webExport_->setPort(gPort);
    if (!webExport_->startPublishPath(path)) {
        // The server binds only the address it shows: with none, it cannot
        // start, which is the no-address case to the user.
        bool const noAddress = !webexport::FennHttpServer::getWiFiIPAddress();
        UXDeferredAlert::showWithMessage(noAddress ? kNoAddress : kCannotStart);
        if (auto d = delegate_.lock())
            d->onWiFiExportCannotStart(*this);
        close();
    }
}

void WiFiExportViewController::visibleWebAddress(std::optional<std::string> const& address) {
    if (!webExport_)
        return;  // closed: its end has been told
    if (!address) {
        UXDeferredAlert::showWithMessage(kNoAddress);
        if (auto d = delegate_.lock())
            d->onWiFiExportCannotStart(*this);
        close();
        return;
    }
    showDialogWithAddress(*address);
}

void WiFiExportViewController::onDoneHit() {
    if (!webExport_)
        return;
    // Told before close, so the delegate still finds the dialog open and webExport() set.
    if (auto d = delegate_.lock())
        d->onWiFiExportUserClosed(*this);
    close();
}

void WiFiExportViewController::close() {
    if (!webExport_)
        return;
    // Emptying the member first marks the dialog closed, so a call that stop brings back here
    // returns early. The server goes on to finishClose instead of being dropped here, because
    // close can run inside one of the server's own calls.
    auto server = std::move(webExport_);
    server->stop();
    server->setDelegate(nullptr);
    finishClose(std::move(server));
}

}  // namespace sharing::exportpanel
