// The portrait sampler page's BROWSE opens the real browser by its class name, and
// the browser's close puts the slot's bank back on the sampler's pads.
#include "SampleBrowserRig.h"

#include "screens/portrait/PortraitController.h"
#include "screens/sampler/PortraitPanelSampler.h"
#include "screens/utils/DJBankSelectButton.h"
#include "screens/utils/SamplerSingleButton.h"
#include "widgets/buttons/UXButton.h"

#include <gtest/gtest.h>

using library_test::LibraryRig;

namespace {

// The portrait screen's sampler page, opened from its mode chooser.
struct SamplerRig : LibraryRig {
    SamplerRig() {
        // The classes must be registered before BROWSE is tapped, since that tap finds the browser
        // by class name.
        DJSB_MainViewController::registerClasses();
        // The mode button is recognised by its tag. If no button carried 4 nothing would be
        // tapped, so the test first asserts that the panel is not hidden.
        for (auto const& b : portrait().modeChooserView()->subviews())
            if (b->tag() == 4)
                tapCentre(*b);
        step(0.15);
    }
    PortraitController& portrait() const { return shell.portrait(); }
    PortraitPanelSampler& panel() const { return *portrait().samplerPanelController(); }
    // The browser the sampler opened, on the main view.
    std::shared_ptr<DJSB_MainViewController> shownBrowser() {
        // A browser whose panel is no longer visible is passed over, so a closed one that is still
        // among the subviews counts as gone and gives null.
        for (auto const& v : shell.main().view()->subviews())
            if (auto b = std::dynamic_pointer_cast<DJSB_MainViewController>(v->viewController()))
                if (b->isPanelVisible())
                    return b;
        return nullptr;
    }
};

}  // namespace

TEST(SamplerToBrowser, BrowseOnTheThirdSlotAndChoosingAFactoryBankReloadsThePads) {
    SamplerRig rig;
    ASSERT_FALSE(rig.panel().view()->isHidden());
    rig.tapCentre(*rig.portrait().samplerBankSelect2());
    rig.step(0.1);
    // Slots count from 0 here and from 1 on screen: slot 2 is titled "Bank Slot 3" below.
    ASSERT_EQ(rig.panel().currentSlot(), 2);
    rig.tapCentre(*rig.portrait().samplerUtilsBrowser());
    rig.step(0.5);
    auto browser = rig.shownBrowser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->database(), rig.center().samplesDatabase());
    auto& banks = *browser->browserBanksViewController();
    EXPECT_EQ(banks.listTitle()->text(), "Bank Slot 3");
    EXPECT_EQ(banks.moreInfo()->text(), "User Sounds Banks");

    // The browser opens on the user banks, and this tap moves it to the factory ones. It has to
    // come before the row tap, because the row number below is an index into the factory group.
    rig.tap(*banks.segmentedButtons(), {60, 16});
    int const classic = rig.database().getBanksGroupTypeUser(false).indexForName("Classic FX");
    ASSERT_GE(classic, 0);
    rig.tapRow(*banks.tableView(), classic);
    rig.step(0.05);
    auto const& bank = rig.database().getBankInSlot(2);
    // One title is followed from the slot's bank through the engine's pad to the label on the
    // button, so a reload that reached only some of them fails.
    EXPECT_EQ(bank->name(), "Classic FX");
    EXPECT_EQ(rig.center().engine()->getSamplePadTitle(0), bank->entries()[0]->title());
    EXPECT_EQ(rig.panel().buttonsList()[0]->descriptionLabel()->text(), bank->entries()[0]->title());
    rig.step(0.5);
    EXPECT_FALSE(rig.shownBrowser());
}
