// The browser panel: registered by its name, a database of its own when
// given none, previews through the delegate, and files it cannot trust.
#include "SampleBrowserRig.h"

#include "platform/ui/NavigationBar.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

using library_test::BrowserRig;
using library_test::SampleSeed;

TEST(DJSB_MainViewController, IsMadeByItsNameAndKeepsItselfWhileShown) {
    BrowserRig rig;
    // The classes have to be registered before one can be made from its name.
    DJSB_MainViewController::registerClasses();
    auto made = DJModalViewController::createByClassName("DJSB_MainViewController");
    ASSERT_TRUE(std::dynamic_pointer_cast<SampleBrowserPanel>(made));
    EXPECT_TRUE(made->isPanelAutoDispose());
    // A weak pointer watches the panel without keeping it alive, so the test can tell when the
    // last owner lets go.
    std::weak_ptr<DJSB_MainViewController> weak = rig.open(0);
    // Drops the rig's own reference. If the panel is still there after the next step, being shown
    // is what keeps it alive.
    rig.browser.reset();
    rig.step(0.1);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->view()->frame(), rig.shell.main().view()->bounds());
    weak.lock()->closeBrowser();
    // Gives the closing half a second to finish, after which nothing may hold the panel any more.
    rig.step(0.5);
    EXPECT_TRUE(weak.expired());
}

TEST(DJSB_MainViewController, PreviewsGoToTheDelegate) {
    BrowserRig rig;
    auto b = rig.open(0);
    EXPECT_FLOAT_EQ(b->startPreviewPath(std::string("/x/Rec 1.wav")), 1.5f);
    // No path is passed on to the delegate as well, as the "preview nil" call below shows, and
    // comes back as a length of 0.
    EXPECT_FLOAT_EQ(b->startPreviewPath(std::nullopt), 0.0f);
    EXPECT_EQ(rig.sampler.calls, (std::vector<std::string>{"preview /x/Rec 1.wav", "preview nil"}));
}

TEST(DJSB_MainViewController, WithoutADatabaseItLoadsOneOfItsOwnAndSavesIt) {
    BrowserRig rig;
    auto b = rig.open(0, -1, false);
    ASSERT_TRUE(b->database());
    // The panel's database is a separate object from the app's shared one, though it was filled
    // from the same stored file, as the next check shows.
    EXPECT_NE(b->database(), rig.center().samplesDatabase());
    EXPECT_EQ(b->database()->getBankInSlot(0)->name(), "Live Set");
    // Added only to the panel's own database, so finding the bank in the file afterwards proves
    // that the close saved that one.
    b->database()->getBanksGroupTypeUser(true).addName("Own Bank");
    b->closeBrowser();
    auto again = std::make_unique<DJSamplesDatabase>();
    again->load();
    EXPECT_TRUE(again->getBanksGroupTypeUser(true).findNamed("Own Bank"));
}

TEST(DJSB_MainViewController, AMissingSlotBankOrPadFileOpensOnWhatTheDatabaseGives) {
    // The seed is changed before the shell is launched, so the app's database already loads from
    // the altered file.
    BrowserRig rig([](SampleSeed& seed) {
        library_test::seedThreeUserBanks(seed);
        std::filesystem::remove(SampleSeed::userFolder() / "Rec 1.wav");
        auto xml = orbel::test::readAll(SampleSeed::file());
        auto at = xml.find("<slot2>My Loops</slot2>");
        // Inside a lambda this leaves only the lambda, so the altered file would not be written
        // but the test would go on.
        ASSERT_NE(at, std::string::npos);
        // 23 is the length of the text replaced: 7 for the opening tag, 8 for "My Loops" and 8 for
        // the closing tag.
        xml.replace(at, 23, "<slot2>Gone Bank</slot2>");
        seed.writeFile(xml);
    });
    auto& db = rig.database();
    ASSERT_TRUE(db.getBankInSlot(2));
    EXPECT_EQ(db.getBankInSlot(2)->name(), "Hoovers");  // the slot's default
    rig.open(2);
    // "Hoovers" is a factory bank, so the banks screen opens on segment 0 although the file had
    // named a user bank before.
    EXPECT_EQ(rig.banks().segmentedButtons()->selectedSegmentIndex(), 0);
    rig.browser->closeBrowser();
    // The first panel must be closed and let go before the same rig opens another.
    rig.browser.reset();
    rig.step(0.5);
    // Pad 4 whose file is gone: the samples screen still opens on its entry.
    auto b = rig.open(0, 3);
    EXPECT_EQ(rig.screensInPlace(), (std::vector<std::string>{"banks", "pads", "categories", "samples"}));
    b->closeBrowser();
    auto again = std::make_unique<DJSamplesDatabase>();
    again->load();
    // The close writes the default that was given in place of the missing name, so "Gone Bank" is
    // no longer what the slot refers to.
    EXPECT_EQ(again->getBankInSlot(2)->name(), "Hoovers");
    EXPECT_EQ(again->getBankInSlot(0)->name(), "Live Set");
}

TEST(DJSB_MainViewController, InLandscapeTheBarAndTheListFillTheWidthAndTheRestKeepsToTheMiddle) {
    BrowserRig rig(library_test::seedThreeUserBanks, 3);
    auto& users = rig.database().getBanksGroupTypeUser(true);
    for (int i = 1; i <= 15; ++i)
        users.addName("Bank " + std::to_string(100 + i));
    rig.database().setBankInSlot(users.findNamed("Bank 108"), 0);
    auto b = rig.open(0);
    auto& banks = *b->browserBanksViewController();
    float const w = b->view()->bounds().width();
    // The sums below hold for this width only, so the test stops if the screen is not 480 wide.
    ASSERT_EQ(w, 480);
    banks.view()->layoutIfNeeded();
    EXPECT_EQ(banks.navigationBar()->frame().width(), w);
    EXPECT_EQ(banks.tableView()->frame().width(), w);
    EXPECT_FLOAT_EQ(banks.segmentedButtons()->frame().midX(), w / 2);
    // Its place in the bar (70 + 136 / 2 at 320 wide), moved by half the growth.
    EXPECT_FLOAT_EQ(banks.listTitle()->frame().midX(), 138 + 80);
    EXPECT_FLOAT_EQ(banks.addBankButton()->frame().maxX(), w - platform::ui::NavigationBar::kMargin);
    // The slot's row in the middle of the shorter list.
    auto const table = banks.tableView();
    auto const rect = table->rectForRowAtIndexPath({0, users.indexForName("Bank 108")});
    // Measured from the scroll offset, as in the upright test, so the row must be centred for the
    // height the list has now.
    EXPECT_NEAR(rect.midY() - table->bounds().y(), table->bounds().height() / 2, 1);
}
