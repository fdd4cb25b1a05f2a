/*
 * Runs one file export from the choice in the sheet to the call that tells the delegate.
 * exportPathInViewController stores the path and takes the hold, then the button index picks a
 * road. Mail, file sharing and cancel finish inside their own call, while Wi-Fi finishes when its
 * dialog reports back. These endings meet in closeAndRelease, where done_ lets only the first one
 * through.
 */
#include "sharing/exportpanel/MultiExportPrivate.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "platform/files/Names.h"
#include "platform/files/Rename.h"
#include "platform/files/SafeRemove.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ViewController.h"
#include "sharing/exportpanel/WiFiExportViewController.h"
#include "sharing/mail/MailComposer.h"
#include "widgets/alerts/UXDeferredAlert.h"

#include <filesystem>

namespace sharing::exportpanel {

std::shared_ptr<MultiExport> MultiExport::createMultiExport() { return std::make_shared<MultiExportPrivate>(); }

void MultiExportPrivate::exportPathInViewController(
    std::string const& path, std::shared_ptr<platform::ui::ViewController> const& inViewController) {
    // The sheet gets only a weak pointer, so without this hold a caller that keeps nothing would
    // lose the chooser before a button is hit.
    self_ = shared_from_this();
    inViewController_ = inViewController;
    setPathToExport(path);
    auto me = std::static_pointer_cast<MultiExportPrivate>(shared_from_this());
    auto sheet = std::make_shared<platform::ui::ActionSheet>(
        kSheetTitle, std::weak_ptr<platform::ui::QuestionViewDelegate>(me), "Cancel",
        std::vector<std::string>{"E-Mail", "Wi-Fi", "File Sharing"});
    if (inViewController)
        sheet->showInView(*inViewController->view());
    else
        sheet->show();
}

void MultiExportPrivate::actionSheetDidDismissWithButtonIndex(platform::ui::QuestionView&, int index) {
    switch (index) {
    case 0:
        doExportMail();
        break;
    case 1:
        doExportWiFi();
        break;
    case 2:
        doExportFileSharing();
        break;
    default:
        doExportCancel();
        break;
    }
}

void MultiExportPrivate::questionViewDismissedUnanswered(platform::ui::QuestionView&) {
    // Marked done without telling the delegate, so a later closeAndRelease stays silent. The local
    // takes the hold and keeps the chooser alive to the end of this method.
    done_ = true;
    auto keep = std::move(self_);
}

void MultiExportPrivate::doExportMail() {
    // The chooser does not wait for the mail: the composer shows its own alert on failure, and the
    // delegate hears the same end either way.
    MailComposer::generateMailWithAudioFileShared(nullptr, pathToExport_);
    closeAndRelease();
}

void MultiExportPrivate::doExportWiFi() {
    auto dialog = WiFiExportViewController::createExportViewController();
    // Set before the run, because a failed start is reported from inside that call. The report may
    // free this chooser, so no member is used afterwards.
    dialog->setDelegate(std::static_pointer_cast<MultiExportPrivate>(shared_from_this()));
    auto vc = inViewController_.lock();
    dialog->runPublishPathInView(pathToExport_, vc ? vc->view() : nullptr);
}

void MultiExportPrivate::doExportFileSharing() {
    namespace fs = std::filesystem;
    auto const documents = fs::path(SomeFileManagerUtils::appDocumentsPath());
    auto const leaf = SomeFileManagerUtils::pathFileName(pathToExport_);
    // Written beside the older copy and renamed over it once whole, so a
    // failed copy leaves the older one as it was and no partial file.
    std::error_code error;
    // The tests run in order and stop at the first failure: the name is checked before it is
    // joined to the folder, and the folder exists before the copy.
    bool const copied = platform::files::IsValidLeafName(leaf) && platform::files::CreateFolder(documents) &&
                        platform::files::CopyReplacing(pathToExport_, documents / leaf, error);
    UXDeferredAlert::showWithMessage(copied ? kShared : kNotShared);
    closeAndRelease();
}

void MultiExportPrivate::doExportCancel() { closeAndRelease(); }

void MultiExportPrivate::closeAndRelease() {
    if (done_)
        return;
    done_ = true;
    auto self = std::move(self_);  // kept until the delegate has heard
    if (auto d = delegate().lock())
        d->onMultiExportDone(*this);
}

}  // namespace sharing::exportpanel
