#pragma once
// The dialog that runs the upload server while it shows the address to type
// into a browser and a bar for the file under way; each file received goes
// to its delegate. It holds itself from its creation until it closes.
#include "sharing/importpanel/WiFiImportDelegate.h"
#include "sharing/webimport/WebImport.h"
#include "sharing/wifidialog/WiFiDialogViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sharing::importpanel {

class WiFiImportViewController : public wifidialog::WiFiDialogViewController, public webimport::WebImportDelegate {
public:
    static constexpr double kProgressOffSeconds = 0.5;
    static constexpr char const* kErrorTitle = "Error";

    WiFiImportViewController();
    ~WiFiImportViewController() override;

    static std::shared_ptr<WiFiImportViewController> createImportViewController();
    static void registerLayoutClasses();
    // The upload server's port for dialogs made from now on; 0 takes any
    // free port (tests).
    static void setDefaultPort(std::uint16_t port);

    // Starts the server; the dialog shows over view once the address is known.
    void runInView(std::shared_ptr<platform::ui::View> view);
    void close() override;
    void onDoneHit() override;
    void animateProgressOff();

    void visibleWebAddress(std::string const& address) override;
    void transferredSuccessful(std::string const& path) override;
    void transferStarts() override;
    void transferProgress(float percent) override;
    void transferEnds() override;
    void transferError(std::string const& message) override;

    std::weak_ptr<WiFiImportDelegate> const& delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<WiFiImportDelegate> d) { delegate_ = std::move(d); }
    std::vector<std::string> const& pathsList() const { return pathsList_; }
    std::shared_ptr<webimport::WebImport> const& webImport() const { return webImport_; }

private:
    std::weak_ptr<WiFiImportDelegate> delegate_;
    std::vector<std::string> pathsList_;
    std::shared_ptr<webimport::WebImport> webImport_;
};

}  // namespace sharing::importpanel
