#pragma once
// The dialog that publishes one file on the download server while it shows
// the address to type into a browser. It holds itself from its creation
// until it closes (Done, or no address to show).
#include "sharing/exportpanel/WiFiExportDelegate.h"
#include "sharing/webexport/WebExport.h"
#include "sharing/wifidialog/WiFiDialogViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sharing::exportpanel {

class WiFiExportViewController : public wifidialog::WiFiDialogViewController, public webexport::WebExportDelegate {
public:
    static constexpr char const* kCannotStart = "Cannot start Wi-Fi export.";
    static constexpr char const* kNoAddress = "Error starting Wi-Fi export.";

    WiFiExportViewController();
    ~WiFiExportViewController() override;

    // A new dialog from its layout, holding itself until close.
    static std::shared_ptr<WiFiExportViewController> createExportViewController();
    static void registerLayoutClasses();
    // The download server's port for dialogs made from now on; 0 takes any
    // free port (tests).
    static void setDefaultPort(std::uint16_t port);

    void runPublishPathInView(std::string const& path, std::shared_ptr<platform::ui::View> view);
    void visibleWebAddress(std::optional<std::string> const& address) override;
    void onDoneHit() override;
    void close() override;

    std::weak_ptr<WiFiExportDelegate> const& delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<WiFiExportDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<webexport::WebExport> const& webExport() const { return webExport_; }

private:
    std::shared_ptr<webexport::WebExport> webExport_;
    std::weak_ptr<WiFiExportDelegate> delegate_;
};

}  // namespace sharing::exportpanel
