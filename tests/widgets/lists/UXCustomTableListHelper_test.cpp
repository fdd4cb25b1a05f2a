/*
 * Checks a list helper that fills a table with one view controller per row, reuses the cells and
 * keeps a single selection. The fixture writes row layouts of two heights, registers the row
 * classes and connects class name, owner, delegate and table; a test then sets the count, which
 * makes the table load its visible rows. Rows and delegate write to one shared log, so its order
 * shows who was told what. Row controllers are looked up through the list, which finds only rows
 * on screen.
 */
#include "widgets/lists/UXCustomTableListHelper.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Window.h"
#include "support/ScopedResources.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace platform::ui;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

std::vector<std::string> gLog;

class RowA : public UXCustomTableElementViewController {
public:
    // Counts constructions of both row classes, since RowB runs this constructor too; tests use it
    // to see how many controllers were made instead of reused.
    static inline int made = 0;
    RowA() { ++made; }
    virtual char const* kind() const { return "A"; }
    void elementDidLoad() override { gLog.push_back(std::string("load ") + std::to_string(elementIndex())); }
    void cellDidChangeSelect() override {
        gLog.push_back("select " + std::to_string(elementIndex()) + (isSelected() ? " on" : " off"));
    }
};

class RowB : public RowA {
public:
    char const* kind() const override { return "B"; }
};

class Owner : public Object, public UXCustomTableListHelperDelegate {
public:
    bool chooses = false;
    void onHelperSelectionChanged() override { gLog.push_back("delegate"); }
    bool respondsToGetViewControllerClassForElement() const override { return chooses; }
    std::optional<std::string> getViewControllerClassForElement(int row) override {
        // Row 4 is even and would get no name; asked first, it gives a name that nobody
        // registered. Both answers lead to the common class.
        if (row == 4)
            return "NoSuchRow";
        if (row % 2 == 1)
            return "RowB";
        return std::nullopt;
    }
};

class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(clock);
        std::filesystem::create_directories(folder.path() / "layouts");
        // The heights differ so that a row measured by the wrong class would show as 80 instead of
        // 50.
        layout("RowA", 50);
        layout("RowB", 80);
        LayoutRegistry::registerClass<RowA>("RowA");
        LayoutRegistry::registerClass<RowB>("RowB");
        window->addSubview(table);
        list->setCommonViewControllerName("RowA");
        list->setCommonID(owner);
        list->setDelegate(owner);
        list->setTableView(table);
        gLog.clear();
        RowA::made = 0;
    }
    void TearDown() override { RunLoop::main().reset(); }
    void layout(std::string const& name, int height) {
        std::ofstream(folder.path() / "layouts" / (name + ".xml"))
            << "<layout><object class=\"View\" outlet=\"view\" frame=\"0 0 320 " << height << "\"/></layout>";
    }
    std::shared_ptr<RowA> row(int i) const {
        return std::dynamic_pointer_cast<RowA>(list->getViewControllerForIndex(i));
    }
    std::vector<int> shownIndices(int from, int to) const {
        std::vector<int> out;
        // Both ends are included. A row without a controller becomes -99, which keeps the result's
        // length and makes the gap visible in a comparison.
        for (int i = from; i <= to; ++i)
            out.push_back(row(i) ? row(i)->elementIndex() : -99);
        return out;
    }

    orbel::test::TempFolder folder{"lists"};
    orbel::test::ScopedResources resources{folder.path()};
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(1.0);
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 350});  // 7 rows of 50
    std::shared_ptr<UXCustomTableListHelper> list = UXCustomTableListHelper::helper();
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

}  // namespace

TEST_F(ListTest, RowsAreControllersOfTheCommonClassWithTheMeasuredHeight) {
    list->setArrayForElements({std::string("zero"), std::string("one")});
    // Ten rows with only two array elements: rows from 2 on still load, but have an empty element
    // object. At 50 each the content is 500 high, and a table of 350 shows rows 0 to 6.
    list->setCount(10);
    EXPECT_EQ(list->cellHeight(), 50);
    EXPECT_EQ(table->contentSize().height, 500);
    ASSERT_EQ(table->visibleCells().size(), 7u);
    auto r1 = row(1);
    ASSERT_TRUE(r1);
    EXPECT_STREQ(r1->kind(), "A");
    EXPECT_EQ(r1->nibName(), "RowA");
    EXPECT_EQ(r1->commonID(), owner);
    EXPECT_EQ(r1->helper(), list);
    EXPECT_EQ(r1->parentTable(), table);
    EXPECT_EQ(r1->cell(), table->cellForRowAtIndexPath({0, 1}));
    EXPECT_EQ(r1->view()->superview(), r1->cell()->contentView());
    EXPECT_EQ(r1->cell()->selectionStyle(), TableViewCellSelectionStyle::None);
    EXPECT_EQ(std::any_cast<std::string>(r1->elementArrayObject()), "one");
    EXPECT_FALSE(row(2)->elementArrayObject().has_value()) << "past the array: nothing";
    EXPECT_EQ(row(8), nullptr) << "off screen";
    EXPECT_EQ(gLog, (std::vector<std::string>{"load 0", "load 1", "load 2", "load 3", "load 4", "load 5", "load 6"}));

    std::weak_ptr<Owner> watch = owner;
    // The fixture holds the one owning pointer, so the object dies here if list and rows keep only
    // weak ones.
    owner.reset();
    EXPECT_TRUE(watch.expired()) << "neither the list nor its rows own the owner and delegate";
    EXPECT_EQ(r1->commonID(), nullptr);
    list->setSelected(3);  // no delegate left: nothing to tell
}

TEST_F(ListTest, TwoListsNeverExchangeCells) {
    list->setCount(10);
    auto other = UXCustomTableListHelper::helper();
    EXPECT_NE(other->reuseCellIdentifier(), list->reuseCellIdentifier());
    EXPECT_EQ(list->reuseCellIdentifier().rfind("ReuseID", 0), 0u);
    EXPECT_EQ(list->reuseCellIdentifier().size(), 15u);
    // The same table handed over to another list of another class: the first
    // list's cells wait in the pool, and the second list never gets them.
    other->setCommonViewControllerName("RowB");
    other->setTableView(table);
    other->setCount(10);
    for (auto const& cell : table->visibleCells()) {
        auto c = std::dynamic_pointer_cast<UXCustomTableCell>(cell)->elementViewController();
        EXPECT_EQ(c->helper(), other);
        EXPECT_STREQ(std::dynamic_pointer_cast<RowA>(c)->kind(), "B");
    }
    // A list made where an old one lay still has an identifier of its own.
    std::string old = other->reuseCellIdentifier();
    other.reset();
    EXPECT_NE(UXCustomTableListHelper::helper()->reuseCellIdentifier(), old);
}

TEST_F(ListTest, ClassesChosenPerRowStayApartAndKeepTheCommonHeight) {
    owner->chooses = true;
    list->setCount(100);
    // Jumping down and back to 0 sends cells through the pool, so a cell of the wrong class or
    // with an old index would show up. Row 21 at offset 1000 is odd: class B, yet 50 high although
    // its layout says 80.
    for (float y : {0.f, 1000.f, 2500.f, 0.f}) {
        table->setContentOffset({0, y});
        for (auto const& p : table->indexPathsForVisibleRows()) {
            EXPECT_EQ(table->rectForRowAtIndexPath(p).height(), 50) << "the common class's height for row " << p.row;
            auto c = row(p.row);
            ASSERT_TRUE(c);
            EXPECT_STREQ(c->kind(), p.row % 2 == 1 ? "B" : "A") << "row " << p.row;
            EXPECT_EQ(c->elementIndex(), p.row);
        }
    }
    auto cell4 = table->cellForRowAtIndexPath({0, 4});
    EXPECT_EQ(cell4->reuseIdentifier(), list->reuseCellIdentifier()) << "an unknown class falls back to the common one";
    // A chosen class adds its name to the identifier, which keeps its cells out of the pool of the
    // common class.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->reuseIdentifier(), list->reuseCellIdentifier() + "RowB");
}

TEST_F(ListTest, SelectionTellsTheRowsAndOnlySetSelectedTellsTheDelegate) {
    list->setCount(10);
    EXPECT_EQ(list->selected(), -1);
    gLog.clear();
    list->setSelected(2);
    EXPECT_EQ(gLog, (std::vector<std::string>{"select 2 on", "delegate"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    gLog.clear();
    list->setSelectedNoAction(-1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"select 2 off"}));
    EXPECT_FALSE(table->indexPathForSelectedRow());
    gLog.clear();
    // The first call logs once, as nothing was selected before. The second tells row 5 twice, as
    // the old row and as the new one, and it is selected both times.
    list->setSelectedNoAction(5);
    list->setSelectedNoAction(5);
    EXPECT_EQ(gLog, (std::vector<std::string>{"select 5 on", "select 5 on", "select 5 on"})) << "the same row twice";
    gLog.clear();
    row(1)->selectCell();
    EXPECT_EQ(gLog, (std::vector<std::string>{"select 5 off", "select 1 on", "delegate"}));
    gLog.clear();
    // Ten rows allow 0 to 9, and -1 for none; 10 and -2 lie just outside, change nothing and tell
    // nobody.
    list->setSelected(10);  // no such row
    list->setSelected(-2);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(list->selected(), 1);
    EXPECT_TRUE(row(1)->isSelected());
    list->setSelectedNoAction(9);  // off screen: only the old row hears of it
    // Row 9 begins at 450, so centring asks for 450 + 25 - 175 = 300, and the content's end limits
    // it to 500 - 350 = 150.
    list->showSelection();
    EXPECT_EQ(table->contentOffset().y, 500 - 350) << "the middle, kept within the content";
    list->setSelectedNoAction(-1);
    table->setContentOffset({0, 0});
    list->showSelectionAnimated();
    clock->advance(1);
    EXPECT_EQ(table->contentOffset().y, 0) << "no selection: no scroll";
}

TEST_F(ListTest, DeletingARowRenumbersTheControllersOnScreen) {
    list->setCount(10);
    list->setSelectedNoAction(5);
    auto old3 = row(3), old4 = row(4), old6 = row(6);
    // Rows 0 to 6 are on screen. Controllers past the deleted row drop their index by one, 4 to 3
    // and 6 to 5, and the deleted row's own goes from 3 to 2 while it slides away.
    list->updateCountByDeletingIndex(3);
    EXPECT_EQ(list->count(), 9);
    EXPECT_EQ(list->selected(), 5) << "the owner adjusts the selection";
    EXPECT_EQ(old3->elementIndex(), 2) << "sliding away";
    EXPECT_EQ(old4->elementIndex(), 3);
    EXPECT_EQ(old6->elementIndex(), 5);
    EXPECT_EQ(row(3), old4) << "moved up without being bound again";
    EXPECT_EQ(shownIndices(0, 5), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(row(6)->elementIndex(), 6) << "the row that came on screen was bound afresh";
    list->updateCountByDeletingIndex(9);  // no such row
    list->updateCountByDeletingIndex(-1);
    EXPECT_EQ(list->count(), 9);
    clock->advance(1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 9);
}

TEST_F(ListTest, ReusedCellsForTheirOwnRowStillLoadAndReloadsReachTheRowsOnScreen) {
    list->setCount(10);
    auto r2 = row(2);
    auto path = r2->cellPath();
    gLog.clear();
    // Each row is loaded again although its cell returns to the same index; skipping the load for
    // an unchanged index would leave old content on screen.
    list->setCount(10);  // the rows come back from the pool for the same rows
    EXPECT_EQ(row(2), r2);
    EXPECT_EQ(r2->cellPath(), path);
    EXPECT_EQ(gLog.size(), 7u);
    EXPECT_EQ(RowA::made, 7 + 1) << "one measured, seven shown, none more";
    gLog.clear();
    list->reloadVisibleItems();
    EXPECT_EQ(gLog, (std::vector<std::string>{"load 0", "load 1", "load 2", "load 3", "load 4", "load 5", "load 6"}));
    gLog.clear();
    // Row 8 is off screen, and after the count drops to 0 there is no row at all, so none of the
    // three calls loads anything.
    list->reloadCellForIndex(8);
    list->setCount(0);
    list->reloadVisibleItems();
    EXPECT_TRUE(gLog.empty());
}

TEST_F(ListTest, ScrollingAThousandRowsMakesNoMoreControllersThanFitPlusTwo) {
    list->setCount(1000);
    // Steps of 120 are 2.4 rows, so a row is often cut at both ends and eight are visible: at 120,
    // rows 2 to 9. Subtracting 1 below leaves out the controller made for measuring.
    for (float y = 0; y <= 50000; y += 120)
        table->setContentOffset({0, y});
    EXPECT_EQ(table->indexPathsForVisibleRows().back().row, 999);
    EXPECT_LE(RowA::made - 1, 7 + 2);
}

TEST_F(ListTest, AClassOfNoNameGivesEmptyRowsOfTheTablesHeight) {
    list->setCommonViewControllerName("Missing");
    list->setCount(3);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}).height(), table->rowHeight());
    EXPECT_EQ(table->visibleCells().size(), 3u);
    EXPECT_EQ(list->getViewControllerForIndex(0), nullptr);
    list->setSelected(1);
    list->reloadVisibleItems();
    EXPECT_EQ(gLog, (std::vector<std::string>{"delegate"}));
}

TEST_F(ListTest, ALayoutFileMakesTheListAndConnectsItsTable) {
    UXCustomTableListHelper::registerLayoutClasses();
    UXCustomTableListHelper::registerLayoutClasses();
    auto objects = LayoutLoader::loadText(
        "<layout><object class=\"TableView\" id=\"t\" frame=\"0 0 320 200\"/>"
        "<object class=\"UXCustomTableListHelper\" id=\"l\"/>"
        "<connect source=\"#l\" outlet=\"tableView\" destination=\"#t\"/></layout>",
        "list.xml", *owner);
    ASSERT_EQ(objects.size(), 2u);
    auto loaded = std::dynamic_pointer_cast<UXCustomTableListHelper>(objects[1]);
    ASSERT_TRUE(loaded);
    // Connecting the outlet also makes the list the table's data source. Objects come back in file
    // order, table first.
    EXPECT_EQ(loaded->tableView(), objects[0]);
    EXPECT_EQ(loaded->selected(), -1);
    EXPECT_EQ(loaded->tableView()->dataSource().get(), static_cast<TableViewDataSource*>(loaded.get()));
}
