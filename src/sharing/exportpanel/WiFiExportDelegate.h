#pragma once
// What the Wi-Fi export dialog tells its owner: each dialog tells one end.

namespace sharing::exportpanel {

class WiFiExportViewController;

class WiFiExportDelegate {
public:
    virtual ~WiFiExportDelegate() = default;
    // The server did not start, or it has no address to show.
    virtual void onWiFiExportCannotStart(WiFiExportViewController&) {}
    virtual void onWiFiExportUserClosed(WiFiExportViewController&) {}
    // Declared for owners; the dialog does not send it.
    virtual void onWiFiExportUserCancelled(WiFiExportViewController&) {}
};

}  // namespace sharing::exportpanel
