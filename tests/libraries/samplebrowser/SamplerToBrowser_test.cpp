// The sampler panel's BROWSE opens the real browser by its class name, and
// the browser's close puts the slot's bank back on the sampler's pads.
#include "SampleBrowserRig.h"

#include "model/deck/AppEngineDeck.h"
#include "screens/effects/DeckPanelsLayout.h"
#include "screens/landscape/LandscapeMenuSampler.h"
#include "screens/sampler/PortraitPanelSampler.h"
#include "screens/utils/DJBankSelectButton.h"
#include "screens/utils/SamplerSingleButton.h"
#include "widgets/buttons/UXButton.h"

#include <gtest/gtest.h>

using library_test::LibraryRig;

namespace {

struct Host : PortraitPanelSamplerDelegate {
    void onPortraitPanelSamplerBankChanged() override {}
    void onPortraitPanelSamplerFocusChanged() override {}
};

struct SamplerRig : LibraryRig {
    SamplerRig() {
        registerDeckPanelsLayoutClasses();
        DJSB_MainViewController::registerClasses();
        auto main = shell.main().view();
        menu = std::make_shared<LandscapeMenuSampler>();
        menu->view()->setFrame({240, 40, 74, 200});
        main->addSubview(menu->view());
        panel = std::make_shared<PortraitPanelSampler>();
        panel->view()->setFrame({10, 30, 213, 211});
        main->addSubview(panel->view());
        panel->setEngineTrack(center().engine()->trackA());
        panel->setSamplerBankSelect0(menu->samplerBankSelect0());
        panel->setSamplerBankSelect1(menu->samplerBankSelect1());
        panel->setSamplerBankSelect2(menu->samplerBankSelect2());
        panel->setSamplerBankSelect3(menu->samplerBankSelect3());
        panel->setSamplerUtilsBrowser(menu->samplerUtilsBrowser());
        panel->setSamplerUtilsEmpty(menu->samplerUtilsEmpty());
        panel->setSamplerUtilsLoop(menu->samplerUtilsLoop());
        panel->setSamplerUtilsRecord(menu->samplerUtilsRecord());
        panel->setDelegate(&host);
    }
    // The browser the sampler opened, on the main view.
    std::shared_ptr<DJSB_MainViewController> shownBrowser() {
        for (auto const& v : shell.main().view()->subviews())
            if (auto b = std::dynamic_pointer_cast<DJSB_MainViewController>(v->viewController()))
                if (b->isPanelVisible())
                    return b;
        return nullptr;
    }
    Host host;
    std::shared_ptr<LandscapeMenuSampler> menu;
    std::shared_ptr<PortraitPanelSampler> panel;
};

}  // namespace

TEST(SamplerToBrowser, BrowseOnTheThirdSlotAndChoosingAFactoryBankReloadsThePads) {
    SamplerRig rig;
    if (rig.menu->samplerMenuSwitch()->value() == 0)
        rig.tapCentre(*rig.menu->samplerMenuSwitch());
    rig.tapCentre(*rig.menu->samplerBankSelect2());
    rig.step(0.1);
    ASSERT_EQ(rig.panel->currentSlot(), 2);
    if (rig.menu->samplerMenuSwitch()->value() != 0)
        rig.tapCentre(*rig.menu->samplerMenuSwitch());
    rig.tapCentre(*rig.menu->samplerUtilsBrowser());
    rig.step(0.5);
    auto browser = rig.shownBrowser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->database(), rig.center().samplesDatabase());
    auto& banks = *browser->browserBanksViewController();
    EXPECT_EQ(banks.listTitle()->text(), "Bank Slot 3");
    EXPECT_EQ(banks.moreInfo()->text(), "User Sounds Banks");

    rig.tap(*banks.segmentedButtons(), {60, 16});
    int const classic = rig.database().getBanksGroupTypeUser(false).indexForName("Classic FX");
    ASSERT_GE(classic, 0);
    rig.tapRow(*banks.tableView(), classic);
    rig.step(0.05);
    auto const& bank = rig.database().getBankInSlot(2);
    EXPECT_EQ(bank->name(), "Classic FX");
    EXPECT_EQ(rig.center().engine()->getSamplePadTitle(0), bank->entries()[0]->title());
    EXPECT_EQ(rig.panel->buttonsList()[0]->descriptionLabel()->text(), bank->entries()[0]->title());
    rig.step(0.5);
    EXPECT_FALSE(rig.shownBrowser());
}
