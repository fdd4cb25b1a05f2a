// The pads screen and the browser's pad-browse mode on the launched shell:
// the rows, the opened pad, the delayed write with its blink, the factory
// clone, and the closes that save.
#include "SampleBrowserRig.h"

#include "foundation/timers/NXTimer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

using library_test::BrowserRig;
using library_test::SampleSeed;

namespace {

// Reads the stored file into a new database, so that the checks see what was saved and not what
// the screens hold in memory.
std::unique_ptr<DJSamplesDatabase> reloaded() {
    auto db = std::make_unique<DJSamplesDatabase>();
    db->load();
    return db;
}

// Finds a seeded recording by its title. The result is null if the category or the sample is
// missing, and some callers dereference it unchecked, so the seed has to contain the titles they
// ask for.
std::shared_ptr<DJSamplesEntry> userSample(DJSamplesDatabase& db, std::string const& title) {
    auto cat = db.getCategoriesGroupTypeUser(true).findNamed("Recordings");
    return cat ? cat->findEntryForBaseName(title) : nullptr;
}

}  // namespace

TEST(DJSB_PadsViewController, FilledPadsReadInBlackAndEmptyOnesInDarkGrey) {
    BrowserRig rig;
    auto& db = rig.database();
    auto two = db.getBanksGroupTypeUser(true).getNamed("Two Pads");
    two->copyEntryAtIndex(*userSample(db, "Rec 1"), 0);
    two->copyEntryAtIndex(*userSample(db, "Rec 2"), 1);
    db.setBankInSlot(two, 1);
    rig.open(1, 5);  // pad-browse on an empty pad: the pads screen on top
    auto table = rig.pads().tableView();
    table->layoutIfNeeded();
    ASSERT_EQ(table->numberOfRowsInSection(0), 9);
    std::vector<std::string> texts;
    // A row scrolled out of view may have no cell and is then skipped. The list is at its top
    // here, so the texts still match the row numbers; at least eight of the nine must be there.
    for (int row = 0; row < 9; ++row)
        if (auto cell = table->cellForRowAtIndexPath({0, row}))
            texts.push_back(cell->textLabel()->text());
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(texts[0], "Pad 1 Rec 1");
    EXPECT_EQ(texts[1], "Pad 2 Rec 2");
    EXPECT_EQ(texts[2], "Pad 3 Empty");
    EXPECT_EQ(texts[7], "Pad 8 Empty");
    // The selection is cleared and a frame drawn before the colours are read, so that the
    // highlight does not change what is measured.
    table->selectRowAtIndexPath(std::nullopt, false, platform::ui::TableViewScrollPosition::None);
    rig.frame();
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        auto cell = table->cellForRowAtIndexPath({0, row});
        auto text = rig.inWindow(*cell->textLabel());
        // The two colours are 85 apart in each channel and the tolerances are 30 and 20, so no
        // pixel can count as both.
        double const black = rig.probe(text, {0, 0, 0}, 30);
        double const grey = rig.probe(text, {85, 85, 85}, 20);
        if (row < 2) {
            EXPECT_GT(black, 0.01);
        } else {
            // Not a single black pixel may be found in an empty pad's label, while a filled pad
            // needs only a small share, since letters cover little of their rectangle.
            EXPECT_EQ(black, 0.0);
            EXPECT_GT(grey, 0.01);
        }
    }
}

TEST(DJSB_PadsViewController, APadHoldingAUserSampleOpensOnItsSamplesAndThreeBacksClose) {
    BrowserRig rig;
    // Pad 3, counted from 0, is the fourth pad of "Live Set" and holds "Rec 1". The browser stacks
    // each screen on the way to that sample, so that every back step has a screen to return to.
    auto b = rig.open(0, 3);
    EXPECT_EQ(rig.screensInPlace(), (std::vector<std::string>{"banks", "pads", "categories", "samples"}));
    float const w = b->view()->bounds().width();
    // A screen that is not in use waits just beyond the right edge. The samples screen goes to the
    // same place below when it is left.
    EXPECT_EQ(b->browserSharedFolderViewController()->view()->frame().x(), w);
    auto& samples = *b->browserSamplesViewController();
    EXPECT_EQ(samples.listTitle()->text(), "Recordings");
    ASSERT_TRUE(samples.entry());
    EXPECT_EQ(samples.entry()->title(), "Rec 1");
    EXPECT_TRUE(samples.group()->userGroup());
    EXPECT_EQ(b->browserCategoriesViewController()->defaultPad(), 3);
    EXPECT_EQ(rig.pads().backButton()->title(), "Close");
    EXPECT_EQ(rig.selectedRow(*rig.pads().tableView()), 3);

    rig.tapCentre(*samples.backButton());
    rig.step(0.3);
    EXPECT_EQ(samples.view()->frame().x(), w);
    rig.tapCentre(*b->browserCategoriesViewController()->backButton());
    rig.step(0.3);
    EXPECT_EQ(rig.screensInPlace(), (std::vector<std::string>{"banks", "pads"}));
    // Going back through the samples and the categories closes nothing. The sampler hears of it
    // only when the pads screen is left.
    EXPECT_TRUE(rig.sampler.calls.empty());
    rig.tapCentre(*rig.pads().backButton());
    EXPECT_EQ(rig.sampler.calls, std::vector<std::string>{"closed 0"});
    rig.step(0.5);
    EXPECT_FALSE(b->view()->superview());
}

TEST(DJSB_PadsViewController, AnEmptyPadOrNoBankStopsLower) {
    BrowserRig rig;
    rig.open(2, 6);  // "My Loops" is empty
    EXPECT_EQ(rig.screensInPlace(), (std::vector<std::string>{"banks", "pads"}));
    EXPECT_EQ(rig.selectedRow(*rig.pads().tableView()), 6);
    EXPECT_EQ(rig.pads().backButton()->title(), "Close");
    EXPECT_EQ(rig.pads().listTitle()->text(), "My Loops");
    // The first browser is closed before the second rig is launched, since both rigs live until
    // the end of the test.
    rig.tapCentre(*rig.pads().backButton());
    rig.step(0.5);

    BrowserRig none;
    // Without a bank in the slot there are no pads to show, so the requested pad is ignored and
    // only the banks screen opens.
    none.database().setBankInSlot(nullptr, 3);
    none.open(3, 2);
    EXPECT_EQ(none.screensInPlace(), std::vector<std::string>{"banks"});
}

TEST(DJSB_PadsViewController, AWriteLandsHalfASecondLaterAndItsRowBlinksThreeTimes) {
    BrowserRig rig;
    auto b = rig.open(2, 4);
    auto sample = userSample(rig.database(), "Rec 2");
    // This only starts the half-second wait. The pad is still empty at 0.49 s and filled at 0.50
    // s.
    b->assignSampleToCurrentPad(sample);
    auto& pads = rig.pads();
    auto const& bank = rig.database().getBankInSlot(2);
    rig.step(0.49);
    EXPECT_TRUE(bank->entries()[4]->isEmpty());
    rig.step(0.01);
    EXPECT_EQ(bank->entries()[4]->title(), "Rec 2");
    EXPECT_FLOAT_EQ(bank->entries()[4]->volume(), 0.5f);
    // At the moment of the write the row is not selected. The blink then starts from this
    // unselected state.
    EXPECT_EQ(rig.selectedRow(*pads.tableView()), std::nullopt);
    EXPECT_EQ(rig.screensInPlace(), (std::vector<std::string>{"banks", "pads"}));
    std::vector<std::optional<int>> seen;
    // The selection is read every 0.1 s after the write. It changes five times, on, off, on, off,
    // on, which makes three flashes, and then the row stays selected.
    for (int i = 0; i < 10; ++i) {
        rig.step(0.1);
        seen.push_back(rig.selectedRow(*pads.tableView()));
    }
    std::optional<int> const on = 4, off;
    EXPECT_EQ(seen, (std::vector<std::optional<int>>{on, off, on, off, on, on, on, on, on, on}));
    // The timer must be gone once the last change is made, or the row would go on blinking.
    EXPECT_FALSE(pads.blinkTimer());
    EXPECT_EQ(pads.tableView()->cellForRowAtIndexPath({0, 4})->textLabel()->text(), "Pad 5 Rec 2");
}

TEST(DJSB_PadsViewController, TheOpenedPadStaysSelectedAcrossReloadsAndNoPadWritesNothing) {
    BrowserRig rig;
    auto b = rig.open(0);
    // The pads of a user bank from its detail button, then a pad's row.
    rig.banks().tableViewAccessoryButtonTappedForRowWithIndexPath(*rig.banks().tableView(), {0, 1});
    rig.step(0.3);
    auto& pads = rig.pads();
    auto const table = pads.tableView();
    // No pad opened yet: a sample coming back is put nowhere.
    b->assignSampleToCurrentPad(userSample(rig.database(), "Rec 1"));
    // 0.6 s is longer than the write's delay, so a write that was wrongly started would have
    // landed by now.
    rig.step(0.6);
    for (auto const& pad : rig.database().getBankInSlot(0)->entries())
        EXPECT_TRUE(pad->isEmpty());

    rig.tapRow(*table, 7);
    rig.step(0.3);
    EXPECT_EQ(rig.screensInPlace(), (std::vector<std::string>{"banks", "pads", "categories"}));
    // Reloads the pads while a pad is open. The opened pad's row has to be selected again
    // afterwards.
    b->updateBankPads();
    EXPECT_EQ(rig.selectedRow(*table), 7);
    b->assignSampleToCurrentPad(userSample(rig.database(), "Rec 1"));
    rig.step(0.3);
    // The browser goes back to the pads before the write is due: 0.3 s have passed of the 0.5 s,
    // and the pad is checked after 0.6 s.
    EXPECT_EQ(rig.screensInPlace(), (std::vector<std::string>{"banks", "pads"}));
    rig.step(0.3);
    EXPECT_EQ(rig.database().getBankInSlot(0)->entries()[7]->title(), "Rec 1");
}

TEST(DJSB_PadsViewController, AFactoryBankIsClonedOnceOnAWriteAndTheCopySaved) {
    BrowserRig rig;
    auto& db = rig.database();
    auto electro = db.getBanksGroupTypeUser(false).findNamed("Electro FX");
    ASSERT_TRUE(electro);
    // A copy of the name taken before any write, so the later comparisons can show whether the
    // factory bank was changed.
    std::string const factoryPad3 = electro->entries()[2]->fileName();
    db.setBankInSlot(electro, 1);
    auto b = rig.open(1, 2);
    EXPECT_EQ(rig.pads().listTitle()->text(), "Electro FX");
    b->assignSampleToCurrentPad(userSample(db, "Rec 2"));
    // The clone is made and put into the slot within the call itself, half a second before the
    // sample is written. The write therefore lands in the copy.
    auto copy = db.getBankInSlot(1);
    EXPECT_EQ(copy->name(), "Electro FX copy");
    EXPECT_EQ(rig.pads().listTitle()->text(), "Electro FX copy");
    rig.step(0.6);
    EXPECT_EQ(copy->entries()[2]->title(), "Rec 2");
    EXPECT_EQ(electro->entries()[2]->fileName(), factoryPad3);
    // The copy starts with the factory bank's samples; only the pad that was written differs.
    EXPECT_EQ(copy->entries()[0]->fileName(), electro->entries()[0]->fileName());
    b->assignSampleToCurrentPad(userSample(db, "Rec 1"));  // already the copy: no second clone
    rig.step(0.6);
    // The same object is still in the slot, so the second write went into the existing copy.
    EXPECT_EQ(db.getBankInSlot(1), copy);
    rig.tapCentre(*rig.pads().backButton());
    auto again = reloaded();
    ASSERT_TRUE(again->getBankInSlot(1));
    EXPECT_EQ(again->getBankInSlot(1)->name(), "Electro FX copy");
    EXPECT_EQ(again->getBankInSlot(1)->entries()[2]->title(), "Rec 1");
    // The factory bank must be unchanged after a reload too, where only the copy carries the new
    // sample.
    EXPECT_EQ(again->getBanksGroupTypeUser(false).findNamed("Electro FX")->entries()[2]->fileName(), factoryPad3);
}

TEST(DJSB_PadsViewController, OpeningAnotherPadOfAFactoryBankLeavesTheCloneEvenWithoutASample) {
    BrowserRig rig;
    auto& db = rig.database();
    db.setBankInSlot(db.getBanksGroupTypeUser(false).findNamed("Electro FX"), 1);
    auto b = rig.open(1, 0);  // a factory sample: its samples on top
    rig.tapCentre(*b->browserSamplesViewController()->backButton());
    rig.tapCentre(*b->browserCategoriesViewController()->backButton());
    rig.step(0.3);
    // Opening the browser on a pad and going back has not cloned the bank, so the clone below
    // comes from the tap on the row.
    EXPECT_EQ(db.getBankInSlot(1)->name(), "Electro FX");
    rig.tapRow(*rig.pads().tableView(), 5);
    rig.step(0.3);
    // No sample has been chosen yet: opening another pad is enough to replace the factory bank by
    // its copy. The opened pad and its selected row must survive the exchange.
    EXPECT_EQ(db.getBankInSlot(1)->name(), "Electro FX copy");
    EXPECT_EQ(b->currentPad(), 5);
    EXPECT_EQ(rig.selectedRow(*rig.pads().tableView()), 5);
    rig.tapCentre(*b->browserCategoriesViewController()->backButton());
    rig.step(0.3);
    rig.tapCentre(*rig.pads().backButton());
    // The copy is saved by the close even though none of its pads was written.
    EXPECT_EQ(reloaded()->getBankInSlot(1)->name(), "Electro FX copy");
}

TEST(DJSB_PadsViewController, ACloseBeforeAPendingWriteWritesFirstAndStopsTheBlink) {
    BrowserRig rig;
    auto b = rig.open(2, 8);
    b->assignSampleToCurrentPad(userSample(rig.database(), "Rec 1"));
    rig.step(0.3);
    rig.tapCentre(*rig.pads().backButton());  // "Close", 0.2 s before the write
    EXPECT_FALSE(rig.pads().hasPendingAssign());
    EXPECT_FALSE(rig.pads().blinkTimer());
    // The sample is in the file, so the pending write was carried out before the save and not
    // dropped or left for later.
    EXPECT_EQ(reloaded()->getBankInSlot(2)->entries()[8]->title(), "Rec 1");
    std::weak_ptr<DJSB_MainViewController> weak = b;
    // Both strong references held by the test are let go, here and in the rig, so that only the
    // browser itself could still keep the screen alive.
    b.reset();
    rig.browser.reset();
    // One second goes past the time when the write was due and past a whole blink. Neither may
    // keep the closed browser alive.
    rig.step(1.0);
    EXPECT_TRUE(weak.expired());
}
