/*
 * Drives a TableView inside a Window and checks which cells exist, where they sit and which calls
 * come back. Tests change the row counts in a shared Source and then tell the table, through
 * reloadData or deleteRowsAtIndexPaths, so counts and table agree. Touches enter through the
 * window, and the results are read from the table or from the Source's call log. The main run loop
 * runs on a test clock, so an animation moves on only when a test advances it.
 */
#include "platform/ui/TableView.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

class Source : public TableViewDataSource, public TableViewDelegate {
public:
    // One entry per section, holding its row count. The braces make a single section of 20 rows,
    // not 20 sections.
    std::vector<int> rows{20};
    std::vector<std::string> headers, footers;
    // Counts cells built here, not cells handed back by the table, so it shows how well reuse
    // works.
    int made = 0;
    std::vector<std::string> calls;

    int numberOfSectionsInTableView(TableView&) override { return int(rows.size()); }
    // Unchecked: s must be below rows.size().
    int tableViewNumberOfRowsInSection(TableView&, int s) override { return rows[std::size_t(s)]; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, IndexPath p) override {
        // The identifier must match the one given to the constructor below, or no cell would ever
        // be found for reuse.
        auto cell = t.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "row");
            ++made;
        }
        // A reused cell still carries its former row's text. The text also keeps the path the cell
        // was bound with, which lets the deletion test tell a moved cell from a rebound one.
        cell->textLabel()->setText(std::to_string(p.section) + ":" + std::to_string(p.row));
        // Set in both cases, since a cell that once showed row 1 would otherwise keep its button.
        cell->setAccessoryType(p.row == 1 ? TableViewCellAccessory::DetailDisclosureButton
                                          : TableViewCellAccessory::None);
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int s) override {
        // The list may be shorter than the sections: those past its end get no title. An empty
        // string inside it still counts as a title and takes up space.
        if (std::size_t(s) < headers.size())
            return headers[std::size_t(s)];
        return std::nullopt;
    }
    std::optional<std::string> tableViewTitleForFooterInSection(TableView&, int s) override {
        if (std::size_t(s) < footers.size())
            return footers[std::size_t(s)];
        return std::nullopt;
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, int style, IndexPath p) override {
        calls.push_back("commit " + std::to_string(style) + " " + std::to_string(p.row));
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath p) override {
        calls.push_back("select " + std::to_string(p.row));
    }
    void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath p) override {
        calls.push_back("accessory " + std::to_string(p.row));
    }
};

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(clock);
        table->setDataSource(source);
        table->setTableDelegate(source);
        window->addSubview(table);
    }
    void TearDown() override { RunLoop::main().reset(); }

    // Gives "-" for a row that has no cell at the moment.
    std::string labelAt(IndexPath p) const {
        auto c = table->cellForRowAtIndexPath(p);
        return c ? c->textLabel()->text() : "-";
    }
    void tap(Point p) {
        window->touchDown(1, p);
        window->touchUp(1, p);
    }

    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(1.0);
    std::shared_ptr<Window> window = std::make_shared<Window>();
    // At 44 points a row, 440 points show exactly ten rows when the offset is a multiple of 44.
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 440});
    std::shared_ptr<Source> source = std::make_shared<Source>();
};

}  // namespace

TEST_F(TableViewTest, OnlyRowsOnScreenHaveCellsAndScrolledAwayCellsAreReused) {
    source->rows = {1000};
    table->reloadData();
    EXPECT_EQ(table->contentSize().height, 44000);
    ASSERT_EQ(table->visibleCells().size(), 10u);
    EXPECT_EQ(labelAt({0, 9}), "0:9");
    // A step of 37 does not divide 44, so the top row gets cut at many different heights. At y =
    // 74, for example, the first row on screen is int(74 / 44) = 1.
    for (float y = 0; y <= 44000 - 440; y += 37) {
        table->setContentOffset({0, y});
        auto paths = table->indexPathsForVisibleRows();
        ASSERT_FALSE(paths.empty());
        EXPECT_EQ(paths.front().row, int(y / 44));
        EXPECT_EQ(paths.back().row - paths.front().row + 1, int(paths.size())) << "rows on screen are contiguous";
        EXPECT_EQ(table->cellForRowAtIndexPath(paths.front())->frame().y(), float(paths.front().row * 44));
    }
    // Far past the end, the last row must still be showing.
    table->setContentOffset({0, 1e9});
    EXPECT_EQ(table->indexPathsForVisibleRows().back().row, 999);
    // Ten rows fit exactly and an offset between rows shows eleven, so twelve allows one cell in
    // passing.
    EXPECT_LE(source->made, 12) << "no more cells than fit on screen plus one";
    // The wheel scrolls as the plain scroll view does.
    table->setContentOffset({0, 0});
    window->wheel({100, 100}, 0, 2);
    EXPECT_EQ(table->contentOffset().y, 2 * ScrollView::kWheelStepPoints);
    EXPECT_EQ(labelAt({0, 1}), "0:1");
}

TEST_F(TableViewTest, SectionsPlaceHeadersRowsAndFooters) {
    source->rows = {2, 0, 3};
    source->headers = {"First", "", "Third"};
    source->footers = {"Foot"};
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 3);
    auto header = std::dynamic_pointer_cast<Label>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), "First");
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 22);
    EXPECT_EQ(table->footerViewForSection(0)->frame().y(), 22 + 88);
    // Section 0 takes 22 + 88 + 22 for header, two rows and footer. The empty title of section 1
    // still takes 22 and the header of section 2 another 22, so its first row starts at 176.
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}).y(), 22 + 88 + 22 + 22 + 22);
    EXPECT_EQ(table->footerViewForSection(2), nullptr);
    // Section 1 exists without rows and section 5 does not exist; both give an empty rectangle.
    EXPECT_TRUE(table->rectForRowAtIndexPath({1, 0}).isEmpty());
    EXPECT_TRUE(table->rectForRowAtIndexPath({5, 0}).isEmpty());
}

TEST_F(TableViewTest, SelectionScrollingAndTaps) {
    table->reloadData();
    table->selectRowAtIndexPath(IndexPath{0, 4}, false, TableViewScrollPosition::None);
    EXPECT_EQ(table->contentOffset().y, 0) << "selecting does not scroll";
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 4})->isSelected());
    table->selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 4})->isSelected());

    table->scrollToRowAtIndexPath({0, 12}, TableViewScrollPosition::Middle, false);
    // The row's middle is at 550; less half the table's height, that is 330, which is within the
    // largest offset of 440.
    EXPECT_EQ(table->contentOffset().y, 12 * 44 + 22 - 220);
    // Centring row 19 would need 638, so the offset stops at 880 - 440 = 440.
    table->scrollToRowAtIndexPath({0, 19}, TableViewScrollPosition::Middle, true);
    clock->advance(2);
    EXPECT_EQ(table->contentOffset().y, 20 * 44 - 440) << "animated, and kept within the content";

    // At offset zero, window points and content points are the same, so the taps can be worked out
    // from row heights.
    table->setContentOffset({0, 0});
    tap({100, 3 * 44 + 10});
    tap({300, 44 + 20});  // the detail button of row 1
    tap({100, 44 + 20});  // the same row away from its button
    EXPECT_EQ(source->calls, (std::vector<std::string>{"select 3", "accessory 1", "select 1"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    // The selection is gone at once, even when animated: the clock is not advanced before the
    // check.
    table->deselectRowAtIndexPath({0, 1}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, DeletingSlidesTheRowAwayAndMovesTheRestUp) {
    table->reloadData();
    // Both cells are held from before the deletion, so that the checks can compare the views
    // themselves.
    auto gone = table->cellForRowAtIndexPath({0, 3});
    auto below = table->cellForRowAtIndexPath({0, 4});
    table->selectRowAtIndexPath(IndexPath{0, 6}, false, TableViewScrollPosition::None);
    // The source must already answer 19 when the table is told that one of its 20 rows went.
    source->rows = {19};
    table->deleteRowsAtIndexPaths({{0, 3}}, TableViewRowAnimation::Top);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), below) << "the cells below keep their views, one row up";
    EXPECT_EQ(below->textLabel()->text(), "0:4") << "and are not rebound";
    EXPECT_EQ(below->frame().y(), 3 * 44);
    // frame() holds the final place at once, while presentationFrame() is still on its way from
    // 176 to 132.
    EXPECT_GT(below->presentationFrame().y(), 3 * 44) << "still moving";
    EXPECT_EQ(gone->superview(), table) << "sliding away";
    EXPECT_EQ(gone->frame().y(), 2 * 44);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 5})) << "the selection follows its row";
    // The former row 10 comes into view and is bound under its new path, unlike the cells that
    // only moved.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 9})->textLabel()->text(), "0:9") << "a new row filled the end";
    clock->advance(TableView::kRowAnimationSeconds + 0.1);
    EXPECT_EQ(gone->superview(), nullptr);
    // The removed cell goes to the reuse pool once its slide is over.
    EXPECT_EQ(table->reusableCellCount(), 1u);
    EXPECT_EQ(table->contentSize().height, 19 * 44);
}

TEST_F(TableViewTest, EditingShowsDeleteButtonsThatCommit) {
    table->reloadData();
    table->setEditing(true);
    auto cell = table->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(cell->showsDeleteButton());
    window->layoutIfNeeded();
    EXPECT_LT(cell->contentView()->frame().width(), 320);
    // With no target view the result is in window coordinates, which is what tap() takes.
    Rect b = cell->deleteButton()->convertRectToView(cell->deleteButton()->bounds(), nullptr);
    tap(b.center());
    // The source only logs the commit and keeps its 20 rows.
    EXPECT_EQ(source->calls, (std::vector<std::string>{"commit 1 2"}));
    table->setEditing(false);
    EXPECT_FALSE(cell->showsDeleteButton());
    window->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame().width(), 320);
}

TEST_F(TableViewTest, HeaderViewComesBeforeTheRowsAndSpansTheTable) {
    auto header = std::make_shared<View>(Rect{0, 0, 100, 44});
    table->setTableHeaderView(header);
    source->rows = {3};
    table->reloadData();
    EXPECT_EQ(header->superview(), table);
    EXPECT_EQ(header->frame(), (Rect{0, 0, 320, 44}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 44);
    EXPECT_EQ(table->contentSize().height, 44 + 3 * 44);
    // The rows move back up without a reload.
    table->setTableHeaderView(nullptr);
    EXPECT_FALSE(header->superview());
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 0);
}
