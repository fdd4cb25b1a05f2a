/*
 * Drives one builder that is both data source and delegate of a table, and checks what comes out:
 * control frames, cell styles, footer heights, toggle groups, row actions, keyboard order and
 * pushed pages. The fixture gives each test a window, a 320 by 480 table, the table's entry in the
 * builder and a first section. Tests add rows to the section, turn them into controls and reload
 * the table, since the built cells and frames are what they compare. Taps arrive either as touches
 * on the window or as direct calls of the delegate methods, and the actions they set off are read
 * back from a list of strings.
 */
#include "widgets/tables/UXTableHelper.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

// The target of the rows' actions. It writes down each call as text, so one comparison checks
// which actions ran, in what order and with what argument.
class Actions : public Object {
public:
    std::vector<std::string> calls;
    // The object must hold an int: any_cast throws for another type. An object of 7 is recorded as
    // "tapped 7", and a call without an object as plain "tapped".
    void tapped(std::any object) {
        calls.push_back(object.has_value() ? "tapped " + std::to_string(std::any_cast<int>(object)) : "tapped");
    }
    void plain() { calls.push_back("plain"); }
    void deleted(std::any object) { calls.push_back(object.has_value() ? "deleted with object" : "deleted"); }
    void group() { calls.push_back("group"); }
    // The prefix shows whether a text went through the localizer, and how often: a second pass
    // would give "T:T:".
    std::string translate(std::string text) { return "T:" + text; }
};

// A blank picture of w by h pixels. cairo hands out the surface with one reference, and this
// function gives that one up once the image is made.
std::shared_ptr<Image> imageOf(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto image = Image::withSurface(s, 1);
    cairo_surface_destroy(s);
    return image;
}

class TableHelperTest : public ::testing::Test {
protected:
    // The run loop takes the test clock first, so that what the views schedule afterwards runs on
    // test time. The table needs its entry in the builder before a section can be added, and the
    // section made here is section 0 in the tests that keep it.
    void SetUp() override {
        RunLoop::main().reset(clock);
        window->addSubview(table);
        entry = builder->addForTable(table);
        table->setDataSource(builder);
        table->setTableDelegate(builder);
        section = entry->addSectionWithFooter("Section", std::nullopt);
    }
    // The first responder belongs to the keyboard and not to the fixture, so a text field left
    // active would still hold it in the next test. It resigns while the window and the clock are
    // still in place.
    void TearDown() override {
        if (auto r = keyboard::firstResponder())
            r->resignFirstResponder();
        RunLoop::main().reset();
    }
    // Reloads before it fetches, because a change to a row shows only in a cell built after it. A
    // cell from an earlier call may be out of date, so the tests fetch again after each change.
    std::shared_ptr<TableViewCell> cellFor(IndexPath p) {
        table->reloadData();
        return table->cellForRowAtIndexPath(p);
    }
    Rect frameIn(View& control) { return control.frame(); }

    // Time moves only when a test advances this clock, which makes animations end at a known
    // point.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(1.0);
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 480});
    std::shared_ptr<UXTableHelper> builder = std::make_shared<UXTableHelper>();
    std::shared_ptr<Actions> actions = std::make_shared<Actions>();
    std::shared_ptr<UXTableHelperSections> entry;
    std::shared_ptr<UXTableHelperSection> section;
};

}  // namespace

// Goes through the kinds of row one at a time, adding each below the last, so the row numbers in
// cellFor run from 0 to 5. The expected frames are in the content view's coordinates, for a row 44
// high and, without an accessory, 320 wide.
TEST_F(TableHelperTest, ControlsArePlacedByKind) {
    EXPECT_EQ(builder->preferredCellWidth(), 290);
    EXPECT_EQ(builder->preferredLabelWidth(), 160);
    EXPECT_EQ(UXTableHelper(true).preferredCellWidth(), 390);
    EXPECT_EQ(UXTableHelper(true).preferredFooterLabelOriginX(), 54);

    auto sw = section->addRow("Switch");
    sw->becomeSwitch(true);
    auto cell = cellFor({0, 0});
    EXPECT_EQ(cell->contentView()->bounds(), (Rect{0, 0, 320, 44}));
    // The switch ends at the right edge, 241 + 79 = 320, and is centred in height: (44 - 27) / 2 =
    // 8.5. The right margin of 10 set below moves it to 231.
    EXPECT_EQ(sw->switchObject()->frame(), (Rect{241, 8.5f, 79, 27}));
    EXPECT_EQ(sw->switchObject()->superview(), cell->contentView());
    EXPECT_EQ(cell->textLabel()->text(), "Switch");
    EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::None);
    sw->setContentRightMargin(10);
    cellFor({0, 0});
    EXPECT_EQ(sw->switchObject()->frame().x(), 231);

    auto slider = section->addRow("Slider");
    slider->becomeSlider(0.5f);
    cellFor({0, 1});
    // The slider ends at the preferred cell width, 160 + 130 = 290, and sits at (44 - 30) / 2 = 7.
    // A disclosure indicator moves it 15 points to the left, to 145.
    EXPECT_EQ(slider->sliderObject()->frame(), (Rect{160, 7, 130, 30}));
    slider->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
    cellFor({0, 1});
    EXPECT_EQ(slider->sliderObject()->frame().x(), 145);
    // Of these bounds the left edge of 100 counts. The width of 1 gives way to the space up to the
    // right margin, and the height of 0 to the row's 44.
    slider->setSliderBounds({100, 0, 1, 0});
    slider->setContentRightMargin(5);
    auto sliderCell = cellFor({0, 1});
    EXPECT_EQ(slider->sliderObject()->frame(),
              (Rect{100, 0, sliderCell->contentView()->bounds().width() - 100 - 5, 44}));

    auto field = section->addRow("Name");
    field->becomeTextFieldWithPlaceHolder("Ann", "your name");
    cellFor({0, 2});
    EXPECT_EQ(field->textFieldObject()->frame(), (Rect{310, 0, 0, 44})) << "its own width, at the right";
    EXPECT_EQ(field->textFieldObject()->placeholder(), "your name");
    field->setTitle("");
    cellFor({0, 2});
    // After the title change the field runs from 10 to 310, ten points clear of both sides.
    EXPECT_EQ(field->textFieldObject()->frame(), (Rect{10, 0, 300, 44}));
    // Only the left edge is taken from these bounds: the field then fills the row's height and
    // reaches the right edge, 320 - 120 = 200 wide.
    field->setTextFieldBounds({120, 5, 10, 10});
    cellFor({0, 2});
    EXPECT_EQ(field->textFieldObject()->frame(), (Rect{120, 0, 200, 44}));

    auto text = section->addRow("Notes");
    text->becomeTextView("a\nb");
    cellFor({0, 3});
    // The right edge stays at 310, so a view 100 wide starts at 210.
    EXPECT_EQ(text->textViewObject()->frame(), (Rect{310 - 100, 10, 100, 64}));

    auto button = section->addRow("Go");
    button->setBeButton(true);
    auto buttonCell = cellFor({0, 4});
    // An assertion that stops the test, since the next line reads element 0 of this list.
    ASSERT_EQ(buttonCell->contentView()->subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<Label>(buttonCell->contentView()->subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Go");
    // A button's title is drawn by a label of its own that covers the whole content view.
    EXPECT_EQ(label->frame(), (Rect{0, 0, 320, 44}));
    EXPECT_EQ(label->textColor(), (Color{0, 0.25f, 0.5f, 1}));
    EXPECT_EQ(buttonCell->textLabel()->text(), "");
    EXPECT_EQ(buttonCell->selectionStyle(), TableViewCellSelectionStyle::Blue);
    button->setButtonIsEnabled(false);
    // Being disabled shows as a cell that no longer highlights. The row is still a button, and the
    // next step puts it into its loading state while disabled.
    EXPECT_EQ(cellFor({0, 4})->selectionStyle(), TableViewCellSelectionStyle::None);
    button->setContentIsLoading(true);
    buttonCell = cellFor({0, 4});
    auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(buttonCell->contentView()->subviews().at(0));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    // The spinner takes the place of the label and is centred both ways: (320 - 20) / 2 = 150 and
    // (44 - 20) / 2 = 12.
    EXPECT_EQ(spinner->frame(), (Rect{150, 12, 20, 20}));
    EXPECT_EQ(buttonCell->contentView()->subviews().size(), 1u) << "the cell's old views were removed";

    auto plain = section->addRow("Plain");
    plain->setDetail("more");
    auto plainCell = cellFor({0, 5});
    EXPECT_EQ(plainCell->selectionStyle(), TableViewCellSelectionStyle::Blue);
    EXPECT_EQ(plainCell->detailTextLabel()->text(), "more");
    // A row with a view of its own stops highlighting, and the view is stretched over the content
    // view. Marking the cell interactive brings the highlight back while the view stays.
    plain->setSubView(std::make_shared<View>());
    EXPECT_EQ(cellFor({0, 5})->selectionStyle(), TableViewCellSelectionStyle::None);
    EXPECT_EQ(plain->subView()->frame(), (Rect{0, 0, 320, 44}));
    plain->setCellIsInteractive(true);
    EXPECT_EQ(cellFor({0, 5})->selectionStyle(), TableViewCellSelectionStyle::Blue);
}

// Sides are limited to 100 points without enlarging smaller pictures, and the row is 10 higher
// than the picture. 200 x 100 is halved to 100 x 50 in a row of 60, while 50 x 80 keeps its size
// in a row of 90. A null image and one without width both get a box of 100 x 30 in a row of 40.
TEST_F(TableHelperTest, ImagesKeepTheirAspectWithinAHundredPoints) {
    struct Case {
        int w, h;
        Rect frame;
        int rowHeight;
    };
    // Right-aligned at 290 - w, centred on the halved row height.
    for (auto c : {Case{200, 100, {190, 5, 100, 50}, 60}, Case{50, 80, {240, 5, 50, 80}, 90},
                   Case{-1, 0, {190, 5, 100, 30}, 40}, Case{0, 10, {190, 5, 100, 30}, 40}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // Emptying the entry makes each case's row number 0 of section 0 again. The section from
        // the round before is no longer part of the table, so a new one has to be added.
        builder->cleanForTable(table.get());
        section = entry->addSectionWithFooter("Section", std::nullopt);
        auto row = section->addRow("Image");
        // A width of -1 in the table of cases stands for a row without an image.
        row->becomeImage(c.w < 0 ? nullptr : imageOf(c.w, c.h));
        EXPECT_EQ(row->height(), c.rowHeight);
        auto cell = cellFor({0, 0});
        EXPECT_EQ(row->imageViewObject()->frame(), c.frame);
        EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), float(c.rowHeight));
        EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::None);
    }
    // Goes into the section left by the last case, below its row, hence index 1.
    auto sized = section->addRow("Sized");
    sized->becomeImageWithSize(imageOf(10, 10), {64, 33.7f});
    // The row height is a whole number and the fraction is cut off, not rounded: 33.7 gives 33.
    EXPECT_EQ(sized->height(), 33);
    // Explicit bounds replace the computed frame altogether. The disclosure indicator makes the
    // image row highlight, which the rows in the loop above do not.
    sized->setImageBounds({1, 2, 3, 4});
    sized->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
    EXPECT_EQ(cellFor({0, 1})->selectionStyle(), TableViewCellSelectionStyle::Blue);
    EXPECT_EQ(sized->imageViewObject()->frame(), (Rect{1, 2, 3, 4}));
}

TEST_F(TableHelperTest, FootersTitlesAndTheLocalizer) {
    builder->setLocalizerWithSelector(actions, &Actions::translate);
    EXPECT_EQ(builder->localize("x"), "T:x");
    EXPECT_EQ(builder->localize(""), "");
    // Asking again for a table that already has an entry hands back that entry without its
    // sections. The fixture's section is thus out of the table from here on.
    auto titled = builder->addForTableWithTitle(table, "Page");
    EXPECT_EQ(titled, entry) << "the same entry, emptied";
    EXPECT_TRUE(entry->sections().empty());
    EXPECT_EQ(entry->title(), "T:Page");
    auto first = entry->addSectionWithFooter("One", std::string("A footer long enough to wrap over more than one line "
                                                                "at the cell's width of two hundred and ninety"));
    // The last argument turns the localizer off for this section, so its header stays "Two" while
    // the first one reads "T:One".
    auto second = entry->addSectionWithFooterAndLocalize("Two", std::nullopt, false);
    auto row = first->addRow("Row");
    row->setDetail("d");
    EXPECT_EQ(row->title(), "T:Row");
    table->reloadData();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->detailTextLabel()->text(), "T:d");
    EXPECT_EQ(builder->tableViewTitleForHeaderInSection(*table, 0), "T:One");
    EXPECT_EQ(builder->tableViewTitleForHeaderInSection(*table, 1), "Two");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(first->footer().rfind("T:A footer", 0), 0u);
    Rect label = first->footerLabel()->frame();
    EXPECT_EQ(label.x(), 20);
    EXPECT_EQ(label.y(), 10);
    EXPECT_LE(label.width(), 290);
    EXPECT_GT(label.height(), 20) << "wrapped";
    // The label starts 10 below the top of the footer, and the added 20 leaves the same 10 beneath
    // it. A section without a footer text still gets 20, and one past the end gets 0.
    EXPECT_EQ(builder->tableViewHeightForFooterInSection(*table, 0), label.height() + 20);
    EXPECT_EQ(builder->tableViewHeightForFooterInSection(*table, 1), 20);
    EXPECT_EQ(builder->tableViewHeightForFooterInSection(*table, 2), 0);
    EXPECT_EQ(builder->tableViewViewForFooterInSection(*table, 2), nullptr);
    // Indexes out of range are answered with nothing instead of an error: no title for section -1,
    // and a null row for the second row of a section that has one.
    EXPECT_FALSE(builder->tableViewTitleForHeaderInSection(*table, -1));
    EXPECT_EQ(builder->tableViewGetStructRowForIndexPath(*table, {0, 1}), nullptr);
    EXPECT_EQ(table->footerViewForSection(0), first->footerView());
    EXPECT_EQ(first->footerLabel()->superview(), first->footerView());
    // A table that was never added to the builder has no entry and counts as empty.
    EXPECT_EQ(builder->numberOfSectionsInTableView(*std::make_shared<TableView>()), 0);
}

// Both sections use the group name "mode", yet each keeps its own selection. Calls on the builder
// reach the first section that has the group; calls on a section and touches reach the section
// itself.
TEST_F(TableHelperTest, ToggleGroupsOfOneNameInTwoSections) {
    section->addTogglesGroupWithTitles("mode", {"a", "b", "c"});
    auto other = entry->addSectionWithFooter("Other", std::nullopt);
    other->addTogglesGroupWithTitles("mode", {"x", "y", "z"});
    other->setGroupActionTargetWithSelector("mode", actions, &Actions::group);
    // One character for each row, "v" for a checked one, so "-v-" means that the middle member is
    // selected.
    auto checks = [](UXTableHelperSection const& s) {
        std::string out;
        for (auto const& r : s.rows())
            out += r->accessoryType() == TableViewCellAccessory::Checkmark ? "v" : "-";
        return out;
    };
    EXPECT_EQ(builder->getTogglesGroupSelection("mode"), -1) << "no member checked at first";
    builder->togglesGroupSetSelection("mode", 1);
    EXPECT_EQ(checks(*section), "-v-");
    EXPECT_EQ(checks(*other), "---") << "only the first section that has the group";
    EXPECT_FALSE(section->rows()[0]->reloadViews()) << "the builder reloaded the table, which built the cells again";
    // Set through the section, the selection changes and the rows are only marked for reloading.
    // The table is not reloaded until the call below, which takes the mark away. -1 unchecks the
    // whole group, and the result tells whether the group was found.
    EXPECT_TRUE(other->togglesGroupSetSelection("mode", -1));
    EXPECT_TRUE(other->rows()[0]->reloadViews());
    EXPECT_FALSE(other->togglesGroupSetSelection("nothing", 0));
    table->reloadData();
    EXPECT_FALSE(other->rows()[0]->reloadViews());
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->accessoryType(), TableViewCellAccessory::Checkmark);

    // A touch on the second section's last member.
    Rect r = table->rectForRowAtIndexPath({1, 2});
    // The table lies at the window's origin and is not scrolled, so a row's rectangle can be used
    // as window coordinates.
    window->touchDown(1, r.center());
    window->touchUp(1, r.center());
    EXPECT_EQ(checks(*section), "-v-");
    EXPECT_EQ(checks(*other), "--v");
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 2})->accessoryType(), TableViewCellAccessory::Checkmark)
        << "the table was reloaded";
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"group"}));
    // Still the first section's member: the touch changed the second section, which the builder
    // does not look at here.
    EXPECT_EQ(builder->getTogglesGroupSelection("mode"), 1);
    EXPECT_EQ(builder->getTogglesGroupSelection("none"), -1);
    EXPECT_FALSE(table->indexPathForSelectedRow()) << "deselected after the tap";

    // All owners are let go in turn: the builder's sections, the test's own pointers and, with the
    // reload, the cells. A row that owned itself through its action's object would survive this.
    std::weak_ptr<UXTableHelperSectionRow> member = other->rows()[0];
    builder->clearAll();
    entry.reset();
    other.reset();
    table->reloadData();
    EXPECT_TRUE(member.expired()) << "a member is its own action's object without owning itself";
}

// The rows are numbered in the order they are added: 0 and 1 act on a tap, 2 and 3 are controls, 4
// can be deleted and 5 has an accessory button.
TEST_F(TableHelperTest, TapsAccessoriesAndDeletesCallTheirActions) {
    auto withObject = section->addRow("With");
    withObject->setActionTargetWithSelectorWithObject(actions, &Actions::tapped, std::any(7));
    auto without = section->addRow("Without");
    without->setActionTargetWithSelector(actions, &Actions::tapped);
    auto slider = section->addRow("Slider");
    slider->becomeSlider(0);
    slider->setActionTargetWithSelector(actions, &Actions::plain);
    auto sw = section->addRow("Switch");
    sw->becomeSwitch(false);
    sw->setActionTargetWithSelector(actions, &Actions::plain);
    auto deletable = section->addRow("Delete me");
    deletable->setEditingStyle(TableViewCellEditingStyle::Delete);
    deletable->setDeleteActionTargetWithSelector(actions, &Actions::deleted);
    auto accessory = section->addRow("Detail");
    accessory->setAccessoryType(TableViewCellAccessory::DetailDisclosureButton);
    accessory->setAccessoryTargetWithSelector(actions, &Actions::tapped, std::any(3));
    table->reloadData();

    // Rows 2 and 3 have an action as well, but it belongs to the control: it runs on the control's
    // value change further down and not on a tap.
    for (int r : {0, 1, 2, 3})
        builder->tableViewDidSelectRowAtIndexPath(*table, {0, r});
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"tapped 7", "tapped"})) << "control rows never act on a tap";
    actions->calls.clear();
    slider->sliderObject()->sendActionsForControlEvents(ControlEvent::ValueChanged);
    slider->setSliderActionOnMouseUp(true);  // read when the action is set
    sw->switchObject()->sendActionsForControlEvents(ControlEvent::ValueChanged);
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"plain", "plain"}));
    actions->calls.clear();

    // The Delete style and the delete action are both set, but the row offers deletion only once
    // it has a tap action too.
    EXPECT_EQ(builder->tableViewEditingStyleForRowAtIndexPath(*table, {0, 4}), TableViewCellEditingStyle::None);
    builder->tableViewCommitEditingStyleForRowAtIndexPath(*table, TableViewCellEditingStyle::Delete, {0, 4});
    EXPECT_TRUE(actions->calls.empty()) << "no tap action: no delete";
    deletable->setActionTargetWithSelector(actions, &Actions::plain);
    EXPECT_EQ(builder->tableViewEditingStyleForRowAtIndexPath(*table, {0, 4}), TableViewCellEditingStyle::Delete);
    // Committing an insert must leave the list of calls empty, so it adds nothing to the final
    // comparison.
    builder->tableViewCommitEditingStyleForRowAtIndexPath(*table, TableViewCellEditingStyle::Insert, {0, 4});
    table->setEditing(true);
    auto cell = table->cellForRowAtIndexPath({0, 4});
    ASSERT_TRUE(cell->showsDeleteButton());
    // The button has its place only after layout. Converting to a null view gives window
    // coordinates, which the touches need.
    window->layoutIfNeeded();
    Rect b = cell->deleteButton()->convertRectToView(cell->deleteButton()->bounds(), nullptr);
    window->touchDown(1, b.center());
    window->touchUp(1, b.center());
    // The touch above ran the delete action without an object. Setting it again with an object
    // replaces it, so the second delete is recorded differently.
    deletable->setDeleteActionTargetWithSelector(actions, &Actions::deleted, std::any(1));
    builder->tableViewCommitEditingStyleForRowAtIndexPath(*table, TableViewCellEditingStyle::Delete, {0, 4});
    builder->tableViewAccessoryButtonTappedForRowWithIndexPath(*table, {0, 5});
    // Row 0 has no accessory target, and the call leaves no trace in the list.
    builder->tableViewAccessoryButtonTappedForRowWithIndexPath(*table, {0, 0});
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"deleted", "deleted with object", "tapped 3"}));

    std::weak_ptr<Actions> watch = actions;
    actions.reset();
    EXPECT_TRUE(watch.expired()) << "rows do not own their targets";
    // The row's target is gone by now, and the tap has to pass without calling it.
    builder->tableViewDidSelectRowAtIndexPath(*table, {0, 0});
}

// The chain of fields runs from the first table into the second, in the order in which the tables
// were added to the builder. The middle field takes no input and is there to be skipped.
TEST_F(TableHelperTest, ReturnMovesAlongTheTextFieldsOfAllTables) {
    auto second = std::make_shared<TableView>(Rect{0, 0, 320, 100});
    window->addSubview(second);
    auto secondEntry = builder->addForTable(second);
    second->setDataSource(builder);
    second->setTableDelegate(builder);
    auto f1 = section->addRow("One");
    f1->becomeTextField("1");
    f1->setRef("one");
    auto f2 = section->addRow("Two");
    f2->becomeTextField("2");
    f2->textFieldObject()->setUserInteractionEnabled(false);
    auto lower = secondEntry->addSectionWithFooter("Lower", std::nullopt);
    for (int i = 0; i < 5; ++i)
        lower->addRow("filler");
    auto f3 = lower->addRow("Three");
    f3->becomeTextField("3");
    f3->setRef("three");
    // The rows after the field leave enough content below it for row 5 to be scrolled to the
    // middle of a table 100 high.
    for (int i = 0; i < 5; ++i)
        lower->addRow("filler");
    table->reloadData();
    second->reloadData();

    EXPECT_EQ(builder->getRowWithReference("three"), f3);
    EXPECT_EQ(builder->getRowWithReference("one"), f1);
    EXPECT_EQ(builder->getRowWithReference("nothing"), nullptr);
    EXPECT_EQ(builder->indexPathForRow(*f3), (IndexPath{0, 5}));
    EXPECT_EQ(builder->getNextResponderRow(f1), f3) << "a field that takes no input is passed over";
    // Started from the disabled field itself, the search gives back that same row.
    EXPECT_EQ(builder->getNextResponderRow(f2), f2);
    EXPECT_EQ(builder->getRowForField(f3->textFieldObject().get()), f3);

    ASSERT_TRUE(f1->textFieldObject()->becomeFirstResponder());
    EXPECT_EQ(builder->getResponderRow(), f1);
    keyboard::keyDown(keyboard::Key::Return);
    EXPECT_TRUE(f3->textFieldObject()->isFirstResponder());
    EXPECT_EQ(builder->getResponderRow(), f3);
    // Lets the scrolling that began with the change of field run to its end before the offset is
    // read.
    clock->advance(1);
    // A header of 22, five rows of 44 and half a row put the middle of row 5 at 264. Less half the
    // table's height, that is an offset of 214.
    EXPECT_EQ(second->contentOffset().y, 22 + 5 * 44 + 22 - 50) << "row 5 of the other table in its middle";
    keyboard::keyDown(keyboard::Key::Return);
    EXPECT_FALSE(keyboard::firstResponder()) << "the last field resigns";
    EXPECT_EQ(builder->getResponderRow(), nullptr);
}

// Follows a page from its creation through the push to its removal. The builder makes the table,
// fills in its data source, keeps a view controller for it and treats it as the current one.
TEST_F(TableHelperTest, NewTablesArePushedOnTheNavigationStack) {
    auto root = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(root);
    window->setRootViewController(nav);
    builder->setNavigationController(nav);
    builder->setPreferredTableViewStyle(1);
    auto page = builder->newTableViewWithTitle("Page");
    EXPECT_EQ(builder->currentTableView(), page);
    EXPECT_EQ(page->style(), TableViewStyle::Grouped);
    // The cast picks the data source base within the builder, so that both sides are addresses of
    // the same subobject.
    EXPECT_EQ(page->dataSource().get(), static_cast<TableViewDataSource*>(builder.get()));
    auto controller = builder->viewControllerForTable(page.get());
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->title(), "Page");
    EXPECT_EQ(controller->view(), page);
    builder->getSectionsForTableView(page.get())->addSectionWithFooter("S", std::nullopt)->addRow("r");
    builder->navigationAnimatedPushCurrentTable();
    EXPECT_EQ(nav->topViewController(), controller);
    // Renaming the entry and showing the new name are two steps: the title bar is compared after
    // the update call.
    builder->getSectionsForTableView(page.get())->setTitle("Renamed");
    builder->updateCurrentTableViewTitle();
    EXPECT_EQ(nav->titleLabel()->text(), "Renamed");
    window->layoutIfNeeded();
    EXPECT_EQ(page->numberOfRowsInSection(0), 1);

    // Cleaning empties one table but keeps its entry, so there are still two: the fixture's and
    // the page's. clearAll then drops the sections of both, and the page's view controller with
    // them.
    builder->cleanForTable(page.get());
    EXPECT_EQ(builder->numberOfSectionsInTableView(*page), 0);
    EXPECT_EQ(builder->tables().size(), 2u) << "the entry stays";
    builder->clearAll();
    EXPECT_EQ(builder->viewControllerForTable(page.get()), nullptr);
    EXPECT_EQ(builder->numberOfSectionsInTableView(*table), 0);
}
