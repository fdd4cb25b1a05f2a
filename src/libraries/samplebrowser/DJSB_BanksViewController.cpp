/*
 * Shows one group of sample banks at a time and lets the user pick, add, rename or delete them.
 * The segmented control alone decides the group: segment() reads it, shownGroup() maps it to the
 * database's group and the table callbacks take their rows from there, so a change of segment
 * needs a reload. isRowEditing_ decides what a tap on a row means: putting the bank in the slot,
 * or renaming it. A rename finds its bank again through the table's selected row, so the selection
 * must last until the name editor is done.
 */
#include "libraries/samplebrowser/DJSB_BanksViewController.h"

#include "foundation/text/CNumbers.h"
#include "foundation/timers/SimplifiedDelay.h"
#include "libraries/samplebrowser/DJSB_MainViewController.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SegmentedControl.h"
#include "screens/dialogs/ModalFieldEditor.h"
#include "widgets/alerts/UXDeferredAlert.h"

using namespace platform::ui;

namespace {
constexpr const char* kNameTaken = "Bank name already existing. Please choose another.";
}

// Covers this screen's own outlets and actions; the shared ones are registered by
// DJSB_BrowserScreen. The strings must match the names in the layout file.
void DJSB_BanksViewController::registerLayoutClasses() {
    using Self = DJSB_BanksViewController;
    LayoutRegistry::registerOutlet<Self, BarButtonItem>("editToggle", &Self::setEditToggle);
    LayoutRegistry::registerOutlet<Self, BarButtonItem>("addBankButton", &Self::setAddBankButton);
    LayoutRegistry::registerOutlet<Self, SegmentedControl>("segmentedButtons", &Self::setSegmentedButtons);
    LayoutRegistry::registerOutlet<Self, Label>("moreInfo", &Self::setMoreInfo);
    LayoutRegistry::registerAction<Self>("onSegmentedButton", &Self::onSegmentedButton);
    LayoutRegistry::registerAction<Self>("onEditToggle", &Self::onEditToggle);
    LayoutRegistry::registerAction<Self>("onAddBank", &Self::onAddBank);
    LayoutRegistry::registerAction<Self>("onCloseBrowser", &Self::onCloseBrowser);
}

void DJSB_BanksViewController::unlinkSubobjects() {
    DJSB_BrowserScreen::unlinkSubobjects();
    editToggle_.reset();
    addBankButton_.reset();
    segmentedButtons_.reset();
    moreInfo_.reset();
}

// Anything but index 1 counts as the factory segment, including a control that is not set.
int DJSB_BanksViewController::segment() const {
    return segmentedButtons_ && segmentedButtons_->selectedSegmentIndex() == 1 ? 1 : 0;
}

// Uses database() unchecked: callers test it first or hold a bank from bankAtRow, which gives null
// without a database.
DJSamplesBanksGroup& DJSB_BanksViewController::shownGroup() const {
    return database()->getBanksGroupTypeUser(segment() == 1);
}

std::shared_ptr<DJSamplesBank> DJSB_BanksViewController::bankAtRow(int row) const {
    if (!database())
        return nullptr;
    auto const& banks = shownGroup().banks();
    return row >= 0 && row < int(banks.size()) ? banks[std::size_t(row)] : nullptr;
}

void DJSB_BanksViewController::viewDidLoad() {
    auto browser = browserMainViewController();
    // Slot 0 stands in when there is no browser. Slots count from 0 and the title from 1, so slot
    // 0 reads "Bank Slot 1".
    int const slot = browser ? browser->currentSlot() : 0;
    if (listTitle())
        listTitle()->setText(CXText::FormatC("Bank Slot %d", slot + 1));
    auto bank = database() ? database()->getBankInSlot(slot) : nullptr;
    defaultBank_ = bank;
    // Groups are compared by address: a user bank is one whose group is the very object returned
    // for the user type.
    bool const user = bank && &database()->getBanksGroupForBank(bank) == &database()->getBanksGroupTypeUser(true);
    // The segment is set first, because the reload and the updates after it all depend on it.
    if (segmentedButtons_)
        segmentedButtons_->setSelectedSegmentIndex(user ? 1 : 0);
    if (tableView())
        tableView()->reloadData();
    updateDefaultRawSelected();
    updateButtons();
    updateMoreInfo();
    // Rows are chosen during editing too (to rename them); the table allows it.
}

void DJSB_BanksViewController::reloadList() {
    if (tableView())
        tableView()->reloadData();
}

// Matches by object, not by name. When the slot's bank is gone or sits in the other group, no row
// matches and the selection is cleared.
void DJSB_BanksViewController::updateDefaultRawSelected() {
    if (!tableView() || !database())
        return;
    auto const bank = defaultBank_.lock();
    auto const& banks = shownGroup().banks();
    for (std::size_t i = 0; bank && i < banks.size(); ++i)
        if (banks[i] == bank) {
            tableView()->selectRowAtIndexPath(IndexPath{0, int(i)}, false, TableViewScrollPosition::Middle);
            return;
        }
    tableView()->selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
}

void DJSB_BanksViewController::updateButtons() {
    bool const user = segment() == 1;
    if (addBankButton_)
        addBankButton_->setEnabled(user);
    if (editToggle_)
        editToggle_->setEnabled(user);
}

void DJSB_BanksViewController::updateMoreInfo() {
    if (moreInfo_)
        moreInfo_->setText(segment() == 1 ? "User Sounds Banks" : "Factory Sounds Banks");
}

void DJSB_BanksViewController::doUnselect() {
    if (tableView())
        tableView()->selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
}

// Editing must end before updateButtons runs: onEditToggle enables the add button whichever group
// is shown, and updateButtons then turns it off for the factory banks.
void DJSB_BanksViewController::onSegmentedButton() {
    if (isRowEditing_)
        onEditToggle();
    reloadList();
    updateDefaultRawSelected();
    updateButtons();
    updateMoreInfo();
}

void DJSB_BanksViewController::onEditToggle() {
    isRowEditing_ = !isRowEditing_;
    if (addBankButton_)
        addBankButton_->setEnabled(!isRowEditing_);
    // The back button closes the browser, so it stays off until editing is done.
    if (backButton())
        backButton()->setEnabled(!isRowEditing_);
    if (editToggle_)
        editToggle_->setTitle(isRowEditing_ ? "Done" : "Edit");
    if (tableView()) {
        // The accessories follow the editing state.
        reloadList();
        tableView()->setEditing(isRowEditing_, true);
    }
}

// Adding and renaming share one editor and differ in their callbacks. A cancelled rename clears
// the row that the tap selected; adding starts from no row, so it has no cancel action. The screen
// must be owned by a shared_ptr, or shared_from_this throws.
void DJSB_BanksViewController::presentNameEditor(std::string const& text, bool renaming) {
    auto self = std::static_pointer_cast<DJSB_BanksViewController>(shared_from_this());
    auto done = renaming ? NXTargetAction::createWithTargetWithAction(self, &DJSB_BanksViewController::doEditBank)
                         : NXTargetAction::createWithTargetWithAction(self, &DJSB_BanksViewController::doAddBank);
    auto cancel =
        renaming ? NXTargetAction::createWithTargetWithAction(self, &DJSB_BanksViewController::doUnselect) : nullptr;
    ModalFieldEditor::presentInViewDefaultTextPlaceHolderTitleCancelActionDoneActionWithNibName(
        view(), text, "Bank name", "New bank name", cancel, done, "ModalFieldEditorBlack");
}

void DJSB_BanksViewController::onAddBank() { presentNameEditor("", false); }

bool DJSB_BanksViewController::doAddBank(std::string name) {
    if (name.empty() || !database())
        return false;
    auto& users = database()->getBanksGroupTypeUser(true);
    // The lookup in the database comes first, so addName is not tried for a name found there.
    // Either refusal gives the same alert and keeps the editor open.
    if (!database()->findBankNamed(name) && users.addName(name)) {
        reloadList();
        if (tableView()) {
            int const row = users.indexForName(name);
            // row is a position in the user group, so it fits the table only while that group is
            // shown.
            if (segment() == 1 && row >= 0)
                tableView()->scrollToRowAtIndexPath(IndexPath{0, row}, TableViewScrollPosition::Middle, true);
        }
        return true;
    }
    UXDeferredAlert::showWithMessage(kNameTaken);
    return false;
}

bool DJSB_BanksViewController::doEditBank(std::string name) {
    if (name.empty() || !database() || !tableView())
        return false;
    // The editor hands over only the new name; the row still selected tells which bank it is for.
    auto const selected = tableView()->indexPathForSelectedRow();
    auto bank = selected ? bankAtRow(selected->row) : nullptr;
    if (!bank)
        return true;  // nothing to rename any more: let the editor go
    if (database()->findBankNamed(name)) {
        UXDeferredAlert::showWithMessage(kNameTaken);
        return false;
    }
    // The name is set before onEditToggle so that the reload there can show it. onEditToggle flips
    // the state, and it ends editing here because a rename starts only while editing. The list is
    // reloaded once more after kReloadAfterRename.
    bank->setName(std::move(name));
    doUnselect();
    onEditToggle();
    SimplifiedDelay::performSelectorAfterDelay(std::static_pointer_cast<DJSB_BanksViewController>(shared_from_this()),
                                               &DJSB_BanksViewController::reloadList, kReloadAfterRename);
    return true;
}

void DJSB_BanksViewController::onCloseBrowser() {
    if (auto browser = browserMainViewController())
        browser->closeBrowser();
}

int DJSB_BanksViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return database() ? int(shownGroup().banks().size()) : 0;
}

// Cells are reused, so text, highlight and accessory are set each time, even for a row without a
// bank. The detail button, which leads to the pads, goes only to user banks outside editing.
std::shared_ptr<TableViewCell> DJSB_BanksViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                        IndexPath path) {
    auto cell = DJSB_TableViewCell::initOrReuseForTableViewForIndexPath(table, path);
    auto bank = bankAtRow(path.row);
    cell->textLabel()->setText(bank ? bank->name() : std::string());
    cell->setHighlighted(false);
    cell->setAccessoryType(!isRowEditing_ && segment() == 1 ? TableViewCellAccessory::DetailDisclosureButton
                                                            : TableViewCellAccessory::None);
    return cell;
}

int DJSB_BanksViewController::tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath) {
    return isRowEditing_ ? TableViewCellEditingStyle::Delete : TableViewCellEditingStyle::None;
}

void DJSB_BanksViewController::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath path) {
    auto bank = bankAtRow(path.row);
    auto browser = browserMainViewController();
    if (!bank || !browser)
        return;
    if (!isRowEditing_) {
        database()->setBankInSlot(bank, browser->currentSlot());
        browser->closeBrowser();
    } else if (segment() == 1) {
        presentNameEditor(bank->name(), true);
    } else {
        // No editor follows that could clear the tapped row, so it is cleared here.
        doUnselect();
        UXDeferredAlert::showWithMessage("Factory Banks cannot be renamed.");
    }
}

void DJSB_BanksViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath path) {
    if (isRowEditing_)
        return;
    auto bank = bankAtRow(path.row);
    auto browser = browserMainViewController();
    if (!bank || !browser)
        return;
    // Opening the pads also puts the bank in the slot, as choosing its row does, but without
    // closing the browser here.
    database()->setBankInSlot(bank, browser->currentSlot());
    browser->showPadsInBankInGroup(bank, shownGroup());
}

void DJSB_BanksViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, int style,
                                                                            IndexPath path) {
    if (style != TableViewCellEditingStyle::Delete || !database())
        return;
    auto& banks = shownGroup().banks();
    if (path.row < 0 || path.row >= int(banks.size()))
        return;
    // banks refers to the group's own list, not a copy. The bank leaves it before the table drops
    // the row, so that the row count read from the same list already matches.
    banks.erase(banks.begin() + path.row);
    table.deleteRowsAtIndexPaths({path}, TableViewRowAnimation::Fade);
}
