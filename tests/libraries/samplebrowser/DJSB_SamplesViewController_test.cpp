// The samples screen: rows, preview, choosing, renaming, deleting, export
// and the import alert.
#include "SampleScreensRig.h"

#include "audio/engine/DspEngine.h"
#include "foundation/xml/NXXmlNode.h"
#include "model/engine/AppEngine.h"
#include "screens/effects/DeckPanelsLayout.h"
#include "screens/sampler/PortraitPanelSampler.h"
#include "libraries/samples/DJSamplesBank.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Button.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

#include <algorithm>

using library_test::SampleScreensRig;
namespace fs = std::filesystem;

namespace {

// The tests dereference the result without a check, so the name has to be one of the user banks
// the rig seeds.
std::shared_ptr<DJSamplesBank> userBank(DJSamplesDatabase& db, std::string const& name) {
    return db.getBanksGroupTypeUser(true).findNamed(name);
}

std::vector<std::string> listing(fs::path const& folder) {
    std::vector<std::string> out;
    // Takes only the folder's direct entries, files and subfolders alike.
    for (auto const& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    // A directory iterator gives no promised order, so two listings of the same folder compare
    // equal only once they are sorted.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// The rig opens the screen for the pad at index 4 of slot 0, which holds kick.wav. That is why row
// 0 is the selected one throughout.
TEST(DJSB_SamplesViewController, UserRowsShowFileNamesAndThePadsSampleIsSelected) {
    SampleScreensRig rig;
    auto& s = rig.openOnHits();
    EXPECT_EQ(s.listTitle()->text(), "Hits");
    EXPECT_EQ(s.listComment()->text(), "Press + to import audio samples to the Sounds Category");
    EXPECT_TRUE(s.addSampleButton()->isEnabled());
    EXPECT_TRUE(s.editToggle()->isEnabled());
    EXPECT_EQ(s.list()->count(), 2);
    EXPECT_EQ(s.list()->selected(), 0);
    ASSERT_TRUE(rig.row(0) && rig.row(1));
    EXPECT_EQ(rig.row(0)->fileName()->text(), "kick.wav");
    EXPECT_EQ(rig.row(1)->fileName()->text(), "snare.wav");
    EXPECT_EQ(rig.row(0)->selectorButton()->value(), 1);
    EXPECT_EQ(rig.row(1)->selectorButton()->value(), 0);
    // The selected row has white text and the other one black. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(rig.row(0)->fileName()->textColor(), (platform::ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(rig.row(1)->fileName()->textColor(), (platform::ui::Color{0, 0, 0, 1}));
}

TEST(DJSB_SamplesViewController, FactoryRowsAreTitledM4aAndCannotBeEdited) {
    SampleScreensRig rig;
    rig.openOnHits();
    auto& factory = rig.database().getCategoriesGroupTypeUser(false);
    auto category = factory.categories()[0];
    // With nullptr as the entry there is no current sample to look up, so the list must come up
    // with no row selected (-1).
    rig.browser->showSamplesInCategoryInGroupAndEntry(category, factory, nullptr);
    rig.step(0.3);
    auto& s = rig.samples();
    EXPECT_EQ(s.listComment()->text(), "Select to assign a new sample");
    EXPECT_FALSE(s.addSampleButton()->isEnabled());
    EXPECT_FALSE(s.editToggle()->isEnabled());
    EXPECT_EQ(s.list()->selected(), -1);
    ASSERT_TRUE(rig.row(0));
    // A factory row is built from the sample's title plus ".m4a", where a user row shows the file
    // name itself.
    EXPECT_EQ(rig.row(0)->fileName()->text(), category->samples()[0]->title() + ".m4a");

    // Edit mode reached by the screen's own toggle still refuses a rename.
    s.onEditToggle();
    rig.tapControl(*rig.row(0)->selectorButton());
    EXPECT_EQ(rig.alertMessages(), std::vector<std::string>{"Cannot rename factory sample."});
    EXPECT_EQ(s.list()->selected(), -1);
    EXPECT_FALSE(rig.editorOver(s));
}

// The row's button value (1 while playing) and previewingElement (-1 for none) have to change
// together, and the delegate has to hear of each start and stop. A start carries the full path, a
// stop arrives as "nil".
TEST(DJSB_SamplesViewController, PlayStartsOnTheFirstTapStopsOnTheSecondAndEndsByItsTimer) {
    SampleScreensRig rig;
    auto& s = rig.openOnHits();
    std::string const kick =
        rig.database().getCategoriesGroupTypeUser(true).findNamed("Hits")->samples()[0]->fullPath();
    rig.tapControl(*rig.row(0)->playButton());
    EXPECT_EQ(rig.sampler.calls, std::vector<std::string>{"preview " + kick});
    EXPECT_EQ(s.previewingElement(), 0);
    EXPECT_EQ(rig.row(0)->playButton()->value(), 1);
    rig.tapControl(*rig.row(0)->playButton());
    EXPECT_EQ(rig.sampler.calls.back(), "preview nil");
    EXPECT_EQ(s.previewingElement(), -1);
    EXPECT_EQ(rig.row(0)->playButton()->value(), 0);

    // Another row takes over; the stand-in's 1.5 s then end it.
    rig.tapControl(*rig.row(0)->playButton());
    rig.tapControl(*rig.row(1)->playButton());
    EXPECT_EQ(s.previewingElement(), 1);
    EXPECT_EQ(rig.row(0)->playButton()->value(), 0);
    // Cleared so that the last check sees only what the timer sends, which must be a single stop.
    rig.sampler.calls.clear();
    rig.step(1.4);
    EXPECT_EQ(s.previewingElement(), 1);
    rig.step(0.2);
    EXPECT_EQ(s.previewingElement(), -1);
    EXPECT_EQ(rig.sampler.calls, std::vector<std::string>{"preview nil"});
}

// The choice reaches the bank in memory as soon as the screens slide back. What is stored is read
// only after the pads screen's back button has closed the browser.
TEST(DJSB_SamplesViewController, ChoosingASampleSlidesBackToThePadAndTheCloseWritesIt) {
    SampleScreensRig rig;
    rig.openOnHits();
    rig.tapControl(*rig.row(1)->selectorButton());
    rig.step(0.6);
    // Categories and samples must both have left x 0, so one choice goes back two levels at once.
    EXPECT_EQ(rig.screensInPlace(), (std::vector<std::string>{"banks", "pads"}));
    EXPECT_EQ(rig.database().getBankInSlot(0)->entries()[4]->fileName(), "snare.wav");
    rig.tapCentre(*rig.pads().backButton());
    rig.step(0.6);
    // Read through a reloaded database, so the bank changed in memory cannot satisfy the check by
    // itself.
    EXPECT_EQ(userBank(*rig.reloaded(), "Live Set")->entries()[4]->fileName(), "snare.wav");
}

TEST(DJSB_SamplesViewController, RenamingMovesTheFileAndThePadsFollow) {
    SampleScreensRig rig;
    auto& s = rig.openOnHits();
    rig.tapCentre(*s.editToggle());
    EXPECT_FALSE(s.backButton()->isEnabled());
    EXPECT_FALSE(s.addSampleButton()->isEnabled());
    rig.step(0.3);
    // Taken before the first refused name and compared after the last, so a file moved by any of
    // the refusals would show.
    auto const before = listing(rig.userFolder());
    // Outside edit mode this tap chooses the sample for the pad; in edit mode it opens the name
    // editor instead.
    rig.tapControl(*rig.row(0)->selectorButton());
    rig.step(0.6);
    ASSERT_TRUE(rig.editorOver(s));

    // Names of samples in any category, with or without the extension.
    for (std::string taken : {"snare", "snare.mp3", "Rec 1", "kick"}) {
        rig.enterName(taken);
        rig.step(0.1);
        EXPECT_EQ(rig.alertMessages(), std::vector<std::string>{"Sample name already existing. Please choose another."})
            << taken;
        // Each pass expects exactly one message, so the alert has to be gone before the next name
        // is entered.
        rig.pressAlert();
    }
    // Names no file may take move nothing.
    for (std::string bad : {"../x", "a/b", ".hidden"}) {
        rig.enterName(bad);
        rig.step(0.1);
        EXPECT_EQ(rig.alertMessages(), std::vector<std::string>{"Errors renaming audio file."}) << bad;
        rig.pressAlert();
        EXPECT_TRUE(rig.editorOver(s)) << bad;
    }
    EXPECT_EQ(listing(rig.userFolder()), before);

    // Typed without an extension: the file keeps its own, so kick.wav becomes Big.wav while the
    // title becomes "Big".
    rig.enterName("Big");
    rig.step(0.6);
    EXPECT_FALSE(rig.editorOver(s));
    EXPECT_FALSE(fs::exists(rig.userFolder() / "kick.wav"));
    EXPECT_TRUE(fs::exists(rig.userFolder() / "Big.wav"));
    EXPECT_FALSE(s.isRowEditing());
    EXPECT_EQ(rig.row(0)->fileName()->text(), "Big.wav");
    auto& db = rig.database();
    // kick.wav sits on a pad in each of these two banks, and both must follow the new name, not
    // just the bank that is open.
    for (auto [bank, pad] : {std::pair{"Live Set", 4}, std::pair{"My Loops", 0}}) {
        auto const& entry = userBank(db, bank)->entries()[std::size_t(pad)];
        EXPECT_EQ(entry->fileName(), "Big.wav") << bank;
        EXPECT_EQ(entry->title(), "Big") << bank;
    }
    // A pad holding another sample must stay as it was.
    EXPECT_EQ(userBank(db, "Live Set")->entries()[0]->fileName(), "Rec 1.wav");
    // Rows count from 0 and the labels from 1, so row 4 reads "Pad 5".
    EXPECT_EQ(rig.pads().tableView()->cellForRowAtIndexPath({0, 4})->textLabel()->text(), "Pad 5 Big")
        << "the pad list reloads";
}

// Deleting takes two taps: the first only uncovers the delete button in place of export, the
// second removes the file at once. Pads that used the sample are emptied, not left naming a
// missing file.
TEST(DJSB_SamplesViewController, DeletingEmptiesThePadsOfBothBanksAndTheCloseSavesThem) {
    SampleScreensRig rig;
    auto& s = rig.openOnHits();
    rig.tapCentre(*s.editToggle());
    rig.step(0.3);
    auto row = rig.row(0);
    EXPECT_EQ(row->deleteButton()->alpha(), 0);
    EXPECT_EQ(row->exportButton()->alpha(), 1);
    rig.tapControl(*row->preDeleteButton());
    rig.step(0.3);
    EXPECT_TRUE(row->isEditing());
    EXPECT_EQ(row->deleteButton()->alpha(), 1);
    EXPECT_EQ(row->exportButton()->alpha(), 0);
    rig.tapControl(*row->deleteButton());
    EXPECT_FALSE(fs::exists(rig.userFolder() / "kick.wav"));
    EXPECT_EQ(s.list()->count(), 1);
    auto& db = rig.database();
    EXPECT_TRUE(userBank(db, "Live Set")->entries()[4]->isEmpty());
    EXPECT_TRUE(userBank(db, "My Loops")->entries()[0]->isEmpty());
    EXPECT_FALSE(userBank(db, "Live Set")->entries()[0]->isEmpty());
    EXPECT_EQ(rig.pads().tableView()->cellForRowAtIndexPath({0, 4})->textLabel()->text(), "Pad 5 Empty");

    // Edit mode has to be left first, since the back button is disabled while it is on. The way
    // out then runs from samples to categories to pads, and the last back button closes the
    // browser.
    rig.tapCentre(*s.editToggle());
    rig.tapCentre(*s.backButton());
    rig.step(0.3);
    rig.tapCentre(*rig.categories().backButton());
    rig.step(0.3);
    rig.tapCentre(*rig.pads().backButton());
    rig.step(0.6);
    auto stored = rig.reloaded();
    EXPECT_TRUE(userBank(*stored, "Live Set")->entries()[4]->isEmpty());
    EXPECT_TRUE(userBank(*stored, "My Loops")->entries()[0]->isEmpty());
    // The category is stored without the sample too, not only the banks.
    EXPECT_EQ(stored->getCategoriesGroupTypeUser(true).findNamed("Hits")->samples().size(), 1u);
}

// Through the sampler panel as the browser's delegate, a preview plays on the
// engine's preview slot for the file's duration.
TEST(DJSB_SamplesViewController, APreviewPlaysOnTheEnginesPreviewSlotUntilItsEnd) {
    SampleScreensRig rig;
    rig.openOnHits();
    registerDeckPanelsLayoutClasses();
    auto panel = std::make_shared<PortraitPanelSampler>();
    panel->view();
    auto& engine = *rig.center().engine();
    panel->setEngineTrack(engine.trackA());
    rig.browser->setDelegate(panel.get());
    DspEngine& dsp = *engine.getDspEngine();

    rig.tapControl(*rig.row(1)->playButton());
    // Used as an index, kPads is the slot after the last pad, so a preview takes no pad's place.
    EXPECT_TRUE(dsp.SamplerSampleIsPlaying(DJSamplesBank::kPads));
    EXPECT_FLOAT_EQ(engine.previewGetDuration(), 0.25f);
    rig.step(0.3);
    EXPECT_FALSE(dsp.SamplerSampleIsPlaying(DJSamplesBank::kPads)) << "the timer ended it";
    EXPECT_EQ(rig.samples().previewingElement(), -1);
    // The delegate is handed over as a plain pointer, and panel, declared after rig, is destroyed
    // before it. Without this the browser would still point at the dead panel while the rig is
    // torn down.
    rig.browser->setDelegate(&rig.sampler);
}
