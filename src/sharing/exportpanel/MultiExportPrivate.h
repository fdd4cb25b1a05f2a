#pragma once
#include "platform/ui/AlertView.h"
#include "sharing/exportpanel/MultiExport.h"
#include "sharing/exportpanel/WiFiExportDelegate.h"

#include <memory>
#include <string>

namespace sharing::exportpanel {

class MultiExportPrivate : public MultiExport,
                           public WiFiExportDelegate,
                           public platform::ui::QuestionViewDelegate {
public:
    static constexpr char const* kSheetTitle = "Export";
    static constexpr char const* kShared = "File now available in iTunes File Sharing";
    static constexpr char const* kNotShared = "Errors sharing file. Check your device free space.";

    void exportPathInViewController(std::string const& path,
                                    std::shared_ptr<platform::ui::ViewController> const& inViewController) override;
    // 0 E-Mail, 1 Wi-Fi, 2 File Sharing, any other (3 is Cancel) cancels.
    void actionSheetDidDismissWithButtonIndex(platform::ui::QuestionView& sheet, int index);
    void questionViewClickedButtonAtIndex(platform::ui::QuestionView& sheet, int index) override {
        actionSheetDidDismissWithButtonIndex(sheet, index);
    }
    // The chooser gone unanswered (the application's end): the hold goes,
    // the delegate hears nothing.
    void questionViewDismissedUnanswered(platform::ui::QuestionView&) override;

    void doExportMail();
    void doExportWiFi();
    void doExportFileSharing();
    void doExportCancel();
    // Tells the delegate once, then lets go of the chooser's hold on itself.
    void closeAndRelease();

    void onWiFiExportCannotStart(WiFiExportViewController&) override { closeAndRelease(); }
    void onWiFiExportUserClosed(WiFiExportViewController&) override { closeAndRelease(); }
    void onWiFiExportUserCancelled(WiFiExportViewController&) override { closeAndRelease(); }

    std::string const& pathToExport() const { return pathToExport_; }
    void setPathToExport(std::string path) { pathToExport_ = std::move(path); }

private:
    std::weak_ptr<platform::ui::ViewController> inViewController_;
    std::string pathToExport_;
    std::shared_ptr<MultiExport> self_;  // from the sheet to the road's end
    bool done_ = false;
};

}  // namespace sharing::exportpanel
