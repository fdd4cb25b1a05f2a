/*
 * Drives a modal panel around three things: a recordings database, a list whose rows call back by
 * index, and a delegate that records and plays. Recording state is read afresh from the delegate,
 * while the preview row, edit mode and closed flag are kept here. A new recording goes from
 * onRecord through the name editor to doNewRecording, which starts it and schedules the panel's
 * close. An export goes straight to the chooser or first through a conversion dialog whose
 * callbacks find the file again by the database's current name. Database and delegate have to be
 * set before the view loads for the list and status to be filled.
 */
#include "libraries/recorderbrowser/DJRB_MainViewController.h"

#include "foundation/timers/NXTargetAction.h"
#include "foundation/timers/NXTimer.h"
#include "libraries/converter/AudioFormatConverterController.h"
#include "libraries/recorderbrowser/DJRB_ListItemViewController.h"
#include "libraries/recordings/DJRecordingsDatabase.h"
#include "platform/files/SafeRemove.h"
#include "screens/dialogs/ModalFieldEditor.h"
#include "sharing/exportpanel/MultiExport.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "widgets/alerts/UXDeferredAlert.h"
#include "widgets/buttons/UXButtonsLayout.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/lists/UXCustomTableListHelper.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
using platform::ui::Animation;
using platform::ui::Control;
using platform::ui::LayoutRegistry;

DJRB_MainViewController::DJRB_MainViewController(std::string nibName) : DJModalViewController(std::move(nibName)) {}

DJRB_MainViewController::~DJRB_MainViewController() {
    stopTimers();
    if (delayedClose_)
        delayedClose_->invalidate();
    // A conversion dialog still showing must not call back into a gone browser.
    if (auto dialog = converter_.lock())
        dialog->setDelegate(nullptr);
}

// The static initialiser runs once per process, so repeated calls cost nothing and
// newViewController can call this each time.
void DJRB_MainViewController::registerClasses() {
    static bool const once = [] {
        using T = DJRB_MainViewController;
        registerUXButtonLayoutClasses();
        UXCustomTableListHelper::registerLayoutClasses();
        AudioFormatConverterController::registerLayoutClasses();
        DJRB_ListItemViewController::registerLayoutClasses();
        DJModalViewController::registerClass<T>(kClassName);
        LayoutRegistry::registerClass<T>(kClassName);
        LayoutRegistry::registerOutlet("list", &T::setList);
        LayoutRegistry::registerOutlet("recordButton", &T::setRecordButton);
        LayoutRegistry::registerOutlet("recordingHider", &T::setRecordingHider);
        LayoutRegistry::registerOutlet("editToggle", &T::setEditToggle);
        LayoutRegistry::registerOutlet("backButton", &T::setBackButton);
        // onRecord and onToggleEdit are overloaded, so the cast picks the version taking a
        // Control.
        LayoutRegistry::registerAction("onRecord", static_cast<void (T::*)(Control&)>(&T::onRecord));
        LayoutRegistry::registerAction("onToggleEdit", static_cast<void (T::*)(Control&)>(&T::onToggleEdit));
        LayoutRegistry::registerAction("onClose", static_cast<void (T::*)(Control&)>(&T::onClose));
        return true;
    }();
    (void)once;
}

std::shared_ptr<DJRB_MainViewController> DJRB_MainViewController::newViewController() {
    registerClasses();
    auto panel = std::dynamic_pointer_cast<DJRB_MainViewController>(DJModalViewController::createByClassName(kClassName));
    // The panel holds a reference to itself, a deliberate cycle: it lives on without an outside
    // owner until closeBrowser or closeAtExit breaks it.
    if (panel)
        panel->createdSelf_ = panel;
    return panel;
}

std::shared_ptr<ModalPanel> DJRB_MainViewController::newPanel() {
    return std::static_pointer_cast<DJModalViewController>(newViewController());
}

// Works only while a shared_ptr owns the object, so it must not be called from the constructor or
// destructor.
std::shared_ptr<DJRB_MainViewController> DJRB_MainViewController::self() {
    return std::static_pointer_cast<DJRB_MainViewController>(shared_from_this());
}

// ---- opening and status ------------------------------------------------------

void DJRB_MainViewController::viewDidLoad() {
    DJModalViewController::viewDidLoad();
    // Both timers are made before updateRecordingStatus, which starts the first one at once if a
    // recording is already running.
    timer_ = NXTimer::createOnTargetSelectorWithInterval(self(), &DJRB_MainViewController::timedUpdate,
                                                         kRecordingTimeInterval);
    endPreviewTimer_ = NXTimer::createOnTargetSelector(self(), &DJRB_MainViewController::previewEnded);
    updateRecordingStatus();
    updateButtonsStatus();
    if (list_) {
        list_->setCommonViewControllerName(DJRB_ListItemViewController::kClassName);
        list_->setCommonID(self());
        list_->setCount(database_ ? int(database_->list().size()) : 0);
        // The current recording is selected again without firing the row action; -1, for no
        // database or no current name, selects nothing.
        int const row = database_ && database_->currentName() ? database_->indexByName(*database_->currentName()) : -1;
        list_->setSelectedNoAction(row);
        list_->showSelection();
    }
    // The hider covers exactly the table's area but lies below the record button, so the button
    // stays on top to stop the recording.
    if (recordingHider_ && recordButton_ && list_ && list_->tableView()) {
        view()->insertSubviewBelow(recordingHider_, *recordButton_);
        recordingHider_->setFrame(list_->tableView()->frame());
    }
}

// Asks the delegate instead of trusting the stored flag, and a null delegate counts as not
// recording. Call it after each start or stop so that hider, button and timer agree.
void DJRB_MainViewController::updateRecordingStatus() {
    isRecording_ = delegate_ && delegate_->onDJRBMainViewIsRecording(*this);
    if (recordingHider_)
        recordingHider_->setHidden(!isRecording_);
    if (recordButton_)
        recordButton_->setValue(isRecording_ ? 1 : 0);
    if (isRecording_) {
        // Fills the time label now; otherwise it would stay stale until the first tick, a third of
        // a second later.
        timedUpdate();
        if (timer_)
            timer_->run();
    } else if (timer_) {
        timer_->stop();
    }
}

// Keeps recording and row editing apart: Edit is disabled while recording, and the record button
// is hidden while editing. Back is disabled during editing, so the user leaves edit mode first.
void DJRB_MainViewController::updateButtonsStatus() {
    isRecording_ = delegate_ && delegate_->onDJRBMainViewIsRecording(*this);
    if (backButton_)
        backButton_->setEnabled(!isRowEditing_);
    if (editToggle_) {
        editToggle_->setEnabled(!isRecording_);
        editToggle_->setTitle(isRowEditing_ ? "Done" : "Edit", platform::ui::ControlState::Normal);
    }
    if (recordButton_)
        recordButton_->setHidden(isRowEditing_);
}

// Does nothing until a label has been handed over through setCellRecordingTimeLabel.
void DJRB_MainViewController::timedUpdate() {
    if (cellRecordingTimeLabel_ && delegate_)
        cellRecordingTimeLabel_->setText(
            DJRecordingsDatabase::stringWithDuration(delegate_->onDJRBMainViewRecordedSeconds(*this)));
}

// Accepts the list's -1 for no selection and ignores it.
void DJRB_MainViewController::relayoutRow(int row) {
    if (list_ && row >= 0)
        list_->reloadCellForIndex(row);
}

// ---- recording ---------------------------------------------------------------

void DJRB_MainViewController::onRecord() {
    doChangePreview(-1);
    bool const recording = delegate_ && delegate_->onDJRBMainViewIsRecording(*this);
    if (!recording) {
        // The button shows as on while the name is being typed; doCancelNewRecording turns it off
        // again if the user backs out.
        if (recordButton_)
            recordButton_->setValue(1);
        openNameEditor(database_ ? database_->newRecordingName() : std::string(), false);
        return;
    }
    // The delegate cannot be null here, since recording is true only with one. The length is read
    // after the stop, so the delegate must still report it then.
    delegate_->onDJRBMainViewStopRecording(*this);
    float const seconds = delegate_->onDJRBMainViewRecordedSeconds(*this);
    // Replaces the zero duration that doNewRecording stored under this name with the real one.
    if (database_ && database_->currentName())
        database_->addOrReplaceItemNameWithDuration(*database_->currentName(), seconds);
    updateRecordingStatus();
    updateButtonsStatus();
    if (list_)
        relayoutRow(list_->selected());
    isRecording_ = delegate_->onDJRBMainViewIsRecording(*this);
    if (list_)
        list_->reloadVisibleItems();
}

std::optional<std::string> DJRB_MainViewController::nameFromText(std::string const& text) const {
    std::string name = text;
    if (name.find_first_of("/\\\"'") != std::string::npos) {
        UXDeferredAlert::showWithMessage(kNotAllowedMessage);
        return std::nullopt;
    }
    // Cuts from the last dot on, so "set.v2.wav" becomes "set.v2" and "mix.wav" becomes "mix". A
    // text such as ".wav" is left empty and refused without an alert.
    if (auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    if (name.empty())
        return std::nullopt;
    // The name becomes the file names as it stands.
    if (!DJRecordingsDatabase::isValidRecordingName(name)) {
        UXDeferredAlert::showWithMessage(kNotAllowedMessage);
        return std::nullopt;
    }
    return name;
}

// Returning false leaves the editor open for another try, with the record button still on.
bool DJRB_MainViewController::doNewRecording(std::string const& text) {
    if (!database_ || !delegate_)
        return false;
    auto name = nameFromText(text);
    if (!name)
        return false;
    // Compared after the extension is cut, so "mix.wav" clashes with an existing "mix".
    if (database_->indexByName(*name) >= 0) {
        UXDeferredAlert::showWithMessage(kExistingMessage);
        return false;
    }
    auto path = database_->pathForRecordingWithName(*name);
    // The recorder starts before the database is touched, so a failed start leaves no entry
    // behind.
    if (!path || !delegate_->onDJRBMainViewStartRecordingAtPath(*this, *path)) {
        UXDeferredAlert::showWithMessage(kCreateErrorMessage);
        return false;
    }
    database_->addOrReplaceItemNameWithDuration(*name, 0);
    database_->setCurrentName(*name);
    if (list_) {
        // The count grows before the selection moves, as the new row's index may lie beyond the
        // old count. The index is looked up by name, not taken to be the last.
        list_->setCount(int(database_->list().size()));
        list_->setSelectedNoAction(database_->indexByName(*name));
        list_->showSelectionAnimated();
    }
    updateRecordingStatus();
    updateButtonsStatus();
    if (list_)
        relayoutRow(list_->selected());
    // Drops a close still pending from an earlier start, so at most one is scheduled.
    if (delayedClose_)
        delayedClose_->invalidate();
    // The timer holds the panel weakly, so a pending close does not keep it alive.
    std::weak_ptr<DJRB_MainViewController> weak = self();
    delayedClose_ = platform::runloop::RunLoop::current().scheduleTimer(
        kCloseAfterStart, false,
        [weak] {
            if (auto panel = weak.lock())
                panel->closeBrowser();
        },
        platform::runloop::Mode::Default);
    return true;
}

void DJRB_MainViewController::openNameEditor(std::string const& text, bool rename) {
    ModalFieldEditor::registerLayoutClasses();
    using T = DJRB_MainViewController;
    // A rename gets no cancel action because nothing was changed beforehand; a new recording has
    // the record button to reset.
    auto cancel = rename ? nullptr : NXTargetAction::createWithTargetWithAction(self(), &T::doCancelNewRecording);
    auto done = NXTargetAction::createWithTargetWithAction(self(), rename ? &T::doRenameRecording : &T::doNewRecording);
    nameEditor_ = ModalFieldEditor::presentInViewDefaultTextPlaceHolderTitleCancelActionDoneActionWithNibName(
        view(), text, kNamePlaceholder, kNameEditorTitle, cancel, done, kNameEditorLayout);
}

void DJRB_MainViewController::doCancelNewRecording() {
    if (recordButton_)
        recordButton_->setValue(0);
}

// Renames the list's selected row, not an index carried over from onCellSelected, so the selection
// must stay put while the editor is open.
bool DJRB_MainViewController::doRenameRecording(std::string const& text) {
    if (!database_ || !list_)
        return false;
    auto name = nameFromText(text);
    if (!name)
        return false;
    // A name already in the list, the row's own unchanged name included, is refused without an
    // alert.
    if (database_->indexByName(*name) >= 0)
        return false;
    // A failed move keeps the old name and closes the editor all the same.
    database_->renameFileAtIndexWithName(list_->selected(), *name);
    list_->setCount(int(database_->list().size()));
    return true;
}

// ---- rows --------------------------------------------------------------------

void DJRB_MainViewController::onCellSelected(int row) {
    if (!isRowEditing_ || !database_ || row < 0 || std::size_t(row) >= database_->list().size())
        return;
    openNameEditor(database_->list()[std::size_t(row)]->name(), true);
}

// With row 3 playing, a tap on 3 passes -1 and stops it, while a tap on 5 stops 3 and starts 5.
void DJRB_MainViewController::onCellPlay(int row) { doChangePreview(row == previewingElement_ ? -1 : row); }

// Single entry point for starting, switching and stopping previews, with -1 meaning none. The old
// preview is fully stopped before the new row is looked at, so even a bad index ends what was
// playing.
void DJRB_MainViewController::doChangePreview(int row) {
    if (previewingElement_ != -1) {
        // The list may have no view controller for the row, in which case the cast gives null and
        // the button is skipped.
        if (list_)
            if (auto c = std::dynamic_pointer_cast<DJRB_ListItemViewController>(
                    list_->getViewControllerForIndex(previewingElement_));
                c && c->playButton())
                c->playButton()->setValue(0);
        if (delegate_)
            delegate_->onDJRBMainViewStartPreview(std::nullopt);
        if (endPreviewTimer_)
            endPreviewTimer_->stop();
    }
    previewingElement_ = row;
    if (row == -1)
        return;
    if (!database_ || row < 0 || std::size_t(row) >= database_->list().size()) {
        previewingElement_ = -1;
        return;
    }
    if (list_)
        if (auto c = std::dynamic_pointer_cast<DJRB_ListItemViewController>(list_->getViewControllerForIndex(row));
            c && c->playButton())
            c->playButton()->setValue(1);
    // Prefers the item's own file and falls back to the recording's path. With the error code, a
    // failed check counts as a missing file instead of throwing.
    std::optional<std::string> path = database_->pathForItemIndex(row);
    std::error_code ec;
    if (!path || !fs::exists(*path, ec))
        path = database_->pathForRecordingItemIndex(row);
    float duration = delegate_ && path ? delegate_->onDJRBMainViewStartPreview(*path) : 0.0f;
    // A file that would not play ends its preview at once.
    if (!(duration > 0))
        duration = 0;
    if (endPreviewTimer_) {
        // A duration of 12.5 calls previewEnded after 12.5 seconds. With 0, the timer still runs,
        // and that is what resets the row's button and previewingElement_.
        endPreviewTimer_->setInterval(duration);
        endPreviewTimer_->runOnce();
    }
}

void DJRB_MainViewController::previewEnded() { doChangePreview(-1); }

void DJRB_MainViewController::onCellExport(int row) {
    if (!database_ || row < 0 || std::size_t(row) >= database_->list().size())
        return;
    std::string const name = database_->list()[std::size_t(row)]->name();
    // The converter callbacks and exportCurrentRecording get no row; they find the file through
    // this current name, so it must be set first.
    database_->setCurrentName(name);
    auto m4a = database_->pathWithName(name);
    std::error_code ec;
    // An existing converted file is exported as it is, without a second conversion.
    if (m4a && fs::exists(*m4a, ec)) {
        exportCurrentRecording();
        return;
    }
    auto wav = database_->pathForRecordingWithName(name);
    if (!m4a || !wav)
        return;
    auto dialog = AudioFormatConverterController::createAudioFormatConverterController();
    dialog->setSourcePath(*wav);
    dialog->setDestinationPath(*m4a);
    // The dialog receives a plain pointer, which is why the weak reference is kept: the destructor
    // uses it to clear the delegate.
    dialog->setDelegate(this);
    converter_ = dialog;
    dialog->runInView(*view());
}

void DJRB_MainViewController::removeCurrentFile(std::optional<std::string> const& path) const {
    if (!path || !database_)
        return;
    // The database folder is passed as the only root for the removal.
    fs::path const roots[] = {fs::path(database_->folder())};
    platform::files::RemoveInside(*path, roots);
}

void DJRB_MainViewController::onAudioFormatConverterDone(AudioFormatConverterController&) {
    if (!database_ || !database_->currentName())
        return;
    // The recording's source file goes once its converted copy exists; from then on onCellExport
    // takes the direct way.
    removeCurrentFile(database_->pathForRecordingWithName(*database_->currentName()));
    exportCurrentRecording();
}

void DJRB_MainViewController::onAudioFormatConverterCancelled(AudioFormatConverterController&) {
    if (!database_ || !database_->currentName())
        return;
    // Removes what the cancelled conversion may have written. Left in place, the next onCellExport
    // would find it and export it as finished.
    removeCurrentFile(database_->pathWithName(*database_->currentName()));
}

void DJRB_MainViewController::exportCurrentRecording() {
    if (!database_ || !database_->currentName())
        return;
    auto m4a = database_->pathWithName(*database_->currentName());
    if (!m4a)
        return;
    auto chooser = sharing::exportpanel::MultiExport::createMultiExport();
    chooser->setDelegate(std::static_pointer_cast<sharing::exportpanel::MultiExportDelegate>(self()));
    chooser->exportPathInViewController(*m4a, self());
}

void DJRB_MainViewController::onMultiExportDone(sharing::exportpanel::MultiExport&) {
    if (list_)
        list_->setSelected(-1);
}

void DJRB_MainViewController::onCellDelete(int row) {
    if (!database_ || row < 0 || std::size_t(row) >= database_->list().size())
        return;
    // The entry leaves the database first, then the list drops the same index, so both must number
    // the rows alike.
    database_->deleteIndex(row);
    if (list_)
        list_->updateCountByDeletingIndex(row);
}

// ---- edit mode and closing ---------------------------------------------------

void DJRB_MainViewController::onToggleEdit() {
    doChangePreview(-1);
    if (list_)
        list_->setSelected(-1);
    // Flipped before the reload, so the rows are laid out for the new mode, inside the animation.
    isRowEditing_ = !isRowEditing_;
    updateButtonsStatus();
    auto l = list_;
    Animation::animate(kSlideDuration, [l] {
        if (l)
            l->reloadVisibleItems();
    });
}

// Clears each pointer after dismissing its timer, so a second call, as from the destructor after a
// close, does nothing.
void DJRB_MainViewController::stopTimers() {
    for (auto* t : {&timer_, &endPreviewTimer_})
        if (*t) {
            (*t)->dismiss();
            t->reset();
        }
}

void DJRB_MainViewController::closeAtExit() {
    // Taking the self reference into a local breaks the cycle yet keeps the object alive until the
    // base class has finished.
    auto keep = std::move(createdSelf_);
    closed_ = true;
    if (delayedClose_) {
        delayedClose_->invalidate();
        delayedClose_.reset();
    }
    stopTimers();
    DJModalViewController::closeAtExit();
}

void DJRB_MainViewController::closeBrowser() {
    // Closed by hand within the second after a start: the delayed close must
    // neither hide the panel again nor let go of a reference twice.
    if (closed_)
        return;
    closed_ = true;
    // Hiding the panel and resetting createdSelf_ may release the other references; this one keeps
    // the members valid to the end of the method.
    auto keep = self();
    if (delayedClose_) {
        delayedClose_->invalidate();
        delayedClose_.reset();
    }
    // Needs the delegate to stop playback, so it comes before the delegate is told of the close.
    doChangePreview(-1);
    if (delegate_)
        delegate_->onDJRBMainViewDidClose(*this);
    hidePanel();
    stopTimers();
    createdSelf_.reset();
}
