// A landscape deck track on the real model: what a deck that cannot play
// shows, the tempo labels, sync in a loop, the progress line, the meter's
// place, the menus' placement and the deck events.
#include "screens/landscape/LandscapeSupport.h"

#include "audio/engine/DspEngine.h"
#include "platform/runloop/RunLoop.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "model/center/AppCenter.h"
#include "platform/ui/Label.h"
#include "screens/sampler/LandscapePanelSampler.h"
#include "widgets/knobs/UXKnob.h"
#include "screens/landscape/LandscapeMenuLoop.h"
#include "screens/landscape/LandscapeMenuPitch.h"
#include "screens/landscape/LandscapeMenuWave.h"
#include "screens/landscape/LandscapeStripMenus.h"
#include "screens/utils/DJGLRowSyncBlink.h"
#include "screens/utils/DJRadioRolloverSelect.h"
#include "screens/waveform/WaveformViewController.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLMeter.h"
#include "widgets/gl/UXGLSwitch.h"

#include <gtest/gtest.h>

using landscape_test::LandscapeRig;

namespace {

// The views of the menus that a deck which cannot play blocks.
std::vector<std::shared_ptr<platform::ui::View>> blockedMenus(LandscapeTrack const& t) {
    std::vector<std::shared_ptr<platform::ui::View>> views;
    // Modes 1 and 2 are left out. The info menu, mode 1, must stay usable on an empty deck, and
    // the test checks it separately. A mode without a menu is skipped.
    for (int mode : {0, 3, 4, 5, 6, 7})
        if (auto m = t.menuOfMode(mode))
            views.push_back(m->view());
    return views;
}

TEST(LandscapeTrack, ADeckThatCannotPlayShowsDashesAndBlocksItsMenus) {
    LandscapeRig s;
    LandscapeTrack& a = s.trackA();
    // This call only asks for new labels; the tick that follows writes them.
    a.updatePitchLabel();
    s.tick();
    EXPECT_EQ(a.bpmLabel()->text(), "---");
    EXPECT_EQ(a.pitchMenuController()->bpmLabel()->text(), "---");
    EXPECT_FALSE(a.frictionButton()->isEnabled());
    EXPECT_EQ(a.infoMenuController()->infoAlbumText()->text(), "No song loaded");
    auto blocked = blockedMenus(a);
    // The loop below would pass on an empty list, so a minimum number of menus is required first.
    ASSERT_GE(blocked.size(), 5u);
    for (auto const& v : blocked)
        EXPECT_FALSE(v->isUserInteractionEnabled());
    EXPECT_TRUE(a.infoMenuController()->view()->isUserInteractionEnabled());

    ASSERT_TRUE(s.loadDemo(s.deckA()));
    a.updatePitchLabel();
    s.tick();
    char expected[32];
    // One decimal is shown, so a tempo of 128.04 would read "128.0".
    std::snprintf(expected, sizeof expected, "%2.1f", double(s.deckA().getBPM()));
    // A loaded song with a tempo of zero shows dashes too, so the comparison needs a real tempo.
    ASSERT_NE(s.deckA().getBPM(), 0.0f);
    EXPECT_EQ(a.bpmLabel()->text(), expected);
    EXPECT_TRUE(a.frictionButton()->isEnabled());
    EXPECT_NE(a.infoMenuController()->infoAlbumText()->text(), "No song loaded");
    for (auto const& v : blockedMenus(a))
        EXPECT_TRUE(v->isUserInteractionEnabled());
}

TEST(LandscapeTrack, ASongWithoutTempoShowsDashes) {
    LandscapeRig s;
    // The generated tone can be loaded and played but has no tempo. That separates this case from
    // the empty deck, which shows the same dashes.
    orbel::test::SongShape tone;
    tone.seconds = 2.0;
    orbel::test::SongTags tags;
    tags.title = "Tone";
    s.rig.model.rig.addSong("tone.flac", tone, tags);
    s.rig.model.rig.scanLibrary();
    ASSERT_TRUE(s.rig.model.pickAndLoad(s.deckB(), 0));
    ASSERT_EQ(s.deckB().getBPM(), 0.0f);
    s.trackB().updatePitchLabel();
    s.tick();
    EXPECT_EQ(s.trackB().bpmLabel()->text(), "---");
}

TEST(LandscapeTrack, TempoLabelsAreRewrittenOncePerTickAndTheInputTempoByTenths) {
    LandscapeRig s;
    LandscapeTrack& a = s.trackA();
    s.tick();
    // The marker is a text the track would not write itself, so finding it again proves that the
    // label was not touched.
    a.bpmLabel()->setText("mark");
    for (int i = 0; i < 5; ++i)
        a.updatePitchLabel();
    EXPECT_EQ(a.bpmLabel()->text(), "mark");  // not from the request itself
    s.tick();
    EXPECT_EQ(a.bpmLabel()->text(), "---");
    a.bpmLabel()->setText("mark");
    s.tick();
    EXPECT_EQ(a.bpmLabel()->text(), "mark");  // one rewrite for all five

    s.engine().setInputXSyncMode(1);
    // The reference lets each case store a tempo directly in the value the screen reads, with no
    // audio input needed.
    auto& inputBpm = s.engine().getDspEngine()->mInputBpm;
    struct Case {
        float bpm;
        char const* text;  // nullptr: the label is left as it was
    };
    // 120.25 is exact in a float: its half goes away from zero.
    for (Case c : {Case{120.04f, "120.0"}, {120.049f, nullptr}, {119.96f, nullptr}, {120.25f, "120.3"}, {0, ""}}) {
        // The label is rewritten only when the tempo in whole tenths changes. 120.04 gives 1200
        // tenths and writes "120.0"; 120.049 and 119.96 also round to 1200, so the marker stays.
        // 120.25 gives 1202.5, rounded to 1203, and writes "120.3". Zero empties the label.
        a.bpmXSyncLabel()->setText("mark");
        inputBpm.store(c.bpm);
        // Only the screen's tick runs, so the engine's own tick does not come between the stored
        // tempo and the label.
        s.screen->lowPriorityUiTime();
        EXPECT_EQ(a.bpmXSyncLabel()->text(), c.text ? c.text : "mark") << c.bpm;
    }
}

TEST(LandscapeTrack, SyncInALoopEndsTheLoopFirst) {
    LandscapeRig s;
    ASSERT_TRUE(s.loadDemo(s.deckA()));
    ASSERT_TRUE(s.loadDemo(s.deckB()));
    LandscapeTrack& a = s.trackA();
    s.deckA().setFrictionOn(true);
    s.deckA().setLoopIndex(3);
    ASSERT_EQ(s.deckA().loopIndex(), 3);
    a.loopMenuController()->updateCurrentLoop();
    EXPECT_EQ(a.loopMenuController()->loopChooserButtons().front()->getFamilyTagOn(), 3);
    // The pitch moves deck A away from its natural tempo, so the agreement with deck B at the end
    // has to come from the sync.
    s.deckA().setPitch(1.3f);
    // Sync is not available at once; the rig is pumped until the deck reports that it is.
    ASSERT_TRUE(s.rig.model.rig.pumpUntil([&] { return s.deckA().syncIsAvailable(); }));
    a.onSync(*a.syncButton());
    // Loop index 0 means no loop, and a family tag of -1 means that no loop button is marked. Sync
    // has to clear both, the deck's state and the menu's.
    EXPECT_EQ(s.deckA().loopIndex(), 0);
    EXPECT_EQ(a.loopMenuController()->loopChooserButtons().front()->getFamilyTagOn(), -1);
    EXPECT_TRUE(s.deckA().syncIsSynced());
    EXPECT_NEAR(s.deckA().getRunningBPM(), s.deckB().getRunningBPM(), 0.5f);
}

TEST(LandscapeTrack, TheProgressLineCoversItsShareOfTheBarAndFadesAtZero) {
    LandscapeRig s;
    LandscapeTrack& a = s.trackA();
    AppEngineDeck& d = s.deckA();
    auto const back = a.progressBack()->frame();
    auto const deckImage = a.deckImage()->bounds();
    // The bar is inset by 10 points on both sides, hence the width less 20, and lies 3 points
    // above the image's lower edge.
    EXPECT_EQ(back, (platform::ui::Rect{10, deckImage.height() - 3, deckImage.width() - 20, 1}));
    struct Case {
        char const* event;
        std::function<void()> send;
        float share;
    };
    // The loading stages share one bar. The waveform runs from 0.109 to 0.37, so its half is 0.109
    // + 0.5 * 0.261 = 0.2395. The analysis takes the rest, from 0.37 to 1, so the line does not
    // jump back between stages.
    Case const cases[] = {
        {"import start", [&] { a.onAppEngineDeckFileImportStarts(d); }, 0.109f},
        {"waveform start", [&] { a.onAppEngineDeckWaveformLoadStarts(d); }, 0.109f},
        {"waveform 0.5", [&] { a.onAppEngineDeckWaveformUpdateAmount(d, 0.5f); }, 0.2395f},
        {"analysis start", [&] { a.onAppEngineDeckPreanalisysStart(d); }, 0.37f},
        {"analysis 1.0", [&] { a.onAppEngineDeckPreanalisysUpdate(d, 1.0f); }, 1.0f},
    };
    for (auto const& c : cases) {
        c.send();
        EXPECT_FLOAT_EQ(a.progressBack()->alpha(), 1.0f) << c.event;
        EXPECT_NEAR(a.progressLine()->frame().width() / back.width(), c.share, 1e-4) << c.event;
    }
    EXPECT_FALSE(a.loadActivity()->isHidden());
    a.onAppEngineDeckPreanalisysDisplay(d);
    EXPECT_TRUE(a.loadActivity()->isHidden());
    // The presentation value shows the fade under way: still visible after 0.5 s, and gone after
    // 1.1 s in all.
    s.rig.step(0.5);
    EXPECT_GT(a.progressBack()->presentation().alpha, 0.1f);
    s.rig.step(0.6);
    EXPECT_FLOAT_EQ(a.progressBack()->presentation().alpha, 0.0f);
}

TEST(LandscapeTrack, TheMeterSitsOnePointUpAndLeftOnlyAtScaleTwo) {
    struct Case {
        float scale, x, y;
    };
    for (Case c : {Case{2, 213, 33}, Case{1, 214, 34}}) {
        // Each scale gets its own rig, because the rig sets the scale before it makes the screen.
        // Its destructor puts the scale back to 2 for the tests that follow.
        LandscapeRig s(c.scale);
        EXPECT_EQ(s.trackA().meter()->frame().origin, (platform::ui::Point{c.x, c.y})) << c.scale;
    }
}

TEST(LandscapeTrack, StripMenusStandCentredAboveTheirButtonOnePointLeftOnDeckB) {
    LandscapeRig s;
    for (auto const* t : {&s.trackA(), &s.trackB()}) {
        auto const b = t->subModeSelectButton()->frame();
        auto const m = t->eqMenuController()->view()->frame();
        // Deck A is index 0 and gets no shift; deck B's menus stand one point further left.
        float const left = t->index() == 0 ? 0 : 1;
        // With a button at x 100 and 40 wide, a menu 60 wide starts at 100 + 20 - 30 = 90 on deck
        // A and at 89 on deck B.
        EXPECT_FLOAT_EQ(m.x(), b.x() + b.width() / 2 - m.width() / 2 - left) << t->index();
        // The menu's lower edge falls at the button's y plus 12, so the two frames overlap by 12
        // points.
        EXPECT_FLOAT_EQ(m.y(), b.y() - m.height() + 12) << t->index();
        EXPECT_TRUE(t->eqMenuController()->view()->isHidden());
        auto const c = t->chooserButton()->frame();
        auto const chooser = t->chooserPanelController()->view()->frame();
        EXPECT_FLOAT_EQ(chooser.x(), c.x() + c.width() / 2 - chooser.width() / 2 - left);
        EXPECT_EQ(t->chooserPanelController()->button(0)->getFamilyTagOn(), 0);
    }
}

TEST(LandscapeTrack, DeckEventsReachTheWaveMenuAndTheTurntable) {
    LandscapeRig s;
    ASSERT_TRUE(s.loadDemo(s.deckA()));
    LandscapeTrack& a = s.trackA();
    WaveformViewController* w = a.waveform();
    ASSERT_NE(w, nullptr);
    // The deck is asked to report everything again, and the waveform must then hold the song's
    // length and data.
    s.deckA().updateAllStatesAndValues();
    EXPECT_NEAR(w->durationSeconds(), s.deckA().getDurationSeconds(), 0.01);
    EXPECT_TRUE(w->waveData());

    s.deckA().storeCuePosition(2);
    EXPECT_TRUE(a.deck()->cueInfo(2).mReady);
    s.deckA().setLoopIndex(4);
    EXPECT_FALSE(a.chooserPanelController()->loopActiveLight()->isHidden());
    EXPECT_TRUE(w->selectionActive());
    // The event is sent to the track by hand, without ending the loop on the deck. This tests the
    // track's own answer to it.
    a.onAppEngineDeckDeactivateLoop(s.deckA());
    EXPECT_FALSE(w->selectionActive());

    s.deckA().clear();
    EXPECT_FALSE(w->waveData());
    EXPECT_FALSE(a.frictionButton()->isEnabled());
    // Cue 2 was ready earlier in this test, so finding it not ready shows that clearing the deck
    // reached the turntable.
    EXPECT_FALSE(a.deck()->cueInfo(2).mReady);
}

TEST(LandscapeTrack, PadFocusSteersTheKnobsToThatPadAndBankFocusToAllSamples) {
    LandscapeRig s;
    ASSERT_TRUE(s.rig.model.center->samplesDatabase());
    s.rig.model.center->samplesDatabase()->load();
    s.engine().loadSamplerSlot(0);
    LandscapeTrack& a = s.trackA();
    auto& panel = *a.samplerPanelController();
    auto& volume = *a.volumeKnob();
    auto& pitch = *a.pitchKnob();
    auto turn = [](UXKnob& k, float v) {
        // Setting the value is not enough here: the action is sent as well, so that the track's
        // handler passes the new value on.
        k.setValue(v);
        k.sendActionsForControlEvents(platform::ui::ControlEvent::ValueChanged);
    };
    // This known deck volume is the reference. It must survive the turns made for the pad and come
    // back to the knob at the end.
    s.deckA().setVolume(0.5f);

    panel.setFocusOnSampler(true);
    panel.setFocusOnSampleIndex(4);
    // The focus is set on the panel first and the track told afterwards, since the track then
    // takes the knobs' values from the new focus.
    a.onPortraitPanelSamplerFocusChanged();
    EXPECT_FLOAT_EQ(volume.value(), s.engine().getSamplePadVolume(4));
    EXPECT_TRUE(pitch.isEnabled());
    turn(volume, 0.3f);
    turn(pitch, 0.7f);
    EXPECT_FLOAT_EQ(s.engine().getSamplePadVolume(4), 0.3f);
    EXPECT_FLOAT_EQ(s.engine().getSamplePadPitch(4), 0.7f);
    EXPECT_FLOAT_EQ(s.deckA().volume(), 0.5f);

    panel.setFocusOnSampleIndex(-1);  // the banks
    a.onPortraitPanelSamplerFocusChanged();
    // With no single pad in focus, the volume knob takes the volume of all samples and the pitch
    // knob is disabled. The pad's own volume must stay at 0.3.
    EXPECT_FLOAT_EQ(volume.value(), s.engine().getSamplesVolume());
    EXPECT_FALSE(pitch.isEnabled());
    turn(volume, 0.6f);
    EXPECT_FLOAT_EQ(s.engine().getSamplesVolume(), 0.6f);
    EXPECT_FLOAT_EQ(s.engine().getSamplePadVolume(4), 0.3f);

    // Both focus flags have to be off before the knob belongs to the deck again. It then returns
    // to 0.5, not to the 0.6 last turned for the samples.
    panel.setFocusOnSampler(false);
    panel.setFocusOnSamplerBanks(false);
    a.onPortraitPanelSamplerFocusChanged();
    EXPECT_FLOAT_EQ(volume.value(), 0.5f);
    turn(volume, 0.8f);
    EXPECT_FLOAT_EQ(s.deckA().volume(), 0.8f);
}

}  // namespace
