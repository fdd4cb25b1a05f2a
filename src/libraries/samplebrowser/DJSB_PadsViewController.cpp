/*
 * Shows a bank's pads as table rows and carries a chosen sample to the pad that was opened. A tap
 * stores the row in openedPad_ and asks the browser for the categories; the sample handed back
 * waits in pendingEntry_ until a one-shot timer fires, then is copied into the bank at openedPad_.
 * The copy reloads the table and starts a repeating timer that flips the row's selection a few
 * times. The bank is held weakly, so it is locked at each use, and a bank that has gone leaves an
 * empty list.
 */
#include "libraries/samplebrowser/DJSB_PadsViewController.h"

#include "foundation/text/CNumbers.h"
#include "foundation/timers/NXTimer.h"
#include "libraries/samplebrowser/DJSB_MainViewController.h"
#include "libraries/samples/DJSamplesBank.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"

using namespace platform::ui;

DJSB_PadsViewController::~DJSB_PadsViewController() {
    if (pendingTimer_)
        pendingTimer_->invalidate();
    stopBlink();
}

// No row means the selection is cleared. Before the table outlet exists the call does nothing.
void DJSB_PadsViewController::selectRow(std::optional<int> row) {
    if (!tableView())
        return;
    if (row)
        tableView()->selectRowAtIndexPath(IndexPath{0, *row}, false, TableViewScrollPosition::None);
    else
        tableView()->selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
}

void DJSB_PadsViewController::reloadList() {
    view();  // the outlets come with the view
    if (tableView())
        tableView()->reloadData();
    selectRow(openedPad_);
}

void DJSB_PadsViewController::setBank(std::shared_ptr<DJSamplesBank> const& bank) {
    // Only a different bank forgets the opened pad. In pad browse mode the browser's current pad
    // then replaces it, so a sample can be assigned without a tap here.
    if (bank_.lock() != bank)
        openedPad_.reset();
    bank_ = bank;
    auto browser = browserMainViewController();
    if (browser && browser->padBrowseMode()) {
        view();
        if (backButton())
            backButton()->setTitle("Close");
        openedPad_ = browser->currentPad();
    }
    reloadList();
}

void DJSB_PadsViewController::onBack() {
    auto browser = browserMainViewController();
    if (!browser)
        return;
    if (browser->padBrowseMode())
        browser->closeBrowser();
    else
        browser->hidePadsToBanks();
}

void DJSB_PadsViewController::assignSampleToCurrentPad(std::shared_ptr<DJSamplesEntry> entry) {
    if (pendingTimer_)
        performPendingAssign();  // one write at a time, in the order chosen
    pendingEntry_ = std::move(entry);
    // Weak, so a waiting write doesn't keep the screen alive. With sample A chosen at 0 s and B at
    // 0.2 s, A is written at 0.2 s and B at 0.7 s.
    std::weak_ptr<DJSB_PadsViewController> weak = std::static_pointer_cast<DJSB_PadsViewController>(shared_from_this());
    pendingTimer_ = platform::runloop::RunLoop::main().scheduleTimer(
        kAssignDelay, false,
        [weak] {
            if (auto self = weak.lock())
                self->performPendingAssign();
        },
        platform::runloop::Mode::Default);
}

// Reached from the timer or called early. Timer and entry are cleared before the write, so a
// second call finds nothing to do.
void DJSB_PadsViewController::performPendingAssign() {
    if (pendingTimer_)
        pendingTimer_->invalidate();
    pendingTimer_.reset();
    auto entry = std::move(pendingEntry_);
    pendingEntry_.reset();
    if (entry)
        delayedAssignToCurrentPath(entry);
}

void DJSB_PadsViewController::delayedAssignToCurrentPath(std::shared_ptr<DJSamplesEntry> const& entry) {
    auto bank = bank_.lock();
    // No pad opened: nothing is written (there is no pad -1).
    if (!bank || !entry || !openedPad_ || *openedPad_ < 0 || *openedPad_ >= DJSamplesBank::kPads)
        return;
    // The pad is read when the write happens, not when the sample was chosen.
    int const pad = *openedPad_;
    bank->copyEntryAtIndex(*entry, pad);
    if (tableView())
        tableView()->reloadData();
    // The row starts unselected, so the first tick is a visible change. Any blink still running is
    // stopped before its timer is replaced.
    selectRow(std::nullopt);
    stopBlink();
    blinkPhase_ = 0;
    blinkSelect_ = IndexPath{0, pad};
    auto self = std::static_pointer_cast<DJSB_PadsViewController>(shared_from_this());
    blinkTimer_ =
        NXTimer::createOnTargetSelectorWithInterval(self, &DJSB_PadsViewController::blinkTick, kBlinkInterval);
    blinkTimer_->runInRunLoopCommonModes();
}

void DJSB_PadsViewController::blinkTick() {
    // Odd phases select the row and even ones clear it: on, off, on, off, on. The fifth tick stops
    // the timer, so the row ends up selected.
    ++blinkPhase_;
    if (blinkSelect_)
        selectRow(blinkPhase_ % 2 == 1 ? std::optional<int>(blinkSelect_->row) : std::nullopt);
    if (blinkPhase_ >= kBlinkPhases)
        stopBlink();
}

void DJSB_PadsViewController::stopBlink() {
    // The timer holds this screen until it is let go.
    if (auto timer = std::move(blinkTimer_))
        timer->dismiss();
    blinkTimer_.reset();
}

int DJSB_PadsViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return bank_.lock() ? DJSamplesBank::kPads : 0;
}

std::shared_ptr<TableViewCell> DJSB_PadsViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                       IndexPath path) {
    auto cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
    auto bank = bank_.lock();
    auto const& entry =
        bank && path.row >= 0 && path.row < DJSamplesBank::kPads ? bank->entries()[std::size_t(path.row)] : nullptr;
    auto const& label = cell->textLabel();
    // An entry with an empty title counts as an empty pad too. Rows count from 0 and labels from
    // 1, so row 0 reads "Pad 1 Empty".
    if (!entry || entry->title().empty()) {
        label->setText(CXText::FormatC("Pad %d Empty", path.row + 1));
        label->setTextColor(kEmptyText);
    } else {
        label->setText(CXText::FormatC("Pad %d ", path.row + 1) + entry->title());
        label->setTextColor(kFilledText);
    }
    // A dequeued cell may still carry the highlight of its earlier row.
    cell->setHighlighted(false);
    cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
    return cell;
}

int DJSB_PadsViewController::tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath) {
    return TableViewCellEditingStyle::None;
}

void DJSB_PadsViewController::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath path) {
    openedPad_ = path.row;
    auto browser = browserMainViewController();
    if (auto bank = bank_.lock(); browser && bank)
        browser->showCategoriesForBankPadIndex(bank, path.row);
}
