/*
 * Answers a table's questions by finding its entry, then the section, then the row; sectionAt and
 * tableViewGetStructRowForIndexPath do the range checks, and their callers turn a null into a
 * neutral answer. Cells are built in tableViewCellForRowAtIndexPath, which takes one from the pool
 * or makes one and has layoutCell rebuild its content from the row. Taps and edits go back through
 * the same look-up to the row's stored actions. Searches for a field, a reference or a toggle
 * group run over the entries of all tables, and the last entry found by table is remembered for
 * the next question.
 */
#include "widgets/tables/UXTableHelper.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <cstdio>

using namespace platform::ui;

namespace {

// Halves as whole points, truncating toward zero.
float halved(int v) { return float(v / 2); }

// Each row gets an identifier of its own, so a pooled cell returns only to the row it was made
// for. Serial 26 gives CellRow_0000001A, 16 characters and a terminator, which fits the buffer.
std::string cellIdentifier(UXTableHelperSectionRow const& row) {
    char text[24];
    std::snprintf(text, sizeof text, "CellRow_%08X", row.serial());
    return text;
}

// A row without a text field, or with one that is disabled, is passed over when the focus moves
// on.
bool acceptsInput(UXTableHelperSectionRow const& row) {
    return row.textFieldObject() && row.textFieldObject()->isUserInteractionEnabled();
}

}  // namespace

UXTableHelper::UXTableHelper(bool tabletIdiom)
    : preferredCellWidth_(tabletIdiom ? 390 : 290), preferredFooterLabelOriginX_(tabletIdiom ? 54 : 20) {
    clearAll();
}

// The remembered entry has to go together with the list. A table still on screen then gets 0
// sections as its answer until it is added again.
void UXTableHelper::clearAll() {
    tables_.clear();
    lastRef_ = nullptr;
    lastSections_.reset();
}

// Falls back to the text as given when it is empty, when no translator is set, or when the
// translator returns something other than a std::string.
std::string UXTableHelper::localize(std::string const& text) const {
    if (text.empty() || !localizer_.target() || !localizer_.action())
        return text;
    std::any out = localizer_.performCallWithObject(std::any(text));
    // The pointer form of any_cast yields null for another type, where the reference form would
    // throw.
    if (auto const* s = std::any_cast<std::string>(&out))
        return *s;
    return text;
}

// A table that is already known keeps its entry and only loses the sections, so describing it
// again never puts a second entry for it in tables_.
std::shared_ptr<UXTableHelperSections> UXTableHelper::addForTable(std::shared_ptr<TableView> const& table) {
    if (auto entry = getSectionsForTableView(table.get())) {
        entry->removeAllSections();
        return entry;
    }
    auto entry = std::make_shared<UXTableHelperSections>();
    // shared_from_this needs a helper that is already owned by a shared_ptr, so no table can be
    // added from the constructor.
    entry->setParent(std::static_pointer_cast<UXTableHelper>(shared_from_this()));
    entry->setReference(table);
    tables_.push_back(entry);
    return entry;
}

std::shared_ptr<UXTableHelperSections> UXTableHelper::addForTableWithTitle(std::shared_ptr<TableView> const& table,
                                                                           std::string const& title) {
    auto entry = addForTable(table);
    entry->setTitle(localize(title));
    return entry;
}

// A table asks many questions in a row, so the last match is tried before the list. The address
// alone is not enough for a hit: the weak pointer must still lock, or the search runs again.
std::shared_ptr<UXTableHelperSections> UXTableHelper::getSectionsForTableView(TableView const* table) {
    if (table && table == lastRef_)
        if (auto cached = lastSections_.lock())
            return cached;
    for (auto const& entry : tables_) {
        // The test of table keeps a null argument from matching an entry whose own table is null.
        if (entry->reference().get() == table && table) {
            lastRef_ = table;
            lastSections_ = entry;
            return entry;
        }
    }
    return nullptr;
}

// The entry stays in tables_ with no sections. The look-up has just made it the remembered one, so
// that is reset afterwards and the next question searches the list.
void UXTableHelper::cleanForTable(TableView const* table) {
    if (auto entry = getSectionsForTableView(table))
        entry->removeAllSections();
    if (table == lastRef_)
        lastRef_ = nullptr, lastSections_.reset();
}

std::shared_ptr<TableView> UXTableHelper::newTableViewWithTitle(std::string const& title) {
    // The table takes the size of the navigation view if there is one, else of the whole screen.
    Rect frame = navigation_ ? navigation_->view()->frame() : Screen::main().bounds();
    auto table = std::make_shared<TableView>(frame, TableViewStyle(preferredTableViewStyle_ == 1 ? 1 : 0));
    currentTableView_ = table;
    auto entry = addForTableWithTitle(table, title);
    auto controller = std::make_shared<ViewController>();
    controller->setView(table);
    // Taken from the entry and not from the argument, because the entry holds the localized title.
    controller->setTitle(entry->title());
    entry->setViewController(controller);
    auto self = std::static_pointer_cast<UXTableHelper>(shared_from_this());
    // Connected last, when the entry is registered, so that a question asked at once already finds
    // it.
    table->setTableDelegate(self);
    table->setDataSource(self);
    return table;
}

// Null for an unknown table, and also for an entry that was never given a controller, as after a
// plain addForTable.
std::shared_ptr<ViewController> UXTableHelper::viewControllerForTable(TableView const* table) {
    auto entry = getSectionsForTableView(table);
    return entry ? entry->viewController() : nullptr;
}

void UXTableHelper::navigationAnimatedPushTable(TableView const* table) {
    if (auto c = viewControllerForTable(table); c && navigation_)
        navigation_->pushViewControllerAnimated(c, true);
}

void UXTableHelper::navigationAnimatedPushCurrentTable() { navigationAnimatedPushTable(currentTableView_.get()); }

// Call this after changing the entry's title: the controller holds its own title, and the bar is
// told separately to show it.
void UXTableHelper::updateCurrentTableViewTitle() {
    if (auto entry = getSectionsForTableView(currentTableView_.get()); entry && entry->viewController()) {
        entry->viewController()->setTitle(entry->title());
        if (navigation_)
            navigation_->updateBar();
    }
}

// Visits rows in the order of tables, sections and rows, and stops everything at the first row for
// which f returns true. The list must not be changed from within f.
template <class F>
void UXTableHelper::forEachRow(F f) const {
    for (auto const& entry : tables_)
        for (auto const& section : entry->sections())
            for (auto const& row : section->rows())
                if (f(row))
                    return;
}

// The table asked about last is searched first, so when two tables use the same reference its row
// wins. The second loop leaves that entry out to avoid searching it twice.
std::shared_ptr<UXTableHelperSectionRow> UXTableHelper::getRowWithReference(std::string const& ref) {
    auto cached = lastSections_.lock();
    if (cached)
        if (auto r = cached->getRowWithReference(ref))
            return r;
    for (auto const& entry : tables_)
        if (entry != cached)
            if (auto r = entry->getRowWithReference(ref))
                return r;
    return nullptr;
}

// Climbs from the row to its entry through the parents, then finds the position by address. The
// first row of the second section gives {1, 0}; a row without a parent, or no longer listed, gives
// nothing.
std::optional<IndexPath> UXTableHelper::indexPathForRow(UXTableHelperSectionRow const& row) const {
    auto section = row.parent();
    auto entry = section ? section->parent() : nullptr;
    if (!entry)
        return std::nullopt;
    for (std::size_t s = 0; s < entry->sections().size(); ++s)
        for (std::size_t r = 0; r < entry->sections()[s]->rows().size(); ++r)
            if (entry->sections()[s]->rows()[r].get() == &row)
                return IndexPath{int(s), int(r)};
    return std::nullopt;
}

std::shared_ptr<UXTableHelperSectionRow> UXTableHelper::getResponderRow() const {
    std::shared_ptr<UXTableHelperSectionRow> found;
    forEachRow([&](auto const& row) {
        if (row->textFieldObject() && row->textFieldObject()->isFirstResponder())
            found = row;
        return found != nullptr;
    });
    return found;
}

std::shared_ptr<UXTableHelperSectionRow> UXTableHelper::getRowForField(TextField const* field) const {
    std::shared_ptr<UXTableHelperSectionRow> found;
    forEachRow([&](auto const& row) {
        // Without the test of field, a null argument would match the first row that has no text
        // field.
        if (field && row->textFieldObject().get() == field)
            found = row;
        return found != nullptr;
    });
    return found;
}

// With an enabled field, a switch, a disabled field and another enabled field in that order, the
// first leads to the fourth. The fourth leads to itself if none follows, as the search does not
// wrap round. It does go on into later sections and tables.
std::shared_ptr<UXTableHelperSectionRow> UXTableHelper::getNextResponderRow(
    std::shared_ptr<UXTableHelperSectionRow> const& row) const {
    if (!row || !acceptsInput(*row))
        return row;
    bool passed = false;
    std::shared_ptr<UXTableHelperSectionRow> next;
    forEachRow([&](auto const& r) {
        if (r == row)
            passed = true;
        else if (passed && acceptsInput(*r))
            next = r;
        return next != nullptr;
    });
    return next ? next : row;
}

// Tables are reloaded only where their entry answers true, so those without a part in the change
// keep their cells.
void UXTableHelper::togglesGroupSetSelection(std::string const& name, int index) {
    for (auto const& entry : tables_)
        if (entry->togglesGroupSetSelection(name, index))
            if (auto table = entry->reference())
                table->reloadData();
}

// The first entry with an answer other than -1 decides, in the order in which the tables were
// added.
int UXTableHelper::getTogglesGroupSelection(std::string const& name) const {
    for (auto const& entry : tables_)
        if (int i = entry->getTogglesGroupSelection(name); i != -1)
            return i;
    return -1;
}

// Aligns to the preferred width, not the cell's real one: a view 60 wide ends at 290 and starts at
// 230, or at 215 beside an accessory. A row height of 45 halves to 22, so a view 20 high gets y =
// 12.
void UXTableHelper::alignRightObjectInCellForRow(View& view, TableViewCell const& cell,
                                                 UXTableHelperSectionRow const& row) const {
    Rect f = view.frame();
    float x = float(preferredCellWidth_) - f.width();
    if (cell.accessoryType() != TableViewCellAccessory::None)
        x -= 15;
    view.setFrame({x, halved(row.height()) - f.height() * 0.5f, f.width(), f.height()});
}

// The width must be set first, since the alignment reads it to find x: 290 - 160 = 130 wide,
// placed at 160 without an accessory.
void UXTableHelper::alignRightObjectExpandInCellForRow(View& view, TableViewCell const& cell,
                                                       UXTableHelperSectionRow const& row) const {
    Rect f = view.frame();
    view.setFrame({f.x(), f.y(), float(preferredCellWidth_ - preferredLabelWidth_), f.height()});
    alignRightObjectInCellForRow(view, cell, row);
}

void UXTableHelper::alignCenterObjectInCellForRow(View& view, TableViewCell const&,
                                                  UXTableHelperSectionRow const& row) const {
    Rect f = view.frame();
    view.setFrame({halved(preferredCellWidth_) - f.width() * 0.5f, halved(row.height()) - f.height() * 0.5f, f.width(),
                   f.height()});
}

// ---- the tables' questions ---------------------------------------------------

std::shared_ptr<UXTableHelperSection> UXTableHelper::sectionAt(TableView& table, int section) {
    auto entry = getSectionsForTableView(&table);
    // Covers both a table without a description and a section out of range, so callers need one
    // null check only.
    if (!entry || section < 0 || std::size_t(section) >= entry->sections().size())
        return nullptr;
    return entry->sections()[std::size_t(section)];
}

std::shared_ptr<UXTableHelperSectionRow> UXTableHelper::tableViewGetStructRowForIndexPath(TableView& table,
                                                                                          IndexPath path) {
    auto section = sectionAt(table, path.section);
    if (!section || path.row < 0 || std::size_t(path.row) >= section->rows().size())
        return nullptr;
    return section->rows()[std::size_t(path.row)];
}

int UXTableHelper::numberOfSectionsInTableView(TableView& table) {
    auto entry = getSectionsForTableView(&table);
    return entry ? int(entry->sections().size()) : 0;
}

int UXTableHelper::tableViewNumberOfRowsInSection(TableView& table, int section) {
    auto s = sectionAt(table, section);
    return s ? int(s->rows().size()) : 0;
}

std::optional<std::string> UXTableHelper::tableViewTitleForHeaderInSection(TableView& table, int section) {
    auto s = sectionAt(table, section);
    // An empty title is reported as no title, not as an empty one.
    if (!s || s->title().empty())
        return std::nullopt;
    return s->title();
}

std::optional<std::string> UXTableHelper::tableViewTitleForFooterInSection(TableView& table, int section) {
    auto s = sectionAt(table, section);
    if (!s || s->footer().empty())
        return std::nullopt;
    return s->footer();
}

std::shared_ptr<View> UXTableHelper::tableViewViewForFooterInSection(TableView& table, int section) {
    auto s = sectionAt(table, section);
    return s ? s->footerView() : nullptr;
}

// A section that does not exist takes 0 and one without footer text takes 20. Otherwise the
// label's height counts plus the section's extra: 36 and 10 give 46. Footer text therefore
// requires that the section has its label.
float UXTableHelper::tableViewHeightForFooterInSection(TableView& table, int section) {
    auto s = sectionAt(table, section);
    if (!s)
        return 0;
    if (s->footer().empty())
        return 20;
    return s->footerLabel()->frame().height() + float(s->footerMoreHeight());
}

float UXTableHelper::tableViewHeightForRowAtIndexPath(TableView& table, IndexPath path) {
    auto row = tableViewGetStructRowForIndexPath(table, path);
    return row ? float(row->height()) : -1;
}

std::shared_ptr<TableViewCell> UXTableHelper::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
    auto row = tableViewGetStructRowForIndexPath(table, path);
    // A position outside the description still gets a blank cell, without an identifier, so the
    // table never receives null.
    if (!row)
        return std::make_shared<UXTableHelperCell>(TableViewCellStyle::Value1);
    // A serial number, not the row's address: a later row may get the address
    // of one whose cell still waits in the table's pool.
    std::string identifier = cellIdentifier(*row);
    // The cast gives null for an empty pool and for a cell of another class; both lead to a new
    // cell.
    auto cell = std::dynamic_pointer_cast<UXTableHelperCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = std::make_shared<UXTableHelperCell>(TableViewCellStyle::Value1, identifier);
    row->setReloadViews(false);
    // Runs for pooled cells too, so changes to the row since the last time show up.
    layoutCell(*cell, *row, table);
    return cell;
}

void UXTableHelper::layoutCell(UXTableHelperCell& cell, UXTableHelperSectionRow& row, TableView& table) {
    auto const& content = cell.contentView();
    // A copy of the list, because removing a view changes the original during the loop. Without
    // the removal, a reused cell would pile up old labels and spinners.
    auto subviews = content->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        (*it)->removeFromSuperview();
    cell.setAccessoryType(row.accessoryType());
    cell.setEditingStyle(row.editingStyle());
    // The content view as the table will show it: its width less the accessory.
    cell.setFrame({0, 0, table.bounds().width(), float(row.height())});
    cell.layoutIfNeeded();
    Rect cb = content->bounds();
    float X0 = cb.x(), Y0 = cb.y(), W = cb.width(), H = cb.height();
    // Set even when the row has no detail, to clear what a reused cell showed before.
    cell.detailTextLabel()->setText(row.detail() ? localize(*row.detail()) : std::string());

    float CW = float(preferredCellWidth_), LW = float(preferredLabelWidth_), RH = float(row.height());
    float M = row.contentRightMargin();
    // The width for controls without bounds of their own: a table 320 wide gives 300, or 232 when
    // grouped.
    float TW = table.frame().width() - 20;
    if (table.style() == TableViewStyle::Grouped)
        TW -= 68;
    bool accessory = row.accessoryType() != TableViewCellAccessory::None;
    auto rightAligned = [&](View& v) {
        Rect f = v.frame();
        float x = CW - f.width() - (accessory ? 15 : 0);
        v.setFrame({x, halved(row.height()) - f.height() / 2, f.width(), f.height()});
    };
    // Only x is taken from the bounds; the control runs from there to the content's right edge
    // less the margin. With W = 300, x = 110 and M = 10 it is 180 wide.
    auto stretched = [&](View& v, Rect bounds) { v.setFrame({bounds.x(), Y0, W - bounds.x() - M, H}); };
    // Bounds of width 0 mean that none were given. A control beside a title then keeps its width
    // and ends at TW + 10; without a title it starts at 10 and is TW wide.
    auto place = [&](View& v, Rect bounds, float y, float h) {
        if (bounds.width() != 0)
            return stretched(v, bounds);
        float e = v.frame().width();
        if (!row.title().empty())
            v.setFrame({TW + 10 - e, y, e, h});
        else
            v.setFrame({10, y, TW, h});
    };

    std::string label = row.title();
    int selection = TableViewCellSelectionStyle::None;
    // The first kind found decides and the rest are ignored: a row with both an image and a switch
    // shows the image only.
    if (auto const& image = row.imageViewObject()) {
        if (row.imageBounds().width() != 0)
            image->setFrame(row.imageBounds());
        else
            rightAligned(*image);
        content->addSubview(image);
        selection = accessory ? TableViewCellSelectionStyle::Blue : TableViewCellSelectionStyle::None;
    } else if (auto const& view = row.textViewObject()) {
        place(*view, row.textViewBounds(), 10, RH + 20);
        content->addSubview(view);
    } else if (auto const& field = row.textFieldObject()) {
        field->setContentVerticalAlignment(ContentVerticalAlignment::Center);
        field->setTextAlignment(TextAlignment::Left);
        place(*field, row.textFieldBounds(), 0, RH);
        content->addSubview(field);
    } else if (auto const& slider = row.sliderObject()) {
        if (row.sliderBounds().width() != 0) {
            stretched(*slider, row.sliderBounds());
        } else {
            Rect f = slider->frame();
            // Without bounds the slider takes what the label leaves, 290 - 160 = 130, and must
            // have that width before it is right-aligned.
            slider->setFrame({f.x(), f.y(), CW - LW, f.height()});
            rightAligned(*slider);
        }
        content->addSubview(slider);
    } else if (auto const& sw = row.switchObject()) {
        Rect f = sw->frame();
        sw->setFrame({W - f.width() - M, (H - f.height()) * 0.5f, f.width(), f.height()});
        content->addSubview(sw);
    } else if (row.beButton()) {
        // A button draws its title in a centred label of its own; the cell's standard label is
        // emptied so that the title does not appear twice.
        label.clear();
        if (row.contentIsLoading()) {
            auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
            Rect f = spinner->frame();
            spinner->setFrame({(W - f.width()) * 0.5f, (H - f.height()) * 0.5f, f.width(), f.height()});
            content->addSubview(spinner);
            spinner->startAnimating();
            selection = TableViewCellSelectionStyle::Blue;
        } else {
            auto text = std::make_shared<Label>(Rect{X0, Y0, W, H});
            text->setText(row.title());
            text->setTextAlignment(TextAlignment::Center);
            text->setFont(Font::boldSystemFontOfSize(17));
            text->setTextColor(row.buttonIsEnabled() ? Color{0, 0.25f, 0.5f, 1} : Color{0.5f, 0.5f, 0.5f, 1});
            text->setBackgroundColor(std::nullopt);
            content->addSubview(text);
            selection = row.buttonIsEnabled() ? TableViewCellSelectionStyle::Blue : TableViewCellSelectionStyle::None;
        }
    } else if (row.subView()) {
        row.subView()->setFrame({0, 0, content->frame().width(), content->frame().height()});
        content->addSubview(row.subView());
        selection = accessory ? TableViewCellSelectionStyle::Blue : TableViewCellSelectionStyle::None;
    } else {
        selection = TableViewCellSelectionStyle::Blue;
    }
    cell.textLabel()->setText(label);
    // Comes after the choice by kind, so that an interactive row highlights whatever it contains.
    if (row.cellIsInteractive())
        selection = TableViewCellSelectionStyle::Blue;
    cell.setSelectionStyle(selection);
}

// A row without an action is never offered for editing, whatever its style says; the commit below
// makes the same test.
int UXTableHelper::tableViewEditingStyleForRowAtIndexPath(TableView& table, IndexPath path) {
    auto row = tableViewGetStructRowForIndexPath(table, path);
    return row && row->hasAction() ? row->editingStyle() : TableViewCellEditingStyle::None;
}

void UXTableHelper::tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, int style, IndexPath path) {
    if (style != TableViewCellEditingStyle::Delete)
        return;
    auto row = tableViewGetStructRowForIndexPath(table, path);
    if (!row || !row->hasAction())
        return;
    if (row->deleteAction().target() && row->deleteAction().action())
        row->deleteAction().performCall();
}

void UXTableHelper::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
    // The row may be what the action removes: keep it for the call.
    auto row = tableViewGetStructRowForIndexPath(table, path);
    if (row && row->hasAction())
        row->action().performCall();
    // Done for every tap, also without a row or an action, so that no highlight is left behind.
    table.deselectRowAtIndexPath(path, true);
}

void UXTableHelper::tableViewAccessoryButtonTappedForRowWithIndexPath(TableView& table, IndexPath path) {
    auto row = tableViewGetStructRowForIndexPath(table, path);
    // An accessory without both a target and an action ignores the tap.
    if (row && row->accessoryAction().target() && row->accessoryAction().action())
        row->accessoryAction().performCall();
}
