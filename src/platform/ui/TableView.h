#pragma once
// A scrolling list of rows in sections, with header and footer titles or
// views. Only the rows on screen have cells; cells scrolled away wait in a
// pool by reuse identifier until the data source asks for one again. The
// data source and delegate are not owned.

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class Label;
class TableView;

struct IndexPath {
    int section = 0, row = 0;
    friend auto operator<=>(IndexPath const&, IndexPath const&) = default;
};

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, IndexPath) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, int, IndexPath) {}
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // Negative: the table's rowHeight.
    virtual float tableViewHeightForRowAtIndexPath(TableView&, IndexPath) { return -1; }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int) { return nullptr; }
    // Negative: the style's height for a title (or none).
    virtual float tableViewHeightForHeaderInSection(TableView&, int) { return -1; }
    virtual float tableViewHeightForFooterInSection(TableView&, int) { return -1; }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath) {}
    virtual int tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath) {
        return TableViewCellEditingStyle::Delete;
    }
};

class TableView : public ScrollView {
public:
    static constexpr double kRowAnimationSeconds = 0.3;

    explicit TableView(Rect frame = {0, 0, 320, 480}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    float rowHeight() const { return rowHeight_; }
    void setRowHeight(float h) { rowHeight_ = h; }
    void setDataSource(std::weak_ptr<TableViewDataSource> d) { dataSource_ = std::move(d); }
    void setTableDelegate(std::weak_ptr<TableViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return delegate_.lock(); }

    // Forgets every cell on screen (they wait for reuse), asks the data
    // source again and shows what is on screen now.
    void reloadData();
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(std::string const& identifier);

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    // The cell on screen at that row, else null.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path) const;
    std::optional<IndexPath> indexPathForCell(TableViewCell const& cell) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    Rect rectForRowAtIndexPath(IndexPath path) const;
    std::size_t reusableCellCount() const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // nullopt clears the selection. Tells no delegate.
    void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(IndexPath path, bool animated);
    void scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated);

    // The data source already counts the rows without them. Cells below
    // move up into place; the deleted ones slide away and wait for reuse.
    void deleteRowsAtIndexPaths(std::vector<IndexPath> paths, TableViewRowAnimation animation);

    bool isEditing() const { return editing_; }
    void setEditing(bool on, bool animated = false);

    // A view above the first section, scrolling with the rows; its height
    // is kept, its width follows the table.
    std::shared_ptr<View> const& tableHeaderView() const { return tableHeader_; }
    void setTableHeaderView(std::shared_ptr<View> view);

    // The section's header and footer views on screen (titles become labels).
    std::shared_ptr<View> headerViewForSection(int section) const;
    std::shared_ptr<View> footerViewForSection(int section) const;

    void layoutSubviews() override;

private:
    friend class TableViewCell;
    struct Section {
        float top = 0, headerHeight = 0, footerHeight = 0;
        std::vector<float> rowTops, rowHeights;
        std::shared_ptr<View> header, footer;
        float bottom() const;
    };
    void didScroll() override { tile(); }
    void measure();
    void tile();
    void configure(TableViewCell& cell, IndexPath path);
    void enqueue(std::shared_ptr<TableViewCell> cell);
    std::shared_ptr<View> sectionLabel(std::optional<std::string> const& title, bool header) const;
    void cellTapped(TableViewCell& cell, Point where);
    void commitDelete(TableViewCell& cell);

    TableViewStyle style_;
    float rowHeight_ = 44;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::optional<IndexPath> selected_;
    std::shared_ptr<View> tableHeader_;
    bool editing_ = false, tiling_ = false, measured_ = false;
    float tiledWidth_ = -1;
};

}  // namespace platform::ui
