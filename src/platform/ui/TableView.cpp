/*
 * Lays out sections of rows from a data source and keeps cells only for the rows in sight.
 * measure() collects the heights and builds sections_; tile() then compares them with the bounds
 * and moves cells between visible_ and pool_, so it must run after measure(). Selection and
 * editing state belong to the table, and configure() copies them onto a cell as it comes into
 * view. Deleting rows renumbers visible_ before measuring again, so surviving cells are moved to
 * their new places instead of being fetched anew.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace platform::ui {

namespace {
constexpr float kPlainTitleHeight = 22;
constexpr float kGroupedTitleHeight = 36;
constexpr float kGroupedGap = 10;
}  // namespace

// A section at 100 with a header of 22, two rows of 44 and a footer of 10 has row tops 122 and
// 166, so it ends at 166 + 44 + 10 = 220. Without rows the footer follows the header directly.
float TableView::Section::bottom() const {
    float rows = rowTops.empty() ? top + headerHeight : rowTops.back() + rowHeights.back();
    return rows + footerHeight;
}

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setClipsToBounds(true);
    if (style_ == TableViewStyle::Grouped)
        setBackgroundColor(Color{0.77f, 0.8f, 0.84f, 1});
    else
        setBackgroundColor(Color{1, 1, 1, 1});
}

TableView::~TableView() = default;

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections())
        return 0;
    return int(sections_[std::size_t(section)].rowTops.size());
}

std::shared_ptr<View> TableView::sectionLabel(std::optional<std::string> const& title, bool header) const {
    if (!title)
        return nullptr;
    auto label = std::make_shared<Label>();
    label->setText(*title);
    bool grouped = style_ == TableViewStyle::Grouped;
    label->setFont(header ? Font::boldSystemFontOfSize(grouped ? 17 : 15) : Font::systemFontOfSize(15));
    label->setTextColor(grouped ? Color{0.3f, 0.34f, 0.42f, 1} : Color{1, 1, 1, 1});
    label->setTextAlignment(header || !grouped ? TextAlignment::Left : TextAlignment::Center);
    if (!grouped)
        label->setBackgroundColor(Color{0.55f, 0.6f, 0.66f, 0.9f});
    return label;
}

// Walks the sections from top to bottom with y as the running edge. Cells are left alone, so
// callers recycle or renumber visible_ themselves and call tile() afterwards.
void TableView::measure() {
    // The old views must leave the table before sections_ lets go of them, or they would stay on
    // screen as subviews that the table no longer tracks.
    for (auto& s : sections_) {
        if (s.header)
            s.header->removeFromSuperview();
        if (s.footer)
            s.footer->removeFromSuperview();
    }
    sections_.clear();
    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    // No data source means no sections, which is why the loop below can use source without a test.
    int count = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
    bool grouped = style_ == TableViewStyle::Grouped;
    float y = 0;
    if (tableHeader_) {
        tableHeader_->setFrame({0, 0, bounds().width(), tableHeader_->frame().height()});
        if (tableHeader_->superview().get() != this)
            addSubview(tableHeader_);
        y = tableHeader_->frame().height();
    }
    for (int i = 0; i < count; ++i) {
        Section s;
        s.top = y;
        // A view from the delegate wins; the data source is asked for a title only when there is
        // none.
        s.header = delegate ? delegate->tableViewViewForHeaderInSection(*this, i) : nullptr;
        bool headerIsTitle = false;
        if (!s.header) {
            s.header = sectionLabel(source->tableViewTitleForHeaderInSection(*this, i), true);
            headerIsTitle = s.header != nullptr;
        }
        s.footer = delegate ? delegate->tableViewViewForFooterInSection(*this, i) : nullptr;
        bool footerIsTitle = false;
        if (!s.footer) {
            s.footer = sectionLabel(source->tableViewTitleForFooterInSection(*this, i), false);
            footerIsTitle = s.footer != nullptr;
        }
        // A height of zero or more from the delegate is final. Otherwise a delegate's view keeps
        // its own height, a title gets the standard height for the style, and an absent header or
        // footer takes 10 in a grouped table and 0 in a plain one.
        auto height = [&](float asked, std::shared_ptr<View> const& v, bool isTitle) {
            if (asked >= 0)
                return asked;
            if (v && !isTitle)
                return v->frame().height();
            if (v)
                return grouped ? kGroupedTitleHeight : kPlainTitleHeight;
            return grouped ? kGroupedGap : 0.f;
        };
        s.headerHeight =
            height(delegate ? delegate->tableViewHeightForHeaderInSection(*this, i) : -1, s.header, headerIsTitle);
        y += s.headerHeight;
        int rows = std::max(0, source->tableViewNumberOfRowsInSection(*this, i));
        for (int r = 0; r < rows; ++r) {
            float h = delegate ? delegate->tableViewHeightForRowAtIndexPath(*this, {i, r}) : -1;
            // A negative answer, or no delegate, falls back to the table's common row height.
            if (h < 0)
                h = rowHeight_;
            // Stored in rising order, which the binary search in tile() depends on.
            s.rowTops.push_back(y);
            s.rowHeights.push_back(h);
            y += h;
        }
        s.footerHeight =
            height(delegate ? delegate->tableViewHeightForFooterInSection(*this, i) : -1, s.footer, footerIsTitle);
        y += s.footerHeight;
        float w = bounds().width();
        // Header and footer views span the table over the height they take.
        if (s.header) {
            s.header->setFrame({0, s.top, w, s.headerHeight});
            addSubview(s.header);
        }
        if (s.footer) {
            s.footer->setFrame({0, y - s.footerHeight, w, s.footerHeight});
            addSubview(s.footer);
        }
        sections_.push_back(std::move(s));
    }
    setContentSize({bounds().width(), y});
}

// An empty rectangle is the answer for a row that does not exist; other methods use it as their
// test for a valid path.
Rect TableView::rectForRowAtIndexPath(IndexPath p) const {
    if (p.section < 0 || p.section >= numberOfSections())
        return {};
    auto const& s = sections_[std::size_t(p.section)];
    if (p.row < 0 || p.row >= int(s.rowTops.size()))
        return {};
    return {0, s.rowTops[std::size_t(p.row)], bounds().width(), s.rowHeights[std::size_t(p.row)]};
}

// Undoes what the table did to the cell, including the alpha of 0 that an animated deletion
// leaves. Selection is not reset here because configure() sets it on the next use.
void TableView::enqueue(std::shared_ptr<TableViewCell> cell) {
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    cell->setShowsDeleteButton(false);
    cell->setAlpha(1);
    cell->prepareForReuse();
    pool_[cell->reuseIdentifier()].push_back(std::move(cell));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(std::string const& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty())
        return nullptr;
    // The cell pooled last comes out first. reloadData() pools rows 2, 1, 0 in that order, so a
    // data source asking for 0, 1, 2 gets the same cells back.
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    return cell;
}

std::size_t TableView::reusableCellCount() const {
    std::size_t n = 0;
    for (auto const& [id, cells] : pool_)
        n += cells.size();
    return n;
}

void TableView::configure(TableViewCell& cell, IndexPath path) {
    cell.attach();
    cell.setSelected(selected_ == path);
    bool del = false;
    if (editing_) {
        auto d = delegate_.lock();
        // With no delegate to ask, each row can be deleted while editing.
        del = (d ? d->tableViewEditingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete) ==
              TableViewCellEditingStyle::Delete;
    }
    cell.setShowsDeleteButton(del);
}

void TableView::tile() {
    // A call that arrives while tiling is under way, for example from the data source, returns at
    // once; it would otherwise change visible_ under the loops below.
    if (tiling_)
        return;
    tiling_ = true;
    Rect seen = bounds();
    // Rows out of sight give up their cells first, so that the rows coming in can reuse them in
    // the same pass.
    for (auto it = visible_.begin(); it != visible_.end();) {
        Rect r = rectForRowAtIndexPath(it->first);
        if (r.isEmpty() || r.maxY() <= seen.minY() || r.minY() >= seen.maxY()) {
            enqueue(std::move(it->second));
            it = visible_.erase(it);
        } else
            ++it;
    }
    auto source = dataSource_.lock();
    for (int si = 0; source && si < numberOfSections(); ++si) {
        auto const& s = sections_[std::size_t(si)];
        if (s.bottom() <= seen.minY() || s.top >= seen.maxY())
            continue;
        // Finds the first row that starts below the top edge, then steps back one, as the row
        // before may still reach into view. With tops 0, 44, 88 and the edge at 50 it finds index
        // 2 and starts at row 1. The lower limit of 0 covers an edge above the first row.
        auto first = std::upper_bound(s.rowTops.begin(), s.rowTops.end(), seen.minY());
        int r = std::max(0, int(first - s.rowTops.begin()) - 1);
        for (; r < int(s.rowTops.size()) && s.rowTops[std::size_t(r)] < seen.maxY(); ++r) {
            IndexPath p{si, r};
            Rect rr = rectForRowAtIndexPath(p);
            // The starting row can lie wholly above the edge, as when only the section's footer is
            // in sight.
            if (rr.maxY() <= seen.minY() || visible_.contains(p))
                continue;
            auto cell = source->tableViewCellForRowAtIndexPath(*this, p);
            // A row without a cell stays blank and is asked for again on the next pass.
            if (!cell)
                continue;
            cell->setFrame(rr);
            configure(*cell, p);
            if (cell->superview().get() != this)
                addSubview(cell);
            visible_[p] = std::move(cell);
        }
    }
    // layoutSubviews() compares against this to notice a change of width.
    tiledWidth_ = bounds().width();
    tiling_ = false;
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeader_)
        tableHeader_->removeFromSuperview();
    tableHeader_ = std::move(view);
    // A new header shifts the sections below it, so they are measured again. Before the first load
    // there is nothing to shift.
    if (measured_)
        reloadData();
}

void TableView::reloadData() {
    // Last row first: a reload without changes hands each row its own cell back.
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it)
        enqueue(std::move(it->second));
    visible_.clear();
    // Set before measuring, so that a layout pass triggered meanwhile does not start a second
    // reload.
    measured_ = true;
    measure();
    // Selection is kept by position, not by content: if row 3 was selected, whatever is now row 3
    // is selected. It is dropped only when that row is gone.
    if (selected_ && rectForRowAtIndexPath(*selected_).isEmpty())
        selected_.reset();
    tile();
}

void TableView::layoutSubviews() {
    // A table shown before anyone reloaded it loads its data then.
    if (!measured_)
        return reloadData();
    if (bounds().width() == tiledWidth_)
        return;
    // Only the widths change here; tops and heights stay as last measured, and the delegate is not
    // asked again.
    for (auto& [p, cell] : visible_)
        cell->setFrame(rectForRowAtIndexPath(p));
    if (tableHeader_)
        tableHeader_->setFrame({0, 0, bounds().width(), tableHeader_->frame().height()});
    for (auto& s : sections_)
        for (auto* v : {s.header.get(), s.footer.get()})
            if (v)
                v->setFrame({0, v->frame().y(), bounds().width(), v->frame().height()});
    tile();
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) const {
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(TableViewCell const& cell) const {
    for (auto const& [p, c] : visible_)
        if (c.get() == &cell)
            return p;
    return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    // Cells come out in index path order, because visible_ is a sorted map.
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto const& [p, c] : visible_)
        out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (auto const& [p, c] : visible_)
        out.push_back(p);
    return out;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
    return section >= 0 && section < numberOfSections() ? sections_[std::size_t(section)].header : nullptr;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const {
    return section >= 0 && section < numberOfSections() ? sections_[std::size_t(section)].footer : nullptr;
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool, TableViewScrollPosition position) {
    // A path to no row counts as none, so it clears the current selection.
    if (path && rectForRowAtIndexPath(*path).isEmpty())
        path.reset();
    // A selected row out of sight has no cell to unmark; configure() gives it the right state when
    // it returns.
    if (selected_)
        if (auto c = cellForRowAtIndexPath(*selected_))
            c->setSelected(false);
    selected_ = path;
    if (!path)
        return;
    if (auto c = cellForRowAtIndexPath(*path))
        c->setSelected(true);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*path, position, false);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated) {
    // Also returns when nothing is selected, since an empty optional differs from any path.
    if (selected_ != path)
        return;
    selected_.reset();
    if (auto c = cellForRowAtIndexPath(path))
        c->setSelected(false, animated);
}

void TableView::scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated) {
    Rect r = rectForRowAtIndexPath(path);
    if (r.isEmpty())
        return;
    float h = bounds().height(), y = contentOffset().y;
    // For a row from 880 to 924 in a table 400 high, Top asks for 880, Middle for 702 and Bottom
    // for 524. None moves only as far as needed: from 500 it goes to 524, and a row already in
    // full view causes no move.
    switch (position) {
        case TableViewScrollPosition::Top: y = r.minY(); break;
        case TableViewScrollPosition::Middle: y = r.midY() - h / 2; break;
        case TableViewScrollPosition::Bottom: y = r.maxY() - h; break;
        case TableViewScrollPosition::None:
            if (r.minY() < y)
                y = r.minY();
            else if (r.maxY() > y + h)
                y = r.maxY() - h;
            break;
    }
    setContentOffset({contentOffset().x, y}, animated);
}

// Paths use the numbering from before the deletion, but the data source must already have dropped
// the rows, because measure() asks it for the new counts.
void TableView::deleteRowsAtIndexPaths(std::vector<IndexPath> paths, TableViewRowAnimation animation) {
    // Sorting serves the binary searches below, and removing duplicates keeps removedBefore() from
    // counting a row twice.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    // Deleting rows 1 and 3 moves row 4 to 2; row 0 and the other sections keep their numbers.
    auto removedBefore = [&](IndexPath p) {
        int n = 0;
        for (auto const& d : paths)
            if (d.section == p.section && d.row < p.row)
                ++n;
        return n;
    };
    // Leaving cells drop out of visible_ but remain subviews, so they can fade while the table no
    // longer counts them as rows.
    std::vector<std::shared_ptr<TableViewCell>> leaving;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    for (auto& [p, cell] : visible_) {
        if (std::binary_search(paths.begin(), paths.end(), p))
            leaving.push_back(std::move(cell));
        else
            kept[{p.section, p.row - removedBefore(p)}] = std::move(cell);
    }
    visible_ = std::move(kept);
    // The selection follows its row to the new number, or goes with it.
    if (selected_) {
        if (std::binary_search(paths.begin(), paths.end(), *selected_))
            selected_.reset();
        else
            selected_->row -= removedBefore(*selected_);
    }
    measure();
    bool animate = animation != TableViewRowAnimation::None;
    if (animate)
        Animation::beginAnimations("deleteRows"), Animation::setAnimationDuration(kRowAnimationSeconds);
    for (auto& [p, cell] : visible_)
        cell->setFrame(rectForRowAtIndexPath(p));
    for (auto& cell : leaving) {
        if (!animate)
            continue;
        Rect f = cell->frame();
        if (animation == TableViewRowAnimation::Top)
            cell->setFrame(f.offset(0, -f.height()));
        cell->setAlpha(0);
    }
    if (animate) {
        std::weak_ptr<TableView> self = std::static_pointer_cast<TableView>(shared_from_this());
        // The copy of leaving keeps the cells alive until the animation stops, while the weak
        // pointer lets the table go earlier. If it has gone, the cells are merely detached.
        Animation::setAnimationDidStop([self, leaving](std::string const&, bool) {
            auto t = self.lock();
            for (auto const& cell : leaving) {
                if (t)
                    t->enqueue(cell);
                else
                    cell->removeFromSuperview();
            }
        });
        Animation::commitAnimations();
    } else {
        for (auto& cell : leaving)
            enqueue(std::move(cell));
    }
    // Fills the space left by the deleted rows. Without animation their cells are already pooled
    // and can serve here; with it they are still fading, so new rows need other cells.
    tile();
}

void TableView::setEditing(bool on, bool) {
    // Rows out of sight need no work: configure() gives them their delete button, or none, when
    // they are tiled.
    editing_ = on;
    for (auto& [p, cell] : visible_)
        configure(*cell, p);
}

void TableView::cellTapped(TableViewCell& cell, Point where) {
    // A cell still fading after its row was deleted has no path, so tapping it does nothing.
    auto path = indexPathForCell(cell);
    if (!path)
        return;
    auto d = delegate_.lock();
    // A tap on the accessory button never selects the row, even with no delegate to tell.
    if (cell.accessoryType() == TableViewCellAccessory::DetailDisclosureButton &&
        cell.accessoryRect().contains(where)) {
        if (d)
            d->tableViewAccessoryButtonTappedForRowWithIndexPath(*this, *path);
        return;
    }
    // Selected before the delegate hears of it, so the delegate can deselect the row from within
    // its callback.
    selectRowAtIndexPath(path, false, TableViewScrollPosition::None);
    if (d)
        d->tableViewDidSelectRowAtIndexPath(*this, *path);
}

void TableView::commitDelete(TableViewCell& cell) {
    auto path = indexPathForCell(cell);
    if (!path)
        return;
    // Removes nothing itself: the data source changes its data and then calls
    // deleteRowsAtIndexPaths() or reloadData().
    if (auto s = dataSource_.lock())
        s->tableViewCommitEditingStyleForRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, *path);
}

}  // namespace platform::ui
