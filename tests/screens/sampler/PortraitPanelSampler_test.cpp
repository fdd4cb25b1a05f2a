// The sampler panel on the real mixer model and the sample bank database
// with our factory banks, driven through the landscape sampler menu's
// buttons: focus, bank choice, one-shot and looped pads, LOOP, EMPTY,
// RECORD with the metronome pulse, and the sample browser's round trip.
#include "libraries/samples/DJSamplesBank.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/AlertView.h"
#include "screens/effects/DeckPanelsLayout.h"
#include "screens/landscape/LandscapeMenuSampler.h"
#include "screens/panels/DJModalViewController.h"
#include "screens/sampler/PortraitPanelSampler.h"
#include "screens/support/OverlayResources.h"
#include "screens/support/ScreenRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Counts the panel's callbacks. Attaching the host already raises both counts, so a test about a
// later change saves the count first and expects it to grow.
struct Host : PortraitPanelSamplerDelegate {
    void onPortraitPanelSamplerBankChanged() override { ++banks; }
    void onPortraitPanelSamplerFocusChanged() override { ++focus; }
    int banks = 0, focus = 0;
};

// Stands in for the sample browser: records what it is given and, when
// shown, runs what the test asks (for instance, a close).
class BrowserStandIn : public DJModalViewController, public SampleBrowserPanel {
public:
    using DJModalViewController::DJModalViewController;
    void setDatabase(std::shared_ptr<DJSamplesDatabase> d) override { database = std::move(d); }
    void setDelegate(DJSB_MainViewDelegate* d) override { delegate = d; }
    void setCurrentSlot(int s) override { slot = s; }
    int currentSlot() const override { return slot; }
    void setPadBrowseMode(bool on) override { padMode = on; }
    void setCurrentPad(int p) override { pad = p; }
    // Kept alive while "shown", as the browser keeps itself.
    void showPanel() override {
        held = std::static_pointer_cast<BrowserStandIn>(shared_from_this());
        last = this;
        ++shown;
        if (onShow)
            onShow(*this);
    }

    std::shared_ptr<DJSamplesDatabase> database;
    DJSB_MainViewDelegate* delegate = nullptr;
    int slot = -1, pad = -1;
    bool padMode = false;
    static inline BrowserStandIn* last = nullptr;
    static inline std::shared_ptr<BrowserStandIn> held;
    // Not reset between tests, so a test compares it with the value it read at its start.
    static inline int shown = 0;
    static inline std::function<void(BrowserStandIn&)> onShow;
};

// The same green and blue as the flat pad images made in SetUp, in 0 to 255 instead of 0 to 1. A
// probe for one of them therefore tells which image a pad is showing.
constexpr std::array<int, 3> kOn{0, 255, 0}, kOff{0, 0, 255};

class SamplerPanel : public ::testing::Test {
protected:
    // The order matters: images and layout classes come before the views that use them, and the
    // packs are in the database before slot 0 is loaded from it. The menu (x 240 to 314) and the
    // panel (x 10 to 223) do not overlap, so a touch meant for one cannot land on the other.
    void SetUp() override {
        res.flat("Com_Pad_On", 72, 75, 0, 1, 0);
        res.flat("Com_Pad_Off", 72, 75, 0, 0, 1);
        registerDeckPanelsLayoutClasses();
        engine = rig.model.engine;
        database().loadPack1Pack2Pack3(true, true, true);
        engine->loadSamplerSlot(0);

        menu = std::make_shared<LandscapeMenuSampler>();
        menu->view()->setFrame({240, 40, 74, 200});
        rig.window->addSubview(menu->view());
        panel = std::make_shared<PortraitPanelSampler>();
        panel->view()->setFrame({10, 30, 213, 211});
        rig.window->addSubview(panel->view());
        panel->setEngineTrack(engine->trackA());
        panel->setSamplerBankSelect0(menu->samplerBankSelect0());
        panel->setSamplerBankSelect1(menu->samplerBankSelect1());
        panel->setSamplerBankSelect2(menu->samplerBankSelect2());
        panel->setSamplerBankSelect3(menu->samplerBankSelect3());
        panel->setSamplerUtilsBrowser(menu->samplerUtilsBrowser());
        panel->setSamplerUtilsEmpty(menu->samplerUtilsEmpty());
        panel->setSamplerUtilsLoop(menu->samplerUtilsLoop());
        panel->setSamplerUtilsRecord(menu->samplerUtilsRecord());
        // Attached last, once the engine deck and all menu buttons are in place. The host misses
        // whatever the earlier setters cause, so the counts that the first test expects come from
        // here on.
        panel->setDelegate(&host);
    }
    void TearDown() override {
        // The list of alerts is static, so one left open could be read by the next test's
        // alertMessage().
        for (auto const& q : QuestionView::showing())
            q->pressButtonAtIndex(0);
        // The callback may hold references to locals of the finished test, so it must not survive
        // into the next one.
        BrowserStandIn::onShow = nullptr;
        BrowserStandIn::held.reset();
    }
    DJSamplesDatabase& database() { return *AppCenter::shared().samplesDatabase(); }
    // The index is not checked: i must be 0 to 8.
    SamplerSingleButton& pad(int i) { return *panel->buttonsList()[std::size_t(i)]; }
    View& face(int i) { return *pad(i).theButton(); }
    Point middle(View const& v) { return {v.bounds().width() / 2, v.bounds().height() / 2}; }
    void tap(View& v) {
        rig.down(v, middle(v));
        rig.up(v, middle(v));
    }
    // The switch toggles, so it is tapped only at 0, where the utilities show. Calling this with
    // the banks already showing changes nothing.
    void showBanks() {
        if (menu->samplerMenuSwitch()->value() == 0)
            tap(*menu->samplerMenuSwitch());
    }
    // k must be 0 to 3. The array is a temporary, but the button it points to belongs to the menu,
    // so the reference stays good while the menu lives.
    DJBankSelectButton& bank(int k) {
        return *std::array{menu->samplerBankSelect0(), menu->samplerBankSelect1(), menu->samplerBankSelect2(),
                           menu->samplerBankSelect3()}[std::size_t(k)];
    }
    // The share of the pad's face showing the colour, in a fresh frame.
    double lit(int i, std::array<int, 3> colour = kOn) {
        rig.frame();
        Rect const r = face(i).convertRectToView({4, 50, 64, 20}, nullptr);
        return rig.probe(r, colour);
    }
    // A red number marks the focus: one index when a pad has it, all nine when the bank has it.
    // Indices come out in ascending order, so they compare directly with a literal list.
    std::vector<int> redNumbers() {
        std::vector<int> out;
        for (int i = 0; i < 9; ++i)
            if (pad(i).numberLabel()->textColor() == Color{1, 0, 0, 1})
                out.push_back(i);
        return out;
    }
    // The newest alert's text, or an empty string when none shows.
    std::string alertMessage() {
        auto const showing = QuestionView::showing();
        return showing.empty() ? "" : showing.back()->message();
    }
    // Fixes a pad's mode whatever the factory bank says. The engine is changed behind the panel's
    // back, so the panel has to be refreshed before the pad knows. A failed assertion here leaves
    // only this helper; the calling test goes on.
    void setLoopedPad(int i, bool looped) {
        engine->setSamplePadLooped(i, looped);
        panel->updateButtonsTitlesAndStatus();
        ASSERT_EQ(pad(i).loopedMode(), looped);
    }

    // Declared first, so it is destroyed last, after the panel and menu whose views sit in its
    // window.
    screen_test::ScreenRig rig;
    screen_test::OverlayResources res;
    AppEngine* engine = nullptr;
    std::shared_ptr<LandscapeMenuSampler> menu;
    std::shared_ptr<PortraitPanelSampler> panel;
    Host host;
};

TEST_F(SamplerPanel, TheSetUpGivesTheBankTheFocus) {
    EXPECT_TRUE(panel->focusOnSamplerBanks());
    EXPECT_EQ(panel->focusOnSampleIndex(), -1);
    EXPECT_EQ(redNumbers(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(bank(k).bankText(), std::to_string(k + 1));
        EXPECT_EQ(bank(k).bankSelected(), k == 0);
        EXPECT_EQ(bank(k).bankHighlighted(), k == 0);
    }
    // These three act on a single pad, so they are off while the bank has the focus. The browser
    // also works on a whole bank and stays on.
    EXPECT_FALSE(menu->samplerUtilsLoop()->isEnabled());
    EXPECT_FALSE(menu->samplerUtilsEmpty()->isEnabled());
    EXPECT_FALSE(menu->samplerUtilsRecord()->isEnabled());
    EXPECT_TRUE(menu->samplerUtilsBrowser()->isEnabled());
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(pad(i).numberLabel()->text(), std::to_string(i + 1));
        // A pad without a title must show an empty label.
        EXPECT_EQ(pad(i).descriptionLabel()->text(), engine->getSamplePadTitle(i).value_or(""));
        EXPECT_EQ(pad(i).loopedMode(), engine->getSamplePadLooped(i));
    }
    EXPECT_GT(host.focus, 0);
    EXPECT_GT(host.banks, 0);
}

TEST_F(SamplerPanel, APadTakesTheFocusAndRecordWaitsForTheInputTempo) {
    setLoopedPad(4, false);
    tap(face(4));
    EXPECT_FALSE(panel->focusOnSamplerBanks());
    EXPECT_EQ(panel->focusOnSampleIndex(), 4);
    EXPECT_EQ(redNumbers(), (std::vector<int>{4}));
    // Selected and highlighted are separate states: bank 0 is still the current one, but the
    // highlight goes with the focus.
    EXPECT_TRUE(bank(0).bankSelected());
    EXPECT_FALSE(bank(0).bankHighlighted());
    EXPECT_TRUE(menu->samplerUtilsLoop()->isEnabled());
    EXPECT_TRUE(menu->samplerUtilsEmpty()->isEnabled());
    EXPECT_TRUE(menu->samplerUtilsRecord()->isEnabled());

    // The panel learns of the engine's new mode only through inputXSyncModeChanged(), so each
    // change is followed by that call.
    engine->setInputXSyncMode(1);
    panel->inputXSyncModeChanged();
    EXPECT_FALSE(menu->samplerUtilsRecord()->isEnabled());
    engine->setInputXSyncMode(0);
    panel->inputXSyncModeChanged();
    EXPECT_TRUE(menu->samplerUtilsRecord()->isEnabled());
}

TEST_F(SamplerPanel, UtilitiesWithBankFocusGoBackToOffWithTheAlert) {
    struct Case {
        char const* name;
        UXButton* control;
        std::function<void()> action;
    };
    // With the bank focused these buttons are disabled, so each case sets the value and calls the
    // handler directly instead of tapping.
    Case const cases[] = {
        {"LOOP", menu->samplerUtilsLoop().get(), [&] { panel->onLoopChanged(); }},
        {"EMPTY", menu->samplerUtilsEmpty().get(), [&] { panel->onEmptySample(); }},
        {"RECORD", menu->samplerUtilsRecord().get(), [&] { panel->onRecordSample(); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        c.control->setValue(1);
        c.action();
        EXPECT_EQ(c.control->value(), 0);
        EXPECT_EQ(alertMessage(), "Press a sample pad, first.");
        // Closed here so that the next case reads its own alert and not this one.
        QuestionView::showing().back()->pressButtonAtIndex(0);
    }
    EXPECT_EQ(engine->lastRecordingEntry(), -1);
    EXPECT_TRUE(engine->currentSlotBankIsFactory()) << "nothing changed the factory bank";
}

TEST_F(SamplerPanel, TheSelectedBankDoesNotReloadAndAnotherReloadsLater) {
    // A pad that is looped in slot 2's bank as well, so its poll runs after the reload.
    auto const next = database().getBankInSlot(2);
    ASSERT_TRUE(next);
    // Finds the first looped entry. If there is none, p ends at 9 and the assertion below stops
    // the test before p is used as an index.
    int p = 0;
    while (p < 9 && !next->entries()[std::size_t(p)]->looped())
        ++p;
    ASSERT_LT(p, 9) << "slot 2's bank has a looped pad";
    // Looped in the current bank too, so the tap leaves the pad playing. That sound is what shows
    // whether a reload happened.
    setLoopedPad(p, true);
    tap(face(p));
    ASSERT_TRUE(engine->samplerPadIsPlaying(p));
    ASSERT_TRUE(pad(p).pressedStatus());
    showBanks();
    int const focusBefore = host.focus;
    tap(bank(0));
    // Far longer than the 0.01 s a bank change waits before it reloads, so a pad still playing
    // means no reload was scheduled.
    rig.step(0.3);
    EXPECT_TRUE(engine->samplerPadIsPlaying(p)) << "no reload";
    EXPECT_TRUE(pad(p).pressedStatus());
    EXPECT_TRUE(panel->focusOnSamplerBanks());
    EXPECT_TRUE(bank(0).bankHighlighted());
    EXPECT_GT(host.focus, focusBefore);

    // The panel's slot and the bank buttons change at once, while the engine follows 0.01 s later.
    // The 0.011 s step just passes that delay.
    tap(bank(2));
    EXPECT_EQ(panel->currentSlot(), 2);
    EXPECT_EQ(engine->currentSamplerSlot(), 0) << "0.01 s later";
    EXPECT_TRUE(bank(2).bankSelected() && bank(2).bankHighlighted() && !bank(0).bankSelected());
    rig.step(0.011);
    EXPECT_EQ(engine->currentSamplerSlot(), 2);
    EXPECT_FALSE(engine->samplerPadIsPlaying(p));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(pad(i).descriptionLabel()->text(), next->entries()[std::size_t(i)]->title());
    EXPECT_TRUE(pad(p).loopedMode());
    // The reload stops the sound but the pad's pressed state is cleared by its own poll, so more
    // time has to pass.
    rig.step(0.1);
    EXPECT_FALSE(pad(p).pressedStatus()) << "off at the next poll";
}

TEST_F(SamplerPanel, AOneShotPadPlaysOnlyWhileHeld) {
    setLoopedPad(2, false);
    struct Case {
        char const* name;
        std::function<void()> end;
    };
    Case const cases[] = {{"release inside", [&] { rig.up(face(2), middle(face(2))); }},
                          {"release outside", [&] { rig.up(face(2), {300, -200}); }},
                          {"cancel", [&] { rig.cancel(); }}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        rig.down(face(2), middle(face(2)));
        EXPECT_TRUE(engine->samplerPadIsPlaying(2));
        EXPECT_GT(lit(2), 0.9);
        // Both release cases first drag the finger off the pad, so "release inside" also covers
        // leaving and coming back. The name is wrapped in a string because comparing two char
        // pointers would compare addresses.
        if (std::string(c.name) != "cancel")
            rig.move(face(2), {300, -200});
        c.end();
        EXPECT_FALSE(engine->samplerPadIsPlaying(2));
        EXPECT_FALSE(pad(2).pressedStatus());
        EXPECT_GT(lit(2, kOff), 0.9);
    }
}

TEST_F(SamplerPanel, ALoopedPadTogglesAndGoesOffWhenItsSampleStops) {
    setLoopedPad(1, true);
    tap(face(1));
    EXPECT_TRUE(engine->samplerPadIsPlaying(1));
    EXPECT_GT(lit(1), 0.9) << "still on after the release";
    tap(face(1));
    EXPECT_FALSE(engine->samplerPadIsPlaying(1));
    EXPECT_GT(lit(1, kOff), 0.9);

    // A third tap starts the pad again. The engine is then stopped without telling the panel, so
    // only the pad's poll, due within 0.1 s, can turn it off and end its timer.
    tap(face(1));
    engine->samplerPadPlay(1, false);  // stopped elsewhere
    rig.step(0.1);
    EXPECT_FALSE(pad(1).pressedStatus());
    EXPECT_FALSE(pad(1).oneshotTimeout()->isRunning());
}

TEST_F(SamplerPanel, LoopSwitchesAHeldPadWithoutTurningItOff) {
    setLoopedPad(3, false);
    // Finger 1 holds the pad while finger 2 taps LOOP. LOOP reaches pad 3 before its release, so
    // the focus has to move on touch down.
    rig.down(face(3), middle(face(3)), 1);
    ASSERT_TRUE(pad(3).pressedStatus());
    auto& loop = *menu->samplerUtilsLoop();
    rig.down(loop, middle(loop), 2);
    rig.up(loop, middle(loop), 2);
    EXPECT_TRUE(engine->getSamplePadLooped(3));
    EXPECT_TRUE(pad(3).loopedMode());
    EXPECT_TRUE(pad(3).pressedStatus());
    // Once looped, the pad no longer goes off on release, so its timer must start in mid-press to
    // notice when the sample stops.
    EXPECT_TRUE(pad(3).oneshotTimeout()->isRunning());
    rig.up(face(3), middle(face(3)), 1);
    EXPECT_TRUE(pad(3).pressedStatus()) << "a looped pad ignores its release";
    EXPECT_TRUE(engine->samplerPadIsPlaying(3));
}

TEST_F(SamplerPanel, EmptyClearsTheFocusedPad) {
    setLoopedPad(5, false);
    tap(face(5));
    // Without a title to begin with, the empty label checked below would prove nothing.
    ASSERT_FALSE(pad(5).descriptionLabel()->text().empty());
    tap(*menu->samplerUtilsEmpty());
    EXPECT_EQ(pad(5).descriptionLabel()->text(), "");
    // No title and an empty title both count as cleared.
    EXPECT_FALSE(engine->getSamplePadTitle(5).has_value() && !engine->getSamplePadTitle(5)->empty());
    EXPECT_EQ(alertMessage(), "");
}

TEST_F(SamplerPanel, ThePulseFollowsTheFocusWhileTheRecordingStaysOnItsPad) {
    // One-shot pads go dark when the tap ends, so afterwards only the pulse can light them.
    setLoopedPad(4, false);
    setLoopedPad(2, false);
    tap(face(4));
    tap(*menu->samplerUtilsRecord());
    ASSERT_EQ(engine->lastRecordingEntry(), 4);
    panel->changeButtonStateForRecordingMetronome(true);
    EXPECT_GT(lit(4), 0.9);
    panel->changeButtonStateForRecordingMetronome(false);
    EXPECT_GT(lit(4, kOff), 0.9);
    // Leaves pad 4 lit when the focus moves, so the later check shows that it is put out and not
    // just skipped by the pulse.
    panel->changeButtonStateForRecordingMetronome(true);

    tap(face(2));
    panel->changeButtonStateForRecordingMetronome(false);
    panel->changeButtonStateForRecordingMetronome(true);
    EXPECT_GT(lit(2), 0.9);
    EXPECT_GT(lit(4, kOff), 0.9);
    EXPECT_EQ(engine->lastRecordingEntry(), 4);

    // Called during the lit half of the pulse: it must darken the focused pad as well as release
    // RECORD and end the engine's recording on pad 4.
    panel->makeSureRecordingIsOff();
    EXPECT_EQ(menu->samplerUtilsRecord()->value(), 0);
    EXPECT_EQ(engine->lastRecordingEntry(), -1);
    EXPECT_GT(lit(2, kOff), 0.9);
}

TEST_F(SamplerPanel, TheBrowserGetsTheSlotAndPadAndItsCloseReloadsThePads) {
    int const before = BrowserStandIn::shown;
    tap(*menu->samplerUtilsBrowser());
    EXPECT_EQ(BrowserStandIn::shown, before) << "nothing registered: nothing opens";

    DJModalViewController::registerClass<BrowserStandIn>(SampleBrowserPanel::kClassName);
    tap(*menu->samplerUtilsBrowser());
    ASSERT_EQ(BrowserStandIn::shown, before + 1);
    auto* b = BrowserStandIn::last;
    EXPECT_EQ(b->slot, 0);
    EXPECT_FALSE(b->padMode);
    EXPECT_EQ(b->database, AppCenter::shared().samplesDatabase());
    EXPECT_EQ(b->delegate, panel.get());

    // The browser puts another bank into the slot, then closes.
    auto const other = database().getBankInSlot(3);
    // The two slots must hold different banks, or the pads' titles could not show that a reload
    // took place.
    ASSERT_TRUE(other && other != database().getBankInSlot(0));
    // Runs inside the tap on the browser button. The bank is swapped before the close is reported,
    // because the close is what makes the panel reload the slot.
    BrowserStandIn::onShow = [&](BrowserStandIn& browser) {
        database().setBankInSlot(other, 0);
        browser.delegate->onDJSBMainViewDidClose(browser);
    };
    setLoopedPad(6, false);
    tap(face(6));
    ASSERT_EQ(BrowserStandIn::shown, before + 1);
    tap(*menu->samplerUtilsBrowser());
    b = BrowserStandIn::last;
    EXPECT_TRUE(b->padMode);
    EXPECT_EQ(b->pad, 6);
    // Taken after the close, so the increase expected below comes from the delayed reload. Until
    // the 0.01 s have passed, pad 0 still shows its old title.
    int const focusBefore = host.focus;
    EXPECT_NE(pad(0).descriptionLabel()->text(), other->entries()[0]->title());
    rig.step(0.011);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(pad(i).descriptionLabel()->text(), other->entries()[std::size_t(i)]->title()) << i;
    EXPECT_GT(host.focus, focusBefore);

    EXPECT_FLOAT_EQ(panel->onDJSBMainViewGetPreviewDuration(), engine->previewGetDuration());
}

TEST_F(SamplerPanel, TheMenuOpensOnTheUtilities) {
    EXPECT_TRUE(menu->banksView()->isHidden());
    EXPECT_FALSE(menu->utilsView()->isHidden());
    // Both views share one frame and one parent, so they take turns in the same place and the
    // switch must hide one as it shows the other.
    EXPECT_EQ(menu->utilsView()->frame(), menu->banksView()->frame());
    EXPECT_EQ(menu->utilsView()->superview(), menu->view());
    showBanks();
    EXPECT_FALSE(menu->banksView()->isHidden());
    EXPECT_TRUE(menu->utilsView()->isHidden());
    tap(*menu->samplerMenuSwitch());
    EXPECT_TRUE(menu->banksView()->isHidden());
}

}  // namespace
