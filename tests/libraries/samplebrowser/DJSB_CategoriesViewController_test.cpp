// The categories screen: the pad's group and row, the segment's buttons,
// choosing, adding, renaming and deleting categories.
#include "SampleScreensRig.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"

#include <gtest/gtest.h>

using library_test::SampleScreensRig;

namespace {

// The whole alert text, shared by the add and the rename test, since both refusals show the same
// message.
constexpr const char* kTaken = "Category name already existing. Please choose another.";

// The names in the order the group holds them, which the tests use to tell an appended category
// from a renamed one that kept its place.
std::vector<std::string> names(DJSamplesCategoriesGroup const& g) {
    std::vector<std::string> out;
    for (auto const& c : g.categories())
        out.push_back(c->name());
    return out;
}

// Back from the samples to the categories of the opened pad.
DJSB_CategoriesViewController& backToCategories(SampleScreensRig& rig) {
    // Opens the browser on the pad that plays a sample from "Hits" and goes one screen back. The
    // categories screen is then in the state it has for an opened pad, with that pad's category
    // selected.
    rig.openOnHits();
    rig.tapCentre(*rig.samples().backButton());
    // Gives the slide between the screens time to end, so that later taps meet the categories
    // screen in its final place.
    rig.step(0.3);
    return rig.categories();
}

}  // namespace

TEST(DJSB_CategoriesViewController, AUserPadOpensTheUserGroupOnItsCategory) {
    SampleScreensRig rig;
    auto& cats = backToCategories(rig);
    EXPECT_EQ(rig.screensInPlace(), (std::vector<std::string>{"banks", "pads", "categories"}));
    EXPECT_EQ(cats.listTitle()->text(), "Pad 5");
    EXPECT_EQ(cats.segmentedButtons()->selectedSegmentIndex(), 1);
    EXPECT_EQ(cats.moreInfo()->text(), "User Sounds Category");
    EXPECT_TRUE(cats.addCategoryButton()->isEnabled());
    EXPECT_TRUE(cats.editToggle()->isEnabled());
    // The row is looked up by name, so the test does not depend on how many user categories are
    // seeded or on how they sort.
    int const hits = rig.database().getCategoriesGroupTypeUser(true).indexForName("Hits");
    EXPECT_EQ(rig.selectedRow(*cats.tableView()), hits);

    rig.tap(*cats.segmentedButtons(), {60, 16});
    EXPECT_EQ(cats.moreInfo()->text(), "Factory Sounds Category");
    EXPECT_FALSE(cats.addCategoryButton()->isEnabled());
    EXPECT_FALSE(cats.editToggle()->isEnabled());
    // The pad's category belongs to the user group, so no factory row is selected.
    EXPECT_EQ(rig.selectedRow(*cats.tableView()), std::nullopt);
    EXPECT_EQ(cats.tableView()->numberOfRowsInSection(0),
              int(rig.database().getCategoriesGroupTypeUser(false).categories().size()));

    // A factory category opens its samples, for the factory group.
    rig.tapRow(*cats.tableView(), 0);
    rig.step(0.3);
    EXPECT_EQ(rig.screensInPlace().back(), "samples");
    // The group has to travel with the chosen category. Without it the samples screen could not
    // tell a factory list from a user one.
    EXPECT_FALSE(rig.samples().group()->userGroup());
    EXPECT_EQ(rig.samples().listTitle()->text(),
              rig.database().getCategoriesGroupTypeUser(false).categories()[0]->name());
}

TEST(DJSB_CategoriesViewController, AddingPutsTheNameLastAndRefusesOnlyAUserName) {
    SampleScreensRig rig;
    auto& cats = backToCategories(rig);
    auto& users = rig.database().getCategoriesGroupTypeUser(true);
    // Taken from the factory group now and used at the end of the test as a name that only the
    // factory side holds.
    std::string const factoryName = rig.database().getCategoriesGroupTypeUser(false).categories()[0]->name();

    rig.tapCentre(*cats.addCategoryButton());
    rig.step(0.6);
    ASSERT_TRUE(rig.editorOver(cats));
    rig.enterName("Hits");
    rig.step(0.1);
    // "Hits" is a user category, so the name is refused. The alert must be dismissed before the
    // editor can take another name.
    EXPECT_EQ(rig.alertMessages(), std::vector<std::string>{kTaken});
    rig.pressAlert();
    EXPECT_TRUE(rig.editorOver(cats)) << "the editor stays for another name";
    rig.enterName("Kicks");
    rig.step(0.6);
    EXPECT_FALSE(rig.editorOver(cats));
    // The new category goes to the end of the group, and the table shows a row for it without
    // being opened again.
    EXPECT_EQ(names(users).back(), "Kicks");
    EXPECT_EQ(cats.tableView()->numberOfRowsInSection(0), int(users.categories().size()));

    // Only the user group is searched: a factory category's name is free.
    rig.tapCentre(*cats.addCategoryButton());
    rig.step(0.6);
    rig.enterName(factoryName);
    rig.step(0.6);
    // This differs from the banks screen, where a factory bank's name is refused as well. Here
    // both groups may hold the same name.
    EXPECT_TRUE(rig.alertMessages().empty());
    EXPECT_EQ(names(users).back(), factoryName);
}

TEST(DJSB_CategoriesViewController, RenamingInEditModeAndTheRefusals) {
    SampleScreensRig rig;
    auto& cats = backToCategories(rig);
    auto& users = rig.database().getCategoriesGroupTypeUser(true);
    int const hits = users.indexForName("Hits");

    rig.tapCentre(*cats.editToggle());
    EXPECT_EQ(cats.editToggle()->title(), "Done");
    EXPECT_FALSE(cats.addCategoryButton()->isEnabled());
    // Back is off during editing, as on the banks screen, so the test must leave edit mode before
    // it can leave the screen.
    EXPECT_FALSE(cats.backButton()->isEnabled());
    rig.tapRow(*cats.tableView(), hits, 160);
    rig.step(0.6);
    auto editor = rig.editorOver(cats);
    ASSERT_TRUE(editor) << "a row in edit mode opens the rename editor, not the samples";
    EXPECT_EQ(rig.screensInPlace().back(), "categories");

    // Its own name is taken too.
    rig.enterName("Hits");
    rig.step(0.1);
    EXPECT_EQ(rig.alertMessages(), std::vector<std::string>{kTaken});
    rig.pressAlert();
    rig.enterName("Beats");
    rig.step(0.6);
    EXPECT_FALSE(rig.editorOver(cats));
    // The new name stands at the old index: a rename changes the entry in place and neither moves
    // nor sorts it.
    EXPECT_EQ(names(users)[std::size_t(hits)], "Beats");
    // The accepted rename has ended the edit mode, which also turns the back button on again.
    EXPECT_FALSE(cats.isRowEditing());
    EXPECT_EQ(cats.editToggle()->title(), "Edit");
    EXPECT_TRUE(cats.backButton()->isEnabled());

    // A factory category cannot be renamed; the button is off, so the
    // screen's own toggle brings the factory rows into edit mode.
    rig.tap(*cats.segmentedButtons(), {60, 16});
    cats.onEditToggle();
    rig.tapRow(*cats.tableView(), 0, 160);
    rig.step(0.1);
    // The refusal comes before any editor is opened, and the tapped row is deselected again so
    // that no selection is left behind.
    EXPECT_EQ(rig.alertMessages(), std::vector<std::string>{"Cannot rename factory categories."});
    EXPECT_EQ(rig.selectedRow(*cats.tableView()), std::nullopt);
    EXPECT_FALSE(rig.editorOver(cats));
}

TEST(DJSB_CategoriesViewController, ADeletedCategoryLeavesTheFileAtTheCloseAndItsSamplesStay) {
    SampleScreensRig rig;
    auto& cats = backToCategories(rig);
    auto& users = rig.database().getCategoriesGroupTypeUser(true);
    int const hits = users.indexForName("Hits");
    rig.tapCentre(*cats.editToggle());
    // Hands the delete straight to the screen's table callback, in place of a tap on the row's
    // delete button.
    cats.tableViewCommitEditingStyleForRowAtIndexPath(*cats.tableView(),
                                                      platform::ui::TableViewCellEditingStyle::Delete, {0, hits});
    // -1 means not found. The category is gone from memory at once, while the file still lists it,
    // as the reload below shows.
    EXPECT_EQ(users.indexForName("Hits"), -1);
    EXPECT_EQ(cats.tableView()->numberOfRowsInSection(0), int(users.categories().size()));
    EXPECT_TRUE(rig.reloaded()->getCategoriesGroupTypeUser(true).findNamed("Hits")) << "saved only at the close";

    // Ends the edit mode first, since the back button does not work while rows are being edited.
    rig.tapCentre(*cats.editToggle());
    rig.tapCentre(*cats.backButton());
    rig.step(0.3);
    // The pads screen was opened directly, so its back button closes the browser, and that close
    // writes the file.
    rig.tapCentre(*rig.pads().backButton());
    rig.step(0.6);
    EXPECT_FALSE(rig.reloaded()->getCategoriesGroupTypeUser(true).findNamed("Hits"));
    // Deleting a category removes only its entry in the database. The sound files in the user
    // folder must outlive it.
    EXPECT_TRUE(std::filesystem::exists(rig.userFolder() / "kick.wav"));
    EXPECT_TRUE(std::filesystem::exists(rig.userFolder() / "snare.wav"));
}
