/*
 * Serves a table as its data source and delegate, pairing each cell with a row controller. The
 * table asks for a cell, which is either taken from its pool and bound to the new row or built
 * with a fresh controller. Selection and refresh go the other way: the list finds a row's
 * controller through the table's cell and calls it. The list keeps no controllers itself, so a row
 * for which the table gives no cell is skipped and catches up when its cell is handed out.
 */
#include "widgets/lists/UXCustomTableListHelper.h"

#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <cstdio>

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {

// A serial number, not the list's address: an address can come back for a
// later list while the old list's cells still wait in a table's pool.
std::string nextReuseIdentifier() {
    static std::uint32_t serial = 0;
    char text[24];
    // The first list gets ReuseID00000001: 15 characters and the terminator, well within the
    // buffer.
    std::snprintf(text, sizeof text, "ReuseID%08X", ++serial);
    return text;
}

}  // namespace

UXCustomTableListHelper::UXCustomTableListHelper() : reuseCellIdentifier_(nextReuseIdentifier()) {}

UXCustomTableListHelper::~UXCustomTableListHelper() = default;

std::shared_ptr<UXCustomTableListHelper> UXCustomTableListHelper::helper() {
    return std::make_shared<UXCustomTableListHelper>();
}

void UXCustomTableListHelper::registerLayoutClasses() {
    using platform::ui::LayoutRegistry;
    if (LayoutRegistry::hasClass("UXCustomTableListHelper"))
        return;
    LayoutRegistry::registerClass<UXCustomTableListHelper>("UXCustomTableListHelper");
    // Checked apart from the list's own name, because the table class may have been registered
    // elsewhere already.
    if (!LayoutRegistry::hasClass("TableView"))
        LayoutRegistry::registerClass<TableView>("TableView");
    LayoutRegistry::registerOutlet("tableView", &UXCustomTableListHelper::setTableView);
}

void UXCustomTableListHelper::setTableView(std::shared_ptr<TableView> table) {
    tableView_ = table;
    if (!table)
        return;
    // shared_from_this needs the list to be held by a shared_ptr already, as helper() makes it; a
    // list on the stack can't be given a table.
    auto self = std::static_pointer_cast<UXCustomTableListHelper>(shared_from_this());
    table->setTableDelegate(self);
    table->setDataSource(self);
}

void UXCustomTableListHelper::setCount(int count) {
    // The new count is stored before the reload, because the table reads it back through
    // tableViewNumberOfRowsInSection.
    count_ = count;
    invalidateCellViewControllers();
    if (auto t = tableView())
        t->reloadData();
}

bool UXCustomTableListHelper::setSelectedIfRow(int index) {
    // With a count of 5, the values -1 to 4 are accepted.
    if (index < -1 || index >= count_)
        return false;
    int old = selected_;
    // Has to be set before the controllers are told, since their isSelected compares against it.
    selected_ = index;
    if (auto t = tableView())
        t->selectRowAtIndexPath(index == -1 ? std::nullopt : std::optional<IndexPath>(IndexPath{0, index}), false,
                                platform::ui::TableViewScrollPosition::None);
    // Both the row that lost the selection and the one that gained it are told. Choosing the
    // selected row again tells its controller twice.
    if (old != -1)
        if (auto c = getViewControllerForIndex(old))
            c->cellDidChangeSelect();
    if (index != -1)
        if (auto c = getViewControllerForIndex(index))
            c->cellDidChangeSelect();
    return true;
}

void UXCustomTableListHelper::setSelectedNoAction(int index) { setSelectedIfRow(index); }

void UXCustomTableListHelper::setSelected(int index) {
    if (!setSelectedIfRow(index))
        return;
    // The delegate hears last, when the list, the table and the rows already show the new
    // selection. It is also told when the same row is chosen again.
    if (auto d = delegate())
        d->onHelperSelectionChanged();
}

void UXCustomTableListHelper::showSelection() {
    if (auto t = tableView(); t && selected_ != -1)
        t->scrollToRowAtIndexPath({0, selected_}, platform::ui::TableViewScrollPosition::Middle, false);
}

void UXCustomTableListHelper::showSelectionAnimated() {
    if (auto t = tableView(); t && selected_ != -1)
        t->scrollToRowAtIndexPath({0, selected_}, platform::ui::TableViewScrollPosition::Middle, true);
}

std::shared_ptr<UXCustomTableElementViewController> UXCustomTableListHelper::getViewControllerForIndex(
    int index) const {
    auto t = tableView();
    if (!t)
        return nullptr;
    auto cell = std::dynamic_pointer_cast<UXCustomTableCell>(t->cellForRowAtIndexPath({0, index}));
    // Null as well for a cell whose controller class could not be made.
    return cell ? cell->elementViewController() : nullptr;
}

std::shared_ptr<UXCustomTableElementViewController> UXCustomTableListHelper::getViewControllerForCell(
    UXCustomTableCell const& cell) const {
    return cell.elementViewController();
}

void UXCustomTableListHelper::reloadCellForIndex(int index) {
    if (auto c = getViewControllerForIndex(index))
        c->elementDidReload();
}

void UXCustomTableListHelper::reloadVisibleItems() {
    auto t = tableView();
    if (!t)
        return;
    for (auto const& p : t->indexPathsForVisibleRows())
        reloadCellForIndex(p.row);
}

void UXCustomTableListHelper::updateCountByDeletingIndex(int index) {
    if (index < 0 || index >= count_)
        return;
    for (int i = 0; i < count_; ++i)
        if (auto c = getViewControllerForIndex(i); c && c->elementIndex() >= index)
            c->setElementIndex(c->elementIndex() - 1);
    // Lowered after the loop, which needs the old count to reach the last row, and before the
    // table is told, so that it finds one row fewer when it asks.
    --count_;
    if (auto t = tableView())
        t->deleteRowsAtIndexPaths({{0, index}}, platform::ui::TableViewRowAnimation::Top);
}

int UXCustomTableListHelper::tableViewNumberOfRowsInSection(TableView&, int) { return count_; }

std::shared_ptr<UXCustomTableElementViewController> UXCustomTableListHelper::makeController(
    std::string const& className) const {
    auto made =
        std::dynamic_pointer_cast<UXCustomTableElementViewController>(platform::ui::LayoutRegistry::make(className));
    if (!made)
        return nullptr;
    // The nib name has to be set before view(), which loads the view from that layout file.
    made->setNibName(className);
    made->view();
    return made;
}

std::shared_ptr<TableViewCell> UXCustomTableListHelper::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                       IndexPath path) {
    // Cells are pooled per list and per chosen class, so a reused cell already holds a controller
    // of the right class that is linked to this list.
    std::string identifier = reuseCellIdentifier_;
    std::string className = commonViewControllerName_;
    if (auto d = delegate(); d && d->respondsToGetViewControllerClassForElement()) {
        // A name of no registered class falls back to the common class.
        if (auto chosen = d->getViewControllerClassForElement(path.row);
            chosen && platform::ui::LayoutRegistry::hasClass(*chosen)) {
            identifier += *chosen;
            className = *chosen;
        }
    }
    if (auto reused =
            std::dynamic_pointer_cast<UXCustomTableCell>(table.dequeueReusableCellWithIdentifier(identifier))) {
        if (auto const& c = reused->elementViewController()) {
            if (c->elementIndex() != path.row) {
                c->setElementIndex(path.row);
                c->setCellPath(path);
            }
            // Called even when the row number is the same, because the data behind the row may
            // have changed since.
            c->elementDidLoad();
        }
        return reused;
    }
    auto cell = std::make_shared<UXCustomTableCell>(platform::ui::TableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    auto controller = makeController(className);
    if (!controller)
        return cell;  // no such class: an empty row of the list's height
    cell->contentView()->addSubview(controller->view());
    // From here the cell owns the controller; the links set on the controller below are weak, so
    // there is no ownership cycle.
    cell->setElementViewController(controller);
    controller->setElementIndex(path.row);
    controller->setCell(cell);
    controller->setParentTable(std::static_pointer_cast<TableView>(table.shared_from_this()));
    controller->setCellPath(path);
    controller->setCommonID(commonID_);
    controller->setHelper(std::static_pointer_cast<UXCustomTableListHelper>(shared_from_this()));
    // Comes after all the links are set, so an override can use its index, cell, table and list.
    controller->elementDidLoad();
    return cell;
}

float UXCustomTableListHelper::tableViewHeightForRowAtIndexPath(TableView& table, IndexPath) {
    // 0 stands for not measured yet. A controller is made just to read its view's height and is
    // then dropped; if that view is 60 high, every row gets 60 from then on, including rows drawn
    // by a class the delegate chose. While no controller can be made, the height stays 0 and the
    // next call tries again.
    if (cellHeight_ == 0) {
        if (auto c = makeController(commonViewControllerName_))
            cellHeight_ = c->view()->frame().height();
    }
    // Without a common class to measure, rows take the table's own height.
    return cellHeight_ != 0 ? cellHeight_ : table.rowHeight();
}
