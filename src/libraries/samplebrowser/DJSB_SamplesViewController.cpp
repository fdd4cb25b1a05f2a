/*
 * Lists one category's samples and turns taps on its rows into browser, database and file work.
 * setGroupAndCategoryAndEntry points the screen at a category and fills list_; the onCell methods
 * then receive a row index, which sampleAt resolves against that category. isRowEditing_ decides
 * whether a chosen row goes to the pad or opens the rename editor. previewingElement_ and
 * endPreviewTimer_ describe the one running preview, which choosing a row, switching mode,
 * importing and going back all stop first through previewEnded.
 */
#include "libraries/samplebrowser/DJSB_SamplesViewController.h"

#include "foundation/timers/NXTimer.h"
#include "libraries/samplebrowser/DJSB_ListItemViewController.h"
#include "foundation/timers/SimplifiedDelay.h"
#include "libraries/samplebrowser/DJSB_MainViewController.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "model/center/AppCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/TableView.h"
#include "screens/dialogs/ModalFieldEditor.h"
#include "sharing/exportpanel/MultiExport.h"
#include "sharing/importpanel/WiFiImportViewController.h"
#include "sharing/server/ReachabilityAlerts.h"
#include "widgets/alerts/UXDeferredAlert.h"
#include "widgets/buttons/UXSwitches.h"

#include <filesystem>

using namespace platform::ui;

namespace {

// Cuts at the last dot only: "kick.v2.wav" gives "kick.v2", and a name without a dot comes back
// unchanged.
std::string withoutExtension(std::string const& name) {
    auto const dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

DJSB_SamplesViewController::~DJSB_SamplesViewController() {
    if (endPreviewTimer_)
        endPreviewTimer_->dismiss();
}

// The strings are the names the layout uses to reach these setters and actions. The row class
// registers its own here too, since the list creates rows by class name.
void DJSB_SamplesViewController::registerLayoutClasses() {
    using Self = DJSB_SamplesViewController;
    LayoutRegistry::registerOutlet<Self, Label>("listComment", &Self::setListComment);
    LayoutRegistry::registerOutlet<Self, BarButtonItem>("addSampleButton", &Self::setAddSampleButton);
    LayoutRegistry::registerOutlet<Self, BarButtonItem>("editToggle", &Self::setEditToggle);
    LayoutRegistry::registerAction<Self>("onEditToggle", &Self::onEditToggle);
    LayoutRegistry::registerAction<Self>("onImportSample", &Self::onImportSample);
    DJSB_ListItemViewController::registerLayoutClasses();
}

// Once the outlets are dropped, the null checks in the other methods turn their button and label
// updates into no-ops.
void DJSB_SamplesViewController::unlinkSubobjects() {
    DJSB_BrowserScreen::unlinkSubobjects();
    listComment_.reset();
    addSampleButton_.reset();
    editToggle_.reset();
}

// The helper builds rows of kRowClass and is given this screen as their common object. Until this
// has run list_ is null, which is why the other methods test it.
void DJSB_SamplesViewController::viewDidLoad() {
    list_ = UXCustomTableListHelper::helper();
    list_->setCommonViewControllerName(kRowClass);
    list_->setCommonID(shared_from_this());
    list_->setDelegate(selfAs<UXCustomTableListHelperDelegate>());
    list_->setTableView(tableView());
}

bool DJSB_SamplesViewController::isUserGroup() const { return categoriesGroup_ && categoriesGroup_->userGroup(); }

// Gives null for a negative index, one past the end, or a category that has gone, so callers can
// pass a row number unchecked.
std::shared_ptr<DJSamplesEntry> DJSB_SamplesViewController::sampleAt(int index) const {
    auto const c = category();
    if (!c || index < 0 || index >= int(c->samples().size()))
        return nullptr;
    return c->samples()[std::size_t(index)];
}

void DJSB_SamplesViewController::setGroupAndCategoryAndEntry(DJSamplesCategoriesGroup* group,
                                                             std::shared_ptr<DJSamplesCategory> category,
                                                             std::shared_ptr<DJSamplesEntry> entry) {
    // Stopped before the category changes, because the playing index belongs to the old list.
    previewEnded();
    categoriesGroup_ = group;
    category_ = category;
    checkmarkEntry_ = entry;
    bool const user = isUserGroup();
    if (addSampleButton_)
        addSampleButton_->setEnabled(user);
    if (editToggle_)
        editToggle_->setEnabled(user);
    if (!list_)
        return;
    list_->setCount(category ? int(category->samples().size()) : 0);
    int row = -1;
    // Matched by pointer, not by title. With no entry, or one from another category, row stays -1
    // and nothing is selected.
    for (std::size_t i = 0; entry && category && i < category->samples().size(); ++i)
        if (category->samples()[i] == entry)
            row = int(i);
    list_->setSelectedNoAction(row);
    list_->showSelection();
    if (listComment_)
        listComment_->setText(user ? "Press + to import audio samples to the Sounds Category"
                                   : "Select to assign a new sample");
}

std::string DJSB_SamplesViewController::onCellGetTitle(int index) const {
    auto const s = sampleAt(index);
    if (!s)
        return {};
    // User samples show their real file name; factory ones show the title with a fixed ending, so
    // "Kick" reads "Kick.m4a".
    return s->userGroup() ? s->fileName() : s->title() + ".m4a";
}

// Takes the count from the category again, 0 if it has gone, and drops the selection, as a row
// number may now mean another sample.
void DJSB_SamplesViewController::reloadList() {
    if (!list_)
        return;
    auto const c = category();
    list_->setCount(c ? int(c->samples().size()) : 0);
    list_->setSelectedNoAction(-1);
}

void DJSB_SamplesViewController::doUnselect() {
    if (list_)
        list_->setSelectedNoAction(-1);
}

// Outside edit mode the sample goes to the browser for the current pad. In edit mode a user sample
// opens the rename editor, and a factory one is unselected with a message.
void DJSB_SamplesViewController::onCellSelected(int index) {
    previewEnded();
    auto const sample = sampleAt(index);
    if (!sample)
        return;
    if (!isRowEditing_) {
        if (auto browser = browserMainViewController())
            browser->assignSampleToCurrentPad(sample);
    } else if (isUserGroup()) {
        // The row stays selected while the editor is open, because doEditSample finds its sample
        // through list_->selected(). Cancel clears the selection.
        auto self = selfAs<DJSB_SamplesViewController>();
        ModalFieldEditor::presentInViewDefaultTextPlaceHolderTitleCancelActionDoneActionWithNibName(
            view(), sample->title(), "Sample name", "New Sample name",
            NXTargetAction::createWithTargetWithAction(self, &DJSB_SamplesViewController::doUnselect),
            NXTargetAction::createWithTargetWithAction(self, &DJSB_SamplesViewController::doEditSample),
            "ModalFieldEditorBlack");
    } else {
        doUnselect();
        UXDeferredAlert::showWithMessage("Cannot rename factory sample.");
    }
}

// False keeps the editor open for another try: on an empty name, a name already taken or a failed
// rename. True closes it.
bool DJSB_SamplesViewController::doEditSample(std::string name) {
    if (name.empty() || !database() || !list_)
        return false;
    auto const sample = sampleAt(list_->selected());
    if (!sample)
        return true;  // nothing to rename any more: let the editor go
    // A clash is judged on file names, with or without the extension: typing "Snare" is refused
    // when the entry found is stored as "Snare.wav".
    if (auto const found = database()->findEntryInAllCategoriesNamed(name);
        found && (found->fileName() == name || withoutExtension(found->fileName()) == withoutExtension(name))) {
        UXDeferredAlert::showWithMessage("Sample name already existing. Please choose another.");
        return false;
    }
    // Copied before the rename, since the user pads are searched by the old file name afterwards.
    std::string const oldFileName = sample->fileName();
    if (!sample->renameToBaseName(name)) {
        UXDeferredAlert::showWithMessage("Errors renaming audio file.");
        return false;
    }
    // Pads holding the sample follow it to its new file, so they keep playing.
    if (database()->renameSampleInUserPads(oldFileName, *sample))
        if (auto browser = browserMainViewController())
            browser->updateBankPads();
    doUnselect();
    // The editor is opened from edit mode, so this toggle leaves it. The rows read the new name in
    // the later reload.
    onEditToggle();
    SimplifiedDelay::performSelectorAfterDelay(std::static_pointer_cast<DJSB_SamplesViewController>(shared_from_this()),
                                               &DJSB_SamplesViewController::reloadList, kReloadAfterRename);
    return true;
}

// A row without a controller at the moment, or without a play button, is skipped; the preview
// itself doesn't depend on it.
void DJSB_SamplesViewController::setPlayValue(int index, float value) {
    if (!list_ || index < 0)
        return;
    if (auto row = std::dynamic_pointer_cast<DJSB_ListItemViewController>(list_->getViewControllerForIndex(index)))
        if (row->playButton())
            row->playButton()->setValue(value);
}

void DJSB_SamplesViewController::onCellPlay(int index) {
    // Tapping the playing row stops it; tapping another row moves the preview there.
    if (index == previewingElement_)
        previewEnded();
    else
        doChangePreview(index);
}

// The old preview ends first, which resets its row's button before previewingElement_ is
// overwritten. If the sample or the browser is missing, nothing new starts.
void DJSB_SamplesViewController::doChangePreview(int index) {
    previewEnded();
    auto const sample = sampleAt(index);
    auto browser = browserMainViewController();
    if (!sample || !browser)
        return;
    previewingElement_ = index;
    setPlayValue(index, 1);
    // The browser answers with a time in seconds, and the one-shot timer uses it to call
    // previewEnded.
    float const seconds = browser->startPreviewPath(sample->fullPath());
    // The timer holds us only while a preview runs.
    endPreviewTimer_ = NXTimer::createOnTargetSelectorWithInterval(selfAs<DJSB_SamplesViewController>(),
                                                                   &DJSB_SamplesViewController::previewEnded, seconds);
    endPreviewTimer_->runOnce();
}

// Both the timer's target and the manual stop. The timer is let go even when no row is playing,
// which also ends its hold on this screen; a second call then returns at the index check.
void DJSB_SamplesViewController::previewEnded() {
    if (endPreviewTimer_) {
        endPreviewTimer_->dismiss();
        endPreviewTimer_.reset();
    }
    if (previewingElement_ < 0)
        return;
    setPlayValue(previewingElement_, 0);
    previewingElement_ = -1;
    if (auto browser = browserMainViewController())
        browser->startPreviewPath(std::nullopt);
}

void DJSB_SamplesViewController::onCellExport(int index) {
    auto const sample = sampleAt(index);
    if (!sample)
        return;
    auto chooser = sharing::exportpanel::MultiExport::createMultiExport();
    // The screen is the chooser's delegate, so onMultiExportDone can clear the row when the export
    // is over.
    chooser->setDelegate(selfAs<sharing::exportpanel::MultiExportDelegate>());
    chooser->exportPathInViewController(sample->fullPath(),
                                        std::static_pointer_cast<ViewController>(shared_from_this()));
}

void DJSB_SamplesViewController::onMultiExportDone(sharing::exportpanel::MultiExport&) {
    if (list_)
        list_->setSelected(-1);
}

// The order matters: a preview of this row stops before its file is removed, and the user pads
// give up the sample while its entry can still be matched. The list shrinks last, after the
// category. The local shared pointer keeps the entry alive throughout.
void DJSB_SamplesViewController::onCellDelete(int index) {
    auto const sample = sampleAt(index);
    auto const c = category();
    if (!sample || !c || !database())
        return;
    if (previewingElement_ == index)
        previewEnded();
    if (database()->removeSampleInUserPadsAsEntry(*sample))
        if (auto browser = browserMainViewController())
            browser->updateBankPads();
    c->removeSampleAndFileAtIndex(index);
    if (list_)
        list_->updateCountByDeletingIndex(index);
}

void DJSB_SamplesViewController::relayoutRowsAnimated() {
    if (!list_)
        return;
    // Weak, so the animation block doesn't keep the list alive. The reload runs inside the block
    // so that the rows' new layout is animated.
    std::weak_ptr<UXCustomTableListHelper> weak = list_;
    Animation::animate(DJSB_ListItemViewController::kSlideSeconds, [weak] {
        if (auto l = weak.lock())
            l->reloadVisibleItems();
    });
}

void DJSB_SamplesViewController::onEditToggle() {
    previewEnded();
    // Unselected first: the row redraws its selection in the old mode, then
    // every row slides into the new one.
    if (list_)
        list_->setSelected(-1);
    isRowEditing_ = !isRowEditing_;
    // Adding and going back are disabled while rows are being edited; the toggle, now titled
    // "Done", leads out.
    if (addSampleButton_)
        addSampleButton_->setEnabled(!isRowEditing_);
    if (backButton())
        backButton()->setEnabled(!isRowEditing_);
    if (editToggle_)
        editToggle_->setTitle(isRowEditing_ ? "Done" : "Edit");
    relayoutRowsAnimated();
}

void DJSB_SamplesViewController::onImportSample() {
    previewEnded();
    // Labels and selectors pair up by position. Cancel has an empty selector, so it runs no method
    // here.
    UXDeferredAlert::showWithTitleMessageTargetButtonCancelButton1Button2ActionCancelAction1Action2(
        std::nullopt, "Import Audio Sample", selfAs<DJSB_SamplesViewController>(), std::string("Cancel"),
        std::string("File Sharing"), std::string("Wi-Fi"), NXSelector(),
        NXSelector(&DJSB_SamplesViewController::doImportShared), NXSelector(&DJSB_SamplesViewController::doImportWiFi));
}

void DJSB_SamplesViewController::doImportShared() {
    if (auto browser = browserMainViewController())
        browser->showSharedFolderInCategory(category());
}

void DJSB_SamplesViewController::doImportWiFi() {
    auto const& alerts = AppCenter::services().alerts;
    // The check itself alerts the user when Wi-Fi is missing, so this just returns.
    if (!alerts || !ReachabilityAlerts::isConnetedToWiFiNetworkAlertIfNot(*alerts))
        return;
    auto dialog = sharing::importpanel::WiFiImportViewController::createImportViewController();
    dialog->setDelegate(selfAs<sharing::importpanel::WiFiImportDelegate>());
    dialog->runInView(view());
}

void DJSB_SamplesViewController::onWiFiImportFileImported(sharing::importpanel::WiFiImportViewController& dialog) {
    auto const c = category();
    if (dialog.pathsList().empty() || !c || !list_)
        return;
    // Takes the newest path in the dialog's list. The count is refreshed before the result is
    // tested, so the list matches the category on failure too.
    auto const added = c->copyAddUserFileDoFileMove(dialog.pathsList().back(), true);
    list_->setCount(int(c->samples().size()));
    if (!added) {
        UXDeferredAlert::showWithMessage("Errors importing audio file.");
        return;
    }
    // The new sample is taken to be the last one: with 5 samples, row 4 is selected.
    list_->setSelectedNoAction(int(c->samples().size()) - 1);
}

void DJSB_SamplesViewController::onBack() {
    // Without this the sound would play on after the screen is left, and the timer would go on
    // holding the screen.
    previewEnded();
    if (auto browser = browserMainViewController())
        browser->hideSamplesToCategories();
}
