// The banks screen on the launched shell: the slot's group and row, the
// segment's buttons, choosing, adding, renaming and deleting banks.
#include "SampleBrowserRig.h"

#include "foundation/xml/NXXmlNode.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "screens/dialogs/ModalFieldEditor.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

using library_test::BrowserRig;
using platform::ui::IndexPath;

namespace {

// Compared word for word with the alert on the screen, so a change to the wording there has to be
// made here as well.
constexpr const char* kTaken = "Bank name already existing. Please choose another.";

// Keeps the group's own order, so a comparison with its result checks where a bank stands in the
// list as well as whether it is there.
std::vector<std::string> names(DJSamplesBanksGroup const& g) {
    std::vector<std::string> out;
    for (auto const& b : g.banks())
        out.push_back(b->name());
    return out;
}

// The stored file read by a database of its own.
std::unique_ptr<DJSamplesDatabase> reloaded() {
    // This database shares nothing in memory with the one the rig's screens edit. A change seen
    // through it must have reached the stored file, which is why the tests call it after a close.
    auto db = std::make_unique<DJSamplesDatabase>();
    db->load();
    return db;
}

// The field editor shown over the screen, if any.
std::shared_ptr<ModalFieldEditor> editorOver(platform::ui::ViewController& screen) {
    auto const& subviews = screen.view()->subviews();
    // Goes from the last subview to the first, so the topmost editor is found if more than one is
    // there. A subview whose controller is not a field editor fails the cast and is passed over;
    // with no editor at all the result is null.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto editor = std::dynamic_pointer_cast<ModalFieldEditor>((*it)->viewController()))
            return editor;
    return nullptr;
}

// Replaces the editor's text with the name and presses Return.
void enterName(BrowserRig& rig, std::string const& name) {
    using platform::ui::keyboard::Key;
    // A rename opens with the old name already in the field. Without clearing it first, "Night
    // Loops" would not be the whole text that Return hands over.
    rig.key(Key::SelectAll);
    rig.key(Key::Backspace);
    // An empty name types nothing, so Return is pressed on a field that has just been emptied.
    // This is how the tests try the empty name.
    if (!name.empty())
        rig.type(name);
    rig.key(Key::Return);
}

}  // namespace

TEST(DJSB_BanksViewController, AUserBankInTheSlotOpensTheUserGroupOnItsRow) {
    BrowserRig rig;
    // Slots count from 0 in the code and from 1 on the screen, so slot 2 is titled "Bank Slot 3".
    rig.open(2);
    auto& banks = rig.banks();
    EXPECT_EQ(banks.listTitle()->text(), "Bank Slot 3");
    // Segment 1 is the user group and segment 0 the factory group. The screen starts on the group
    // that holds the slot's bank.
    EXPECT_EQ(banks.segmentedButtons()->selectedSegmentIndex(), 1);
    EXPECT_EQ(banks.moreInfo()->text(), "User Sounds Banks");
    EXPECT_TRUE(banks.addBankButton()->isEnabled());
    EXPECT_TRUE(banks.editToggle()->isEnabled());
    // "My Loops" is the second of the sorted user banks.
    EXPECT_EQ(rig.selectedRow(*banks.tableView()), 1);
    EXPECT_EQ(rig.screensInPlace(), std::vector<std::string>{"banks"});

    // The factory segment: its banks, no row of the slot's, no add or edit.
    rig.tap(*banks.segmentedButtons(), {60, 16});
    EXPECT_EQ(banks.moreInfo()->text(), "Factory Sounds Banks");
    EXPECT_FALSE(banks.addBankButton()->isEnabled());
    EXPECT_FALSE(banks.editToggle()->isEnabled());
    // The slot still holds "My Loops", a user bank, so no factory row may be marked as chosen.
    EXPECT_EQ(rig.selectedRow(*banks.tableView()), std::nullopt);
    EXPECT_EQ(banks.tableView()->numberOfRowsInSection(0),
              int(rig.database().getBanksGroupTypeUser(false).banks().size()));
}

TEST(DJSB_BanksViewController, TheSlotsRowIsCentredInALongList) {
    BrowserRig rig;
    auto& users = rig.database().getBanksGroupTypeUser(true);
    // Adds "Bank 101" to "Bank 115" after the three seeded banks. That puts enough rows on both
    // sides of "Bank 108" for it to reach the middle; near either end of the list the scrolling
    // would stop short.
    for (int i = 1; i <= 15; ++i)
        users.addName("Bank " + std::to_string(100 + i));
    rig.database().setBankInSlot(users.findNamed("Bank 108"), 1);
    rig.open(1);
    auto& banks = rig.banks();
    EXPECT_EQ(banks.listTitle()->text(), "Bank Slot 2");
    int const row = users.indexForName("Bank 108");
    EXPECT_EQ(rig.selectedRow(*banks.tableView()), row);
    auto const rect = banks.tableView()->rectForRowAtIndexPath({0, row});
    auto const shown = banks.tableView()->bounds();
    // An offset above 0 proves that the list has scrolled and that the row is not in the middle by
    // chance.
    EXPECT_GT(shown.y(), 0);
    // The row's rectangle is in the table's content coordinates. Taking away the scroll offset
    // gives its place in the visible part, which must be within one point of half the height.
    EXPECT_NEAR(rect.midY() - shown.y(), shown.height() / 2, 1);
    rig.frame();
    // The selected row's highlight where the row shows.
    auto cell = banks.tableView()->cellForRowAtIndexPath({0, row});
    ASSERT_TRUE(cell);
    EXPECT_GT(rig.probe(rig.inWindow(*cell), {5, 115, 230}, 30), 0.5);
}

TEST(DJSB_BanksViewController, ChoosingARowPutsTheBankInTheSlotAndCloses) {
    BrowserRig rig;
    auto b = rig.open(0);
    auto& banks = rig.banks();
    rig.tap(*banks.segmentedButtons(), {60, 16});
    auto const& factory = rig.database().getBanksGroupTypeUser(false).banks();
    int const hoovers = rig.database().getBanksGroupTypeUser(false).indexForName("Hoovers");
    // A name that is not found gives -1, which would turn into a huge index in the std::size_t
    // casts below, so the test has to stop here.
    ASSERT_GE(hoovers, 0);
    // The row must be on screen before it can be tapped. The scroll is not animated, so the row is
    // already in place when the tap comes.
    banks.tableView()->scrollToRowAtIndexPath({0, hoovers}, platform::ui::TableViewScrollPosition::Middle, false);
    rig.tapRow(*banks.tableView(), hoovers);
    EXPECT_EQ(rig.database().getBankInSlot(0), factory[std::size_t(hoovers)]);
    // One tap on a row both fills the slot and closes the browser. The sampler is told once, with
    // the number of the slot that was opened.
    EXPECT_EQ(rig.sampler.calls, std::vector<std::string>{"closed 0"});
    EXPECT_FALSE(b->isPanelVisible());
    EXPECT_EQ(reloaded()->getBankInSlot(0)->name(), "Hoovers");
    // The engine must have taken over the new bank as well: its first pad carries the title of the
    // bank's first entry.
    auto const& pad1 = factory[std::size_t(hoovers)]->entries()[0];
    EXPECT_EQ(AppCenter::shared().engine()->getSamplePadTitle(0), pad1->title());
}

TEST(DJSB_BanksViewController, EveryCloseSavesEvenUnchangedAndTheSamplerReloads) {
    BrowserRig rig;
    // With the stored file gone, finding it again after the close can only mean that the close
    // wrote it, although nothing was changed.
    std::filesystem::remove(library_test::SampleSeed::file());
    rig.open(1);
    rig.tapCentre(*rig.banks().backButton());
    EXPECT_TRUE(std::filesystem::exists(library_test::SampleSeed::file()));
    EXPECT_EQ(rig.sampler.calls, std::vector<std::string>{"closed 1"});
    rig.step(0.5);
    // Only slot 1 was opened, yet slot 0 reads back with its bank, so the close writes the other
    // slots too and not just the one on the screen.
    EXPECT_EQ(reloaded()->getBankInSlot(0)->name(), "Live Set");
}

TEST(DJSB_BanksViewController, NamesTakenOrEmptyKeepTheEditorAndNewOnesGoToTheEnd) {
    BrowserRig rig;
    rig.open(0);
    auto& banks = rig.banks();
    // What Return does with a name: "closes" tells whether the editor goes away, "alert" whether
    // the taken-name message comes up. The empty name does neither.
    struct Case {
        std::string name;
        bool closes;
        bool alert;
    };
    // "Synths 1" is not one of the three user banks and is still refused, so the search for taken
    // names goes beyond the user group. The last two names are there for the file: one has
    // characters that XML must escape, the other a two-byte UTF-8 letter.
    for (auto const& c : std::vector<Case>{{"Synths 1", false, true},
                                           {"Zed Bank", false, true},
                                           {"", false, false},
                                           {"Rock & Roll <1>", true, false},
                                           {"Caf\xc3\xa9", true, false}}) {
        SCOPED_TRACE(c.name);
        // A refused name leaves the editor up, so the second, third and fourth names go into the
        // editor opened for the first. The add button is tapped only when no editor is found.
        if (!editorOver(banks)) {
            rig.tapCentre(*banks.addBankButton());
            rig.step(0.7);
        }
        auto editor = editorOver(banks);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->fakeTitleField()->text(), "New bank name");
        enterName(rig, c.name);
        EXPECT_EQ(editor->isPresented(), !c.closes);
        auto alerts = rig.alertMessages();
        EXPECT_EQ(alerts, c.alert ? std::vector<std::string>{kTaken} : std::vector<std::string>{});
        if (!alerts.empty())
            rig.pressAlert();
    }
    auto& users = rig.database().getBanksGroupTypeUser(true);
    // "Rock & Roll <1>" comes after "Zed Bank", where sorting would have put it before: new banks
    // are appended and the list is not sorted again. The refused names have left nothing behind.
    EXPECT_EQ(names(users),
              (std::vector<std::string>{"Live Set", "My Loops", "Zed Bank", "Rock & Roll <1>", "Caf\xc3\xa9"}));
    EXPECT_EQ(banks.tableView()->numberOfRowsInSection(0), 5);
    // The bank added last is the last in the group. A new bank starts with the default volume and
    // with its pads empty.
    auto const& cafe = users.banks().back();
    EXPECT_FLOAT_EQ(cafe->volume(), DJSamplesBank::kDefaultVolume);
    for (auto const& pad : cafe->entries())
        EXPECT_TRUE(pad->isEmpty());
    rig.tapCentre(*banks.backButton());
    // Looks at the raw text for the escaped form. The reload below then checks that the same name
    // comes back unescaped.
    EXPECT_NE(orbel::test::readAll(library_test::SampleSeed::file()).find("Rock &amp; Roll &lt;1&gt;"),
              std::string::npos);
    auto again = reloaded();
    EXPECT_TRUE(again->getBanksGroupTypeUser(true).findNamed("Rock & Roll <1>"));
    EXPECT_TRUE(again->getBanksGroupTypeUser(true).findNamed("Caf\xc3\xa9"));
}

TEST(DJSB_BanksViewController, AddedBanksScrollIntoTheMiddleOfALongList) {
    BrowserRig rig;
    auto& users = rig.database().getBanksGroupTypeUser(true);
    for (int i = 1; i <= 15; ++i)
        users.addName("Bank " + std::to_string(100 + i));
    rig.open(0);
    auto& banks = rig.banks();
    // Calls the screen's add step directly, without the editor. True means that the name was
    // accepted.
    EXPECT_TRUE(banks.doAddBank("Bank 200"));
    rig.step(0.5);
    auto const table = banks.tableView();
    int const row = users.indexForName("Bank 200");
    // Three seeded banks and fifteen added ones fill rows 0 to 17, so the new one is row 18. In a
    // sorted list it would be row 15.
    EXPECT_EQ(row, 18);
    float const bottom = table->rectForRowAtIndexPath({0, row}).maxY();
    EXPECT_NEAR(bottom, table->bounds().maxY(), 1);  // the last row: as near the middle as it goes
}

TEST(DJSB_BanksViewController, RenamingRefusesAnyTakenNameItsOwnIncluded) {
    BrowserRig rig;
    rig.open(0);
    auto& banks = rig.banks();
    rig.tapCentre(*banks.editToggle());
    EXPECT_TRUE(banks.isRowEditing());
    EXPECT_EQ(banks.editToggle()->title(), "Done");
    // In edit mode both the add and the back button are off, so the screen cannot be left until
    // the editing has ended.
    EXPECT_FALSE(banks.addBankButton()->isEnabled());
    EXPECT_FALSE(banks.backButton()->isEnabled());
    rig.tapRow(*banks.tableView(), 1);  // "My Loops": asks for a name, chooses nothing
    rig.step(0.7);
    EXPECT_EQ(rig.database().getBankInSlot(0)->name(), "Live Set");
    EXPECT_TRUE(rig.sampler.calls.empty());
    auto editor = editorOver(banks);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->accessoryEditText()->text(), "My Loops");
    // The bank's own name, another user bank's, a factory bank's and no name at all. Each leaves
    // the editor open, and only the empty one does so without an alert.
    for (std::string taken : {"My Loops", "Live Set", "Electro FX", ""}) {
        enterName(rig, taken);
        EXPECT_TRUE(editor->isPresented()) << taken;
        EXPECT_EQ(rig.alertMessages().size(), taken.empty() ? 0u : 1u) << taken;
        rig.pressAlert();
    }
    enterName(rig, "Night Loops");
    EXPECT_FALSE(editor->isPresented());
    // An accepted rename ends the edit mode by itself; "Done" need not be tapped.
    EXPECT_FALSE(banks.isRowEditing());
    EXPECT_EQ(banks.editToggle()->title(), "Edit");
    EXPECT_EQ(rig.selectedRow(*banks.tableView()), std::nullopt);
    // Not sorted again: the renamed bank keeps its place.
    EXPECT_EQ(names(rig.database().getBanksGroupTypeUser(true)),
              (std::vector<std::string>{"Live Set", "Night Loops", "Zed Bank"}));
    rig.step(0.6);
    EXPECT_EQ(banks.tableView()->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "Night Loops");

    // Escape cancels a rename: no row stays selected.
    rig.tapCentre(*banks.editToggle());
    rig.tapRow(*banks.tableView(), 2);
    rig.step(0.7);
    // The row stays selected while its editor is open, so the empty selection after Escape is the
    // work of the cancel.
    EXPECT_EQ(rig.selectedRow(*banks.tableView()), 2);
    rig.key(platform::ui::keyboard::Key::Escape);
    rig.step(0.1);
    EXPECT_EQ(rig.selectedRow(*banks.tableView()), std::nullopt);
    EXPECT_EQ(names(rig.database().getBanksGroupTypeUser(true)).back(), "Zed Bank");
}

TEST(DJSB_BanksViewController, DeletingTheSlotsUserBankGivesTheSlotItsDefaultAtTheClose) {
    BrowserRig rig;
    rig.open(0);
    auto& banks = rig.banks();
    rig.tapCentre(*banks.editToggle());
    auto table = banks.tableView();
    // The cells must be laid out before one can be asked for its delete button.
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell && cell->deleteButton());
    rig.tapCentre(*cell->deleteButton());
    // The bank leaves the database in memory at once. The table's row count is read only after the
    // half second that follows.
    EXPECT_EQ(names(rig.database().getBanksGroupTypeUser(true)), (std::vector<std::string>{"My Loops", "Zed Bank"}));
    rig.step(0.5);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // Changing the segment ends the editing.
    rig.tap(*banks.segmentedButtons(), {60, 16});
    EXPECT_FALSE(banks.isRowEditing());
    rig.tapCentre(*banks.backButton());
    auto again = reloaded();
    ASSERT_TRUE(again->getBankInSlot(0));
    // The deleted bank was the one in slot 0. The file read back names the slot's default there,
    // so the slot is not left empty.
    EXPECT_EQ(again->getBankInSlot(0)->name(), "Electro FX");
    auto const& electro = again->getBankInSlot(0);
    // The engine must hold the default bank too, compared pad by pad with the bank that was read
    // from the file.
    for (int pad = 0; pad < DJSamplesBank::kPads; ++pad)
        EXPECT_EQ(AppCenter::shared().engine()->getSamplePadTitle(pad), electro->entries()[std::size_t(pad)]->title());
}

TEST(DJSB_BanksViewController, TheDetailButtonPutsTheUserBankInTheSlotAndOpensItsPads) {
    BrowserRig rig;
    rig.open(0);
    auto& banks = rig.banks();
    auto table = banks.tableView();
    table->layoutIfNeeded();
    // Row 2 is "Zed Bank", while slot 0 holds "Live Set", so the change of the slot's bank can be
    // seen.
    auto cell = table->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accessoryType(), platform::ui::TableViewCellAccessory::DetailDisclosureButton);
    // The tap has to land inside the accessory's rectangle. On the rest of the row it would choose
    // the bank and close the browser.
    rig.tap(*cell, cell->accessoryRect().center());
    EXPECT_EQ(rig.database().getBankInSlot(0)->name(), "Zed Bank");
    rig.step(0.3);
    EXPECT_EQ(rig.screensInPlace(), (std::vector<std::string>{"banks", "pads"}));
    EXPECT_EQ(rig.pads().listTitle()->text(), "Zed Bank");
    // The button reads "Back" because the pads were reached from the banks. When the browser opens
    // straight on a pad, it reads "Close" and closes the panel.
    EXPECT_EQ(rig.pads().backButton()->title(), "Back");
    rig.tapCentre(*rig.pads().backButton());
    rig.step(0.3);
    EXPECT_EQ(rig.screensInPlace(), std::vector<std::string>{"banks"});
    EXPECT_TRUE(rig.sampler.calls.empty());
}
