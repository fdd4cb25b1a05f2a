// The browser's row cell: its hidden buttons and their forwards.
#include "libraries/samplebrowser/DJSB_TableViewCell.h"

#include "libraries/support/LibraryRig.h"
#include "platform/ui/Button.h"
#include "widgets/buttons/UXSwitches.h"

#include <gtest/gtest.h>

using library_test::LibraryRig;
using namespace platform::ui;

namespace {

// A plain table delegate that knows nothing of the row buttons. The cells come with those buttons
// hidden, so the ones to be tapped are shown here.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, IndexPath p) override {
        auto cell = DJSB_TableViewCell::initOrReuseForTableViewForIndexPath(t, p);
        cell->textLabel()->setText("Row " + std::to_string(p.row));
        // The play button lies over the delete button: a screen shows one of them.
        cell->rowDeleteButton()->setHidden(false);
        cell->rowExportButton()->setHidden(false);
        return cell;
    }
};

// The same rows with the button calls added. It says it answers delete and export but leaves play
// alone, so the log shows both what is forwarded and what is held back.
class AnsweringRows : public Rows, public DJSB_TableViewCellDelegate {
public:
    void tableViewDeleteIndexPath(TableView&, IndexPath p) override {
        calls.push_back("delete " + std::to_string(p.row));
    }
    void tableViewExportIndexPath(TableView&, IndexPath p) override {
        calls.push_back("export " + std::to_string(p.row));
    }
    bool answersTableViewDeleteIndexPath() const override { return true; }
    bool answersTableViewExportIndexPath() const override { return true; }
    std::vector<std::string> calls;
};

}  // namespace

// The buttons are placed from the right edge and the middle of the size the cell is made with. At
// 320 by 44 the delete button starts at x 245, y 3.5; at 480 by 60 it starts at x 405, y 11.5.
TEST(DJSB_TableViewCell, ButtonsArePlacedFromTheRowAndKeepTheirLeftEdges) {
    LibraryRig rig;
    for (Size made : {Size{320, 44}, Size{480, 60}}) {
        // Adds the width to any failure message, to tell which of the two sizes it came from.
        SCOPED_TRACE(made.width);
        auto cell = DJSB_TableViewCell::initDJSBCellWithIdentifier("Cell", made);
        EXPECT_EQ(cell->reuseIdentifier(), "Cell");
        EXPECT_EQ(cell->textLabel()->text(), "-");
        float const W = cell->contentView()->bounds().width(), H = cell->contentView()->bounds().height();
        EXPECT_EQ(W, made.width);
        EXPECT_EQ(H, made.height);
        EXPECT_EQ(cell->rowDeleteButton()->frame(), (Rect{W - 75, H / 2 - 18.5f, 65, 35}));
        EXPECT_EQ(cell->rowPlayButton()->frame(), (Rect{W - 70, H / 2 - 21, 40, 40}));
        EXPECT_EQ(cell->rowExportButton()->frame(), (Rect{W - 174, H / 2 - 20, 72, 40}));
        EXPECT_TRUE(cell->rowDeleteButton()->isHidden());
        EXPECT_TRUE(cell->rowPlayButton()->isHidden());
        EXPECT_TRUE(cell->rowExportButton()->isHidden());
        EXPECT_EQ(cell->rowExportButton()->titleForState(ControlState::Normal), "Export");
        // A wider row: the buttons keep their left edges.
        cell->setFrame(Rect{0, 0, made.width + 200, made.height});
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->rowDeleteButton()->frame().x(), W - 75);
        EXPECT_EQ(cell->rowExportButton()->frame().x(), W - 174);
    }
}

// The cell finds its receiver through the table's delegate, and forwards a tap only after a short
// delay. The table has to be in the window and loaded before its cell can be tapped.
TEST(DJSB_TableViewCell, AButtonForwardsOnceAHundredthLaterOnlyToADelegateThatAnswers) {
    LibraryRig rig;
    auto table = std::make_shared<TableView>(Rect{0, 40, 320, 300});
    auto rows = std::make_shared<AnsweringRows>();
    table->setDataSource(std::static_pointer_cast<TableViewDataSource>(rows));
    table->setTableDelegate(std::static_pointer_cast<TableViewDelegate>(rows));
    rig.shell.main().view()->addSubview(table);
    table->reloadData();
    auto cell = std::dynamic_pointer_cast<DJSB_TableViewCell>(table->cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->rowIndexPath().row, 2);
    EXPECT_EQ(cell->rowTableView(), table);
    EXPECT_EQ(cell->rowPlayButton()->frame().x(), 320 - 70);  // made at the table's width
    rig.tapCentre(*cell->rowDeleteButton());
    // Nothing may be forwarded within the tap itself; 0.011 s is just past the hundredth the cell
    // waits.
    EXPECT_TRUE(rows->calls.empty());
    rig.step(0.011);
    EXPECT_EQ(rows->calls, std::vector<std::string>{"delete 2"});
    // Export fires at touch-down; play is not answered by this delegate.
    rig.window().touchDown(1, cell->rowExportButton()->convertPointToView({5, 5}, nullptr));
    rig.step(0.02);
    rig.window().touchUp(1, cell->rowExportButton()->convertPointToView({5, 5}, nullptr));
    // Called directly because the play button is hidden in these rows.
    cell->onRowPlay();
    rig.step(0.05);
    EXPECT_EQ(rows->calls, (std::vector<std::string>{"delete 2", "export 2"}));

    // A delegate without the row buttons' calls hears nothing, and nothing breaks.
    auto plain = std::make_shared<Rows>();
    // This object has no DJSB_TableViewCellDelegate side at all, unlike the earlier one, which has
    // it but does not answer play. The old log must stay at two calls.
    table->setTableDelegate(std::static_pointer_cast<TableViewDelegate>(plain));
    cell->onRowDelete();
    rig.step(0.05);
    EXPECT_EQ(rows->calls.size(), 2u);
}
