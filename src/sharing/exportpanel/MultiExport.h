#pragma once
// The export chooser: one file leaves by mail, by the Wi-Fi download server
// or into the shared Documents folder, chosen in an action sheet. The
// chooser holds itself from the sheet until the chosen road has finished,
// then tells its delegate; the caller keeps nothing. Main thread only.
#include "sharing/exportpanel/MultiExportDelegate.h"

#include <memory>
#include <string>

namespace platform::ui {
class ViewController;
}

namespace sharing::exportpanel {

class MultiExport : public std::enable_shared_from_this<MultiExport> {
public:
    virtual ~MultiExport() = default;

    // A new chooser (a MultiExportPrivate); set the delegate, then export.
    static std::shared_ptr<MultiExport> createMultiExport();

    std::weak_ptr<MultiExportDelegate> const& delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<MultiExportDelegate> d) { delegate_ = std::move(d); }

    // Shows the sheet over the controller's view for the file's full path.
    virtual void exportPathInViewController(std::string const&, std::shared_ptr<platform::ui::ViewController> const&) {
    }

private:
    std::weak_ptr<MultiExportDelegate> delegate_;
};

}  // namespace sharing::exportpanel
