#pragma once

namespace sharing::importpanel {

class WiFiImportViewController;

class WiFiImportDelegate {
public:
    virtual ~WiFiImportDelegate() = default;
    // A file arrived: the last element of the dialog's pathsList.
    virtual void onWiFiImportFileImported(WiFiImportViewController&) {}
    virtual void onWiFiImportUserClosed(WiFiImportViewController&) {}
    // The upload server did not start, or found no address, before the
    // dialog could show.
    virtual void onWiFiImportCannotStart(WiFiImportViewController&) {}
    // Declared for owners; the dialog does not send it.
    virtual void onWiFiImportUserCancelled(WiFiImportViewController&) {}
};

}  // namespace sharing::importpanel
