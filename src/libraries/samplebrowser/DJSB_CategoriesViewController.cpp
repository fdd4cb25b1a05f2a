/*
 * Lists the factory or the user sample categories for one pad and leads on to the samples of the
 * one chosen. setDefaultCategoryForPad prepares the screen: it sets the title, the segment, the
 * rows and the selection. From then on the segmented control decides the group, and the table
 * callbacks read their rows from it. A tap opens the category's samples, or starts a rename while
 * isRowEditing_ is set; the rename finds its category again through the selected row.
 */
#include "libraries/samplebrowser/DJSB_CategoriesViewController.h"

#include "foundation/text/CNumbers.h"
#include "foundation/timers/SimplifiedDelay.h"
#include "libraries/samplebrowser/DJSB_MainViewController.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/SegmentedControl.h"
#include "screens/dialogs/ModalFieldEditor.h"
#include "widgets/alerts/UXDeferredAlert.h"

using namespace platform::ui;

namespace {
constexpr const char* kNameTaken = "Category name already existing. Please choose another.";
}

void DJSB_CategoriesViewController::registerLayoutClasses() {
    using Self = DJSB_CategoriesViewController;
    LayoutRegistry::registerOutlet<Self, BarButtonItem>("editToggle", &Self::setEditToggle);
    LayoutRegistry::registerOutlet<Self, BarButtonItem>("addCategoryButton", &Self::setAddCategoryButton);
    LayoutRegistry::registerOutlet<Self, SegmentedControl>("segmentedButtons", &Self::setSegmentedButtons);
    LayoutRegistry::registerOutlet<Self, Label>("moreInfo", &Self::setMoreInfo);
    LayoutRegistry::registerAction<Self>("onSegmentedButton", &Self::onSegmentedButton);
    LayoutRegistry::registerAction<Self>("onEditToggle", &Self::onEditToggle);
    LayoutRegistry::registerAction<Self>("onAddCategory", &Self::onAddCategory);
}

void DJSB_CategoriesViewController::unlinkSubobjects() {
    DJSB_BrowserScreen::unlinkSubobjects();
    editToggle_.reset();
    addCategoryButton_.reset();
    segmentedButtons_.reset();
    moreInfo_.reset();
}

// A missing control or any index but 1 counts as the factory segment.
int DJSB_CategoriesViewController::segment() const {
    return segmentedButtons_ && segmentedButtons_->selectedSegmentIndex() == 1 ? 1 : 0;
}

// Needs a database: callers check for one themselves or through categoryAtRow, which gives null
// without it.
DJSamplesCategoriesGroup& DJSB_CategoriesViewController::shownGroup() const {
    return database()->getCategoriesGroupTypeUser(segment() == 1);
}

std::shared_ptr<DJSamplesCategory> DJSB_CategoriesViewController::categoryAtRow(int row) const {
    if (!database())
        return nullptr;
    auto const& categories = shownGroup().categories();
    return row >= 0 && row < int(categories.size()) ? categories[std::size_t(row)] : nullptr;
}

// Pads count from 0, so pad 3 is titled "Pad 4". The segment must be set before the reload and the
// row selected after it, because both depend on the group it picks. A null category leads to the
// factory segment with no row selected.
void DJSB_CategoriesViewController::setDefaultCategoryForPad(std::shared_ptr<DJSamplesCategory> category, int pad) {
    defaultPad_ = pad;
    defaultCategory_ = category;
    if (listTitle())
        listTitle()->setText(CXText::FormatC("Pad %d", pad + 1));
    bool user = false;
    // Membership is tested by object, so a factory category that shares its name with a user one
    // is not taken for it.
    if (database() && category)
        for (auto const& c : database()->getCategoriesGroupTypeUser(true).categories())
            user = user || c == category;
    if (segmentedButtons_)
        segmentedButtons_->setSelectedSegmentIndex(user ? 1 : 0);
    reloadList();
    selectDefaultRow();
    updateButtonsAndMoreInfo();
}

// Clears the selection when the pad's category no longer exists or is not in the shown group, as
// after a switch of segment.
void DJSB_CategoriesViewController::selectDefaultRow() {
    if (!tableView() || !database())
        return;
    auto const category = defaultCategory_.lock();
    auto const& categories = shownGroup().categories();
    for (std::size_t i = 0; category && i < categories.size(); ++i)
        if (categories[i] == category) {
            tableView()->selectRowAtIndexPath(IndexPath{0, int(i)}, false, TableViewScrollPosition::Middle);
            return;
        }
    doUnselect();
}

// Adding needs the user group and no editing. The edit button needs only the user group, since it
// must stay on as "Done" to leave editing.
void DJSB_CategoriesViewController::updateButtonsAndMoreInfo() {
    bool const user = segment() == 1;
    if (addCategoryButton_)
        addCategoryButton_->setEnabled(user && !isRowEditing_);
    if (editToggle_)
        editToggle_->setEnabled(user);
    if (moreInfo_)
        moreInfo_->setText(user ? "User Sounds Category" : "Factory Sounds Category");
}

void DJSB_CategoriesViewController::reloadList() {
    if (tableView())
        tableView()->reloadData();
}

void DJSB_CategoriesViewController::doUnselect() {
    if (tableView())
        tableView()->selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
}

// Editing ends first, so that the other group's rows are not shown in editing mode and its "Done"
// title does not stay behind.
void DJSB_CategoriesViewController::onSegmentedButton() {
    if (isRowEditing_)
        onEditToggle();
    reloadList();
    selectDefaultRow();
    updateButtonsAndMoreInfo();
}

// The rows need no reload here: their accessory is the same in both states, so only the table's
// editing mode changes.
void DJSB_CategoriesViewController::onEditToggle() {
    isRowEditing_ = !isRowEditing_;
    if (addCategoryButton_)
        addCategoryButton_->setEnabled(!isRowEditing_ && segment() == 1);
    if (backButton())
        backButton()->setEnabled(!isRowEditing_);
    if (editToggle_)
        editToggle_->setTitle(isRowEditing_ ? "Done" : "Edit");
    if (tableView())
        tableView()->setEditing(isRowEditing_, true);
}

// A rename passes a cancel action, which clears the tapped row, and names the editor's layout.
// Adding has no row to clear and uses the call without a layout name. The done actions answer
// whether the editor closes.
void DJSB_CategoriesViewController::presentNameEditor(std::string const& text, bool renaming) {
    auto self = std::static_pointer_cast<DJSB_CategoriesViewController>(shared_from_this());
    if (renaming)
        ModalFieldEditor::presentInViewDefaultTextPlaceHolderTitleCancelActionDoneActionWithNibName(
            view(), text, "Category name", "New Category name",
            NXTargetAction::createWithTargetWithAction(self, &DJSB_CategoriesViewController::doUnselect),
            NXTargetAction::createWithTargetWithAction(self, &DJSB_CategoriesViewController::doEditCategory),
            "ModalFieldEditorBlack");
    else
        ModalFieldEditor::presentInViewDefaultTextPlaceHolderTitleCancelActionDoneAction(
            view(), text, "Category name", "New category name", nullptr,
            NXTargetAction::createWithTargetWithAction(self, &DJSB_CategoriesViewController::doAddCategory));
}

void DJSB_CategoriesViewController::onAddCategory() { presentNameEditor("", false); }

bool DJSB_CategoriesViewController::doAddCategory(std::string name) {
    // False keeps the editor open; an empty name does so without an alert.
    if (name.empty() || !database())
        return false;
    // Only the user group is searched: a factory category's name may be taken.
    auto& users = database()->getCategoriesGroupTypeUser(true);
    if (!users.addName(name)) {
        UXDeferredAlert::showWithMessage(kNameTaken);
        return false;
    }
    // The reload comes before the scroll so that the table has the new row to scroll to. The row
    // is a position in the user group, so there is no scroll while the factory group is shown.
    reloadList();
    if (int const row = users.indexForName(name); tableView() && segment() == 1 && row >= 0)
        tableView()->scrollToRowAtIndexPath(IndexPath{0, row}, TableViewScrollPosition::Middle, true);
    return true;
}

bool DJSB_CategoriesViewController::doEditCategory(std::string name) {
    if (name.empty() || !database() || !tableView())
        return false;
    // The row still selected since the tap is the only record of which category is being renamed.
    auto const selected = tableView()->indexPathForSelectedRow();
    auto category = selected ? categoryAtRow(selected->row) : nullptr;
    if (!category)
        return true;  // nothing to rename any more: let the editor go
    // Searches the shown group alone, which is the user group when a tap has started the rename.
    if (shownGroup().findNamed(name)) {
        UXDeferredAlert::showWithMessage(kNameTaken);
        return false;
    }
    // onEditToggle flips the state, which ends editing here because a rename starts only while
    // editing. It does not reload the rows, so the delayed reloadList is what brings the new name
    // into the list.
    category->setName(std::move(name));
    doUnselect();
    onEditToggle();
    SimplifiedDelay::performSelectorAfterDelay(
        std::static_pointer_cast<DJSB_CategoriesViewController>(shared_from_this()),
        &DJSB_CategoriesViewController::reloadList, kReloadAfterRename);
    return true;
}

void DJSB_CategoriesViewController::onBack() {
    if (auto browser = browserMainViewController())
        browser->hideCategoriesToPads();
}

int DJSB_CategoriesViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return database() ? int(shownGroup().categories().size()) : 0;
}

// A reused cell may still carry another row's content, so each property is set again, with empty
// text when the row has no category.
std::shared_ptr<TableViewCell> DJSB_CategoriesViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                             IndexPath path) {
    auto cell = DJSB_TableViewCell::initOrReuseForTableViewForIndexPath(table, path);
    auto category = categoryAtRow(path.row);
    cell->textLabel()->setText(category ? category->name() : std::string());
    cell->setHighlighted(false);
    cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
    return cell;
}

int DJSB_CategoriesViewController::tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath) {
    return isRowEditing_ ? TableViewCellEditingStyle::Delete : TableViewCellEditingStyle::None;
}

void DJSB_CategoriesViewController::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath path) {
    auto category = categoryAtRow(path.row);
    auto browser = browserMainViewController();
    if (!category || !browser)
        return;
    if (!isRowEditing_) {
        // defaultEntry_ does not keep its entry alive; if that is gone, null is passed and the
        // category is opened all the same.
        browser->showSamplesInCategoryInGroupAndEntry(category, shownGroup(), defaultEntry_.lock());
    } else if (segment() == 1) {
        presentNameEditor(category->name(), true);
    } else {
        // No editor opens for a factory category, so nothing else would clear the tapped row.
        doUnselect();
        UXDeferredAlert::showWithMessage("Cannot rename factory categories.");
    }
}

void DJSB_CategoriesViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, int style,
                                                                                 IndexPath path) {
    if (style != TableViewCellEditingStyle::Delete || !database())
        return;
    // A reference to the group's own list, so the erase changes the group itself. It comes before
    // the table drops the row, because tableViewNumberOfRowsInSection counts the same list.
    auto& categories = shownGroup().categories();
    if (path.row < 0 || path.row >= int(categories.size()))
        return;
    // The samples' files stay: only the list loses the category.
    categories.erase(categories.begin() + path.row);
    table.deleteRowsAtIndexPaths({path}, TableViewRowAnimation::Fade);
}
