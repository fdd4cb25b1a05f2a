/*
 * Lists the audio files of the app's Documents folder in a table and copies the ticked ones into a
 * category. setCategory fills filesList_, the table callbacks draw and tick its rows, and onImport
 * copies each name gathered in filesImport_. A row's play button starts a preview through the main
 * browser controller and a timer ends it. Both ways out, import and back, call previewStop before
 * the screen is hidden. previewIndex_ ties these together: it is the playing row, or -1 when
 * nothing plays.
 */
#include "libraries/samplebrowser/DJSB_SharedFolderViewController.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "foundation/timers/NXTimer.h"
#include "libraries/samplebrowser/DJSB_MainViewController.h"
#include "libraries/samples/DJSamplesCategory.h"
#include "platform/files/Names.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "widgets/alerts/UXDeferredAlert.h"
#include "widgets/buttons/UXSwitches.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

using namespace platform::ui;

namespace {

// Only the text after the last dot counts, compared in lower case and as a whole. "Kick.MP3"
// passes, while "kick.mp3.txt", "kick.aiff" and a name without a dot do not.
bool isAudioName(std::string const& name) {
    auto const dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (char const* known : {"m4a", "mp3", "wav", "aif"})
        if (ext == known)
            return true;
    return false;
}

}  // namespace

void DJSB_SharedFolderViewController::registerLayoutClasses() {
    platform::ui::LayoutRegistry::registerAction<DJSB_SharedFolderViewController>(
        "onImport", &DJSB_SharedFolderViewController::onImport);
}

DJSB_SharedFolderViewController::~DJSB_SharedFolderViewController() {
    if (timer_)
        timer_->dismiss();
}

// Works with error codes, so a folder that cannot be opened gives an empty list, and an error part
// way ends the walk with the names read so far.
std::vector<std::string> DJSB_SharedFolderViewController::listAudioFiles(std::string const& folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // Only files a sample can be copied from; a folder or a pipe named
        // like a sample is not one, nor a name no sample file could take.
        std::error_code statError;
        // A failed status check makes is_regular_file false, so a file that vanishes during the
        // walk is passed over.
        if (!it->is_regular_file(statError) || !platform::files::IsValidLeafName(name) || !isAudioName(name))
            continue;
        names.push_back(std::move(name));
    }
    return names;
}

// One pass both counts the characters and notes the byte where the 20th begins. A name of 20
// characters returns whole although cut was set; one of 21 is cut before its 20th character, which
// leaves 19 and the dots. Cutting at a start byte keeps a multi-byte character from being split.
std::string DJSB_SharedFolderViewController::shownName(std::string_view name) {
    // Start bytes of UTF-8 sequences; continuation bytes are 10xxxxxx.
    std::size_t characters = 0, cut = name.size();
    for (std::size_t i = 0; i < name.size(); ++i)
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) {
            if (characters == kShownCharacters - 1)
                cut = i;
            ++characters;
        }
    if (characters <= kShownCharacters)
        return std::string(name);
    return std::string(name.substr(0, cut)) + "...";
}

// Ticks are dropped because they belong to the former listing. The screen may be given its
// category before its table exists; the table then reads filesList_ when it asks for rows.
void DJSB_SharedFolderViewController::setCategory(std::shared_ptr<DJSamplesCategory> category) {
    filesList_ = listAudioFiles(SomeFileManagerUtils::appDocumentsPath());
    filesImport_.clear();
    category_ = category;
    if (tableView())
        tableView()->reloadData();
}

int DJSB_SharedFolderViewController::tableViewNumberOfRowsInSection(TableView&, int) { return int(filesList_.size()); }

// Cells are reused, so each visible property is set here for each row, the hidden or off state
// included; otherwise a row could show the tick or stop image of the row that had the cell before.
std::shared_ptr<TableViewCell> DJSB_SharedFolderViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                               IndexPath path) {
    auto cell = DJSB_TableViewCell::initOrReuseForTableViewForIndexPath(table, path);
    bool const inList = path.row >= 0 && path.row < int(filesList_.size());
    std::string const name = inList ? filesList_[std::size_t(path.row)] : std::string();
    cell->textLabel()->setText(shownName(name));
    cell->rowPlayButton()->setHidden(false);
    // Restores the stop image when the previewed row scrolls back into view, which
    // setPlayHighlighted cannot do for a row without a cell.
    cell->rowPlayButton()->setHighlighted(path.row == previewIndex_);
    bool const ticked = std::find(filesImport_.begin(), filesImport_.end(), name) != filesImport_.end();
    cell->setAccessoryType(inList && ticked ? TableViewCellAccessory::Checkmark : TableViewCellAccessory::None);
    return cell;
}

// A tap toggles the name in filesImport_. Names are kept rather than row numbers, in the order
// they were ticked, and that is the order onImport copies them in.
void DJSB_SharedFolderViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
    if (path.row < 0 || path.row >= int(filesList_.size()))
        return;
    auto const& name = filesList_[std::size_t(path.row)];
    if (auto found = std::find(filesImport_.begin(), filesImport_.end(), name); found != filesImport_.end())
        filesImport_.erase(found);
    else
        filesImport_.push_back(name);
    // The tick is the row's mark; a reload leaves no row selected.
    table.selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
    table.reloadData();
}

// Changes just the cell the table has for the row now. Without one there is nothing to do, since
// tableViewCellForRowAtIndexPath sets the highlight from previewIndex_ when the row is drawn.
void DJSB_SharedFolderViewController::setPlayHighlighted(int row, bool on) {
    if (!tableView())
        return;
    if (auto cell = std::dynamic_pointer_cast<DJSB_TableViewCell>(tableView()->cellForRowAtIndexPath({0, row})))
        cell->rowPlayButton()->setHighlighted(on);
}

// Pressing the playing row stops it; pressing another row moves the preview there. With row 2
// playing, a press on row 5 first clears row 2 through previewStop, then starts row 5 and records
// it.
void DJSB_SharedFolderViewController::tableViewPlayIndexPath(TableView&, IndexPath path) {
    int const r = path.row;
    if (r == previewIndex_) {
        previewStop();
        return;
    }
    previewStop();
    auto browser = browserMainViewController();
    if (!browser || r < 0 || r >= int(filesList_.size()))
        return;
    // The browser returns how long the preview lasts, and that length sets the timer which calls
    // previewStop.
    float const seconds =
        browser->startPreviewPath(SomeFileManagerUtils::pathInAppDocuments(filesList_[std::size_t(r)]));
    previewIndex_ = r;
    setPlayHighlighted(r, true);
    // The timer holds us only while a preview runs.
    timer_ = NXTimer::createOnTargetSelectorWithInterval(
        std::static_pointer_cast<DJSB_SharedFolderViewController>(shared_from_this()),
        &DJSB_SharedFolderViewController::previewStop, seconds);
    timer_->runOnce();
}

// Reached from the timer, a button press, import and back, so it must do no harm when called
// twice. The timer goes first, so that it cannot fire later and stop a newer preview.
void DJSB_SharedFolderViewController::previewStop() {
    if (timer_) {
        timer_->dismiss();
        timer_.reset();
    }
    // With no preview of this screen running, the browser is not told to stop anything.
    if (previewIndex_ == -1)
        return;
    if (auto browser = browserMainViewController())
        browser->startPreviewPath(std::nullopt);
    // Needs the old index, so it comes before the reset to -1.
    setPlayHighlighted(previewIndex_, false);
    previewIndex_ = -1;
}

// With nothing ticked the screen stays open for another try. Otherwise it closes even when a copy
// failed, and the alert follows. The files are copied, not moved, so the originals stay in the
// shared folder.
void DJSB_SharedFolderViewController::onImport() {
    previewStop();
    if (filesImport_.empty()) {
        UXDeferredAlert::showWithMessage("Select one or more samples to import.");
        return;
    }
    bool failed = false;
    if (auto const c = category())
        for (auto const& name : filesImport_)
            failed = !c->copyAddUserFileDoFileMove(SomeFileManagerUtils::pathInAppDocuments(name), false) || failed;
    else
        failed = true;
    if (auto browser = browserMainViewController())
        browser->hideSharedFolderToSamples();
    // A copy that failed is told, not passed off as imported.
    if (failed)
        UXDeferredAlert::showWithMessage("Errors importing audio file.");
}

void DJSB_SharedFolderViewController::onBack() {
    previewStop();
    if (auto browser = browserMainViewController())
        browser->hideSharedFolderToSamples();
}
