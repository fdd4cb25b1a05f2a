#pragma once
// The sample browser opened as the sampler opens it, on the library rig,
// with a delegate that does what the sampler does at the close (puts the
// slot on the engine's pads) and logs the calls.

#include "libraries/samplebrowser/DJSB_BanksViewController.h"
#include "libraries/samplebrowser/DJSB_MainViewController.h"
#include "libraries/samplebrowser/DJSB_PadsViewController.h"
#include "libraries/samplebrowser/DJSB_UpperScreens.h"
#include "libraries/samples/DJSamplesBank.h"
#include "libraries/samples/DJSamplesCategory.h"
#include "libraries/support/LibraryRig.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"

#include <memory>
#include <string>
#include <vector>

namespace library_test {

class SamplerStandIn : public DJSB_MainViewDelegate {
public:
    void onDJSBMainViewStartPreview(std::optional<std::string> const& path) override {
        calls.push_back("preview " + path.value_or("nil"));
    }
    float onDJSBMainViewGetPreviewDuration() override { return 1.5f; }
    void onDJSBMainViewDidClose(SampleBrowserPanel& browser) override {
        calls.push_back("closed " + std::to_string(browser.currentSlot()));
        AppCenter::shared().engine()->loadSamplerSlot(browser.currentSlot());
    }
    std::vector<std::string> calls;
};

struct BrowserRig : LibraryRig {
    using LibraryRig::LibraryRig;
    // A browser still shown keeps itself (as it does in the application):
    // the test hides it and lets its slide end, so nothing outlives the rig.
    ~BrowserRig() {
        if (browser && browser->isPanelVisible())
            browser->hidePanel();
        browser.reset();
        step(0.6);
    }

    // Shown and slid in; pad < 0 opens on the bank.
    std::shared_ptr<DJSB_MainViewController> open(int slot, int pad = -1, bool withDatabase = true) {
        DJSB_MainViewController::registerClasses();
        browser = DJSB_MainViewController::newViewController();
        if (withDatabase)
            browser->setDatabase(center().samplesDatabase());
        browser->setDelegate(&sampler);
        browser->setCurrentSlot(slot);
        if (pad >= 0) {
            browser->setPadBrowseMode(true);
            browser->setCurrentPad(pad);
        }
        browser->showPanel();
        step(0.5);
        return browser;
    }
    DJSB_BanksViewController& banks() const { return *browser->browserBanksViewController(); }
    DJSB_PadsViewController& pads() const { return *browser->browserPadsViewController(); }
    // The screens whose views stand at x 0 of the panel, bottom first.
    std::vector<std::string> screensInPlace() const {
        std::vector<std::string> out;
        auto add = [&](std::string name, platform::ui::ViewController& c) {
            if (c.view()->frame().x() == 0 && !c.view()->isHidden())
                out.push_back(std::move(name));
        };
        add("banks", banks());
        add("pads", pads());
        add("categories", *browser->browserCategoriesViewController());
        add("samples", *browser->browserSamplesViewController());
        add("shared", *browser->browserSharedFolderViewController());
        return out;
    }
    std::optional<int> selectedRow(platform::ui::TableView& t) const {
        auto p = t.indexPathForSelectedRow();
        return p ? std::optional<int>(p->row) : std::nullopt;
    }

    SamplerStandIn sampler;
    std::shared_ptr<DJSB_MainViewController> browser;
};

}  // namespace library_test
