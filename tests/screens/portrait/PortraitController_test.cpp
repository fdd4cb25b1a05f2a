// The portrait screen over the real model on the null device: touches through
// the window, the test clock for the ticks, probes of the composed frame.
#include "screens/portrait/PortraitController.h"

#include "audio/engine/DspEngine.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/physics/DeckPhisic.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/deck/DeckView.h"
#include "screens/effects/PortraitPanelEffect.h"
#include "screens/sampler/PortraitPanelSampler.h"
#include "screens/support/AppRig.h"
#include "screens/utils/DJGLImageRotating.h"
#include "screens/utils/DJGLRowSyncBlink.h"
#include "screens/waveform/WaveformViewController.h"
#include "support/RealtimeGuard.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLFilm.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLMeter.h"
#include "widgets/gl/UXGLSubview.h"
#include "widgets/gl/UXGLSwitch.h"
#include "widgets/knobs/UXKnob.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::ui::Point;
using screen_test::AppRig;

namespace {

// The rig with both start-up songs ready (the demo songs: A at 120, B at 128).
struct Ready : AppRig {
    // Non-fatal EXPECT, because the fatal ASSERT macros return from the function and so cannot
    // stand in a constructor. The extra 0.2 s lets the screen's ticks run, so that a test starts
    // with readouts that already belong to the loaded songs.
    Ready() { EXPECT_TRUE(waitForStartupSongs()); step(0.2); }
    PortraitController& pc() const { return portrait(); }
    void tick() { step(0.1); }
    // Goes through a touch on the deck's own button, so a test also covers the wiring from the
    // button to the screen. Selecting the deck that is already shown is therefore a tap on a lit
    // button, which changes nothing.
    void selectDeck(int deck) {
        tap(*(deck == 0 ? pc().trackSelectA() : pc().trackSelectB()));
        step(0.01);
    }
    // Drags the fader's knob from the middle of its axis by dy points.
    void dragFader(UXGLFader& f, float dy) {
        // Points are in the fader's own coordinates and y grows downwards, so a negative dy raises
        // the value. A dy longer than the axis is allowed: the value stops at the end.
        Point const c{f.bounds().width() / 2, f.bounds().height() / 2};
        down(f, c);
        move(f, {c.x, c.y + dy});
        up(f, {c.x, c.y + dy});
    }
    // The 0.05 s pause is short enough for the two taps to count as one double tap. A test that
    // has just dragged the same view steps the clock by 0.5 s first, so that the drag and the taps
    // stay separate gestures.
    void doubleTap(platform::ui::View const& v) {
        tap(v);
        step(0.05);
        tap(v);
    }
};

TEST(PortraitController, StartsOnDeckAWithSyncOffAndPlayWaitingForTheSongs) {
    AppRig::Options o;
    // Without settling, the rig hands over before the start-up songs are open, which is the one
    // moment when the screen can be seen with empty decks.
    o.settle = false;
    AppRig r(o);
    r.step(0.15);  // past the delayed set-up, before the start-up songs open
    auto& pc = r.portrait();
    EXPECT_EQ(pc.trackIndex(), 0);
    EXPECT_EQ(pc.engineTrack(), &r.deckA());
    EXPECT_EQ(pc.trackWaveformViewController(), pc.waveformViewControllerA().get());
    EXPECT_FALSE(pc.deckAView()->isHidden());
    EXPECT_TRUE(pc.deckBView()->isHidden());
    EXPECT_TRUE(pc.waveformViewControllerB()->view()->isHidden());
    // A page index of -1 means that no page is open and the chooser is shown. Chooser and pages
    // trade places by alpha, so the two alpha checks below belong to this state.
    EXPECT_EQ(pc.pageIndexForDeck(0), -1);
    EXPECT_EQ(pc.pageIndexForDeck(1), -1);
    EXPECT_EQ(pc.modeChooserView()->alpha(), 1.f);
    EXPECT_EQ(pc.modesContainerView()->alpha(), 0.f);
    EXPECT_FALSE(pc.syncButton()->isEnabled());
    EXPECT_TRUE(pc.syncGlowImage()->isHidden());
    EXPECT_FALSE(pc.frictionButtonA()->isEnabled());
    EXPECT_FALSE(pc.frictionButtonB()->isEnabled());
    // The motor switch is usable before there is a song, unlike the play switches and sync, which
    // wait for one.
    EXPECT_TRUE(pc.motorButtonA()->isEnabled());
    EXPECT_EQ(pc.pitchLabelText(), "---");
    EXPECT_EQ(r.engine().delegate(), &pc);
    EXPECT_EQ(r.deckA().delegate(), &pc);
    EXPECT_EQ(r.deckB().delegate(), &pc);

    // The same controls are read again once the songs are in; nothing is touched in between, so
    // the change comes from the decks' own events.
    ASSERT_TRUE(r.waitForStartupSongs());
    r.step(0.2);
    EXPECT_TRUE(pc.frictionButtonA()->isEnabled());
    EXPECT_TRUE(pc.frictionButtonB()->isEnabled());
    EXPECT_TRUE(pc.syncButton()->isEnabled());
    // Song A runs at 120 and its pitch is still 1, so the readout is the plain tempo with one
    // decimal.
    EXPECT_EQ(pc.bpmLabel()->text(), "120.0");
}

TEST(PortraitController, PitchFaderEndsAndTheDoubleTapThatCentresAndResetsTheRange) {
    Ready r;
    auto& fader = *r.pc().pitchKnob();
    AppEngineDeck& a = r.deckA();
    // The range is a fraction of normal speed: with 0.08 the fader's ends would give 1.08 and
    // 0.92. It is read once here, before the loop below changes it.
    float const range = a.pitchRange();
    ASSERT_GT(range, 0.f);
    // 400 points from the middle overshoots the fader on purpose; the value must stop at exactly 1
    // and the pitch at 1 + range.
    r.dragFader(fader, -400);
    EXPECT_FLOAT_EQ(fader.value(), 1.f);
    EXPECT_FLOAT_EQ(a.pitchInRange(), 1.f);
    EXPECT_FLOAT_EQ(a.pitch(), 1 + range);
    r.step(0.5);
    r.dragFader(fader, 400);
    EXPECT_FLOAT_EQ(a.pitchInRange(), -1.f);
    EXPECT_FLOAT_EQ(a.pitch(), 1 - range);
    // Twice: the second tap on a centred fader centres it again and resets again.
    for (int round = 0; round < 2; ++round) {
        // Keeps the previous gesture from being taken as the first tap of the coming double tap.
        r.step(0.5);
        // Halving the range first gives the reset something to undo. Without this line the range
        // check at the end of the round would pass even if the double tap left the range alone.
        a.setPitchRange(range / 2);
        r.doubleTap(fader);
        // The middle of the fader, 0.5, is pitch 1. The engine gives its range in percent, so it
        // is divided by 100 to compare with the deck's fraction.
        EXPECT_NEAR(fader.value(), 0.5f, 1e-5) << round;
        EXPECT_FLOAT_EQ(a.pitch(), 1.f) << round;
        EXPECT_FLOAT_EQ(a.pitchRange(), float(r.engine().BPMRange()) / 100) << round;
    }
}

TEST(PortraitController, ReadoutFollowsTheFingerThenTheTempoAtTheNextTick) {
    Ready r;
    auto& pc = r.pc();
    auto& fader = *pc.pitchKnob();
    // A finger resting on the fader switches the readout from tempo to pitch change in percent. It
    // stays down through all the cases, and the pitch itself is set on the model.
    r.down(fader, {15, 84});
    // The percentage is rounded to a whole number, and zero carries no sign: 1.004 is +0.4 % and
    // shows "0%", 1.006 is +0.6 % and shows "+1%".
    struct Case {
        float pitch;
        char const* text;
    } const cases[] = {{1.03f, "+3%"}, {0.97f, "-3%"}, {1.004f, "0%"}, {0.996f, "0%"}, {1.006f, "+1%"}};
    for (auto const& c : cases) {
        r.deckA().setPitch(c.pitch);
        // This prepares the text; the label itself gets it at the tick that follows, so both calls
        // are needed before the label is read.
        pc.updatePitchLabel();
        r.tick();
        EXPECT_EQ(pc.bpmLabel()->text(), c.text) << c.pitch;
    }
    // Changed without asking for a new text, so the label still holds "+1%" from the last case
    // when the finger leaves.
    r.deckA().setPitch(1.05f);
    r.up(fader, {15, 84});
    EXPECT_EQ(pc.bpmLabel()->text(), "+1%");  // rebuilt only at the tick
    r.tick();
    // With the finger gone the readout is tempo again: 120 times 1.05 is 126.0.
    EXPECT_EQ(pc.bpmLabel()->text(), "126.0");
}

TEST(PortraitController, SwitchingDecksRestoresEachDecksControlsAndChangesNoModel) {
    Ready r;
    auto& pc = r.pc();
    AppEngineDeck& a = r.deckA();
    AppEngineDeck& b = r.deckB();
    // The two decks differ in every value, so a control left over from the other deck cannot pass
    // unnoticed.
    a.setEqLow(0.1f), a.setEqMid(0.2f), a.setEqHigh(0.3f), a.setVolume(0.4f), a.setPitchInRange(0.5f);
    b.setEqLow(0.7f), b.setEqMid(0.8f), b.setEqHigh(0.9f), b.setVolume(0.6f), b.setPitchInRange(-0.5f);
    a.setEffectSelected(3), b.setEffectSelected(7);
    struct Shown {
        float low, mid, high, volume, pitch;
    };
    auto shown = [&] {
        return Shown{pc.eqLow()->value(), pc.eqMid()->value(), pc.eqHigh()->value(), pc.volumeKnob()->value(),
                     pc.pitchKnob()->value()};
    };
    // The screen starts on deck A, so beginning with 1 makes each selection a real change. Each
    // deck comes up twice: a value wrongly written to a model on the first round would show on the
    // second.
    for (int deck : {1, 0, 1, 0}) {
        r.selectDeck(deck);
        ASSERT_EQ(pc.trackIndex(), deck);
        AppEngineDeck& d = deck == 0 ? a : b;
        EXPECT_EQ(pc.engineTrack(), &d);
        Shown s = shown();
        EXPECT_FLOAT_EQ(s.low, d.eqLow());
        EXPECT_FLOAT_EQ(s.mid, d.eqMid());
        EXPECT_FLOAT_EQ(s.high, d.eqHigh());
        EXPECT_FLOAT_EQ(s.volume, d.volume());
        // The model's pitch runs from -1 to 1 and the fader from 0 to 1, so 0.5 becomes (0.5 + 1)
        // / 2 = 0.75 and -0.5 becomes 0.25.
        EXPECT_NEAR(s.pitch, deck == 0 ? 0.75f : 0.25f, 1e-5);
        EXPECT_EQ(pc.effectPanelController()->currentEffectIndex(), d.effectSelected());
        EXPECT_EQ(pc.deckAView()->isHidden(), deck != 0);
        EXPECT_EQ(pc.deckBView()->isHidden(), deck != 1);
        EXPECT_EQ(pc.waveformViewControllerA()->view()->isHidden(), deck != 0);
        EXPECT_EQ(pc.waveformViewControllerB()->view()->isHidden(), deck != 1);
    }
    // Compared with the numbers set at the start, not with the controls. The loop compares control
    // with model, and both would agree if a switch had overwritten the model.
    EXPECT_FLOAT_EQ(a.eqLow(), 0.1f);
    EXPECT_FLOAT_EQ(b.eqHigh(), 0.9f);
    EXPECT_FLOAT_EQ(a.volume(), 0.4f);
    EXPECT_NEAR(b.pitchInRange(), -0.5f, 1e-5);
    EXPECT_EQ(a.effectSelected(), 3);
    EXPECT_EQ(b.effectSelected(), 7);
    // A touch on the lit button changes nothing.
    r.tap(*pc.trackSelectA());
    r.step(0.01);
    EXPECT_EQ(pc.trackIndex(), 0);
    // The button stays lit: a deck button is not switched off by a second touch.
    EXPECT_EQ(pc.trackSelectA()->value(), 1.f);
}

TEST(PortraitController, ControlsReachTheShownDecksModel) {
    Ready r;
    auto& pc = r.pc();
    r.selectDeck(1);
    pc.volumeKnob()->setValue(0.3f);
    // setValue alone moves the knob and leaves the model as it was; sending ValueChanged stands in
    // for the finger and carries the value to the model.
    pc.volumeKnob()->sendActionsForControlEvents(platform::ui::ControlEvent::ValueChanged);
    EXPECT_FLOAT_EQ(r.deckB().volume(), 0.3f);
    // 0.5 is the volume deck A started with, so the shown deck alone took the change.
    EXPECT_FLOAT_EQ(r.deckA().volume(), 0.5f);
    pc.eqMid()->setValue(0.2f);
    pc.eqMid()->sendActionsForControlEvents(platform::ui::ControlEvent::ValueChanged);
    EXPECT_FLOAT_EQ(r.deckB().eqMid(), 0.2f);
    // Each deck has its own play switch, in its own control group.
    r.tap(*pc.frictionButtonB());
    EXPECT_TRUE(r.deckB().frictionOn());
    EXPECT_FALSE(r.deckA().frictionOn());
    EXPECT_EQ(pc.frictionButtonB()->value(), 1.f);
    pc.crossFaderKnob()->setValue(0.8f);
    pc.crossFaderKnob()->sendActionsForControlEvents(platform::ui::ControlEvent::ValueChanged);
    EXPECT_FLOAT_EQ(r.engine().crossfade(), 0.8f);
    // The mix meter is driven by the same crossfader change and has to stay level with the
    // engine's value.
    EXPECT_FLOAT_EQ(pc.meterMix()->value(), 0.8f);
}

TEST(PortraitController, OutputModesDisableTheCrossfaderAndTheHeadphoneButton) {
    Ready r;
    auto& pc = r.pc();
    auto& phones = *pc.deckHeadphones();
    auto image = [&] { return phones.imageForState(platform::ui::ControlState::Normal); };
    auto const off = platform::ui::Image::named("Vert_Buts_HeadphonesNoArrowOff");
    auto const on = platform::ui::Image::named("Vert_Buts_HeadphonesNoArrowOn");
    // Mode 0 leaves both controls usable, so the tap that follows can switch the cue on.
    r.engine().setOutputMode(0);
    r.tap(phones);  // the shown deck's cue on
    EXPECT_EQ(r.deckA().headphoneSend(), 1);
    EXPECT_EQ(image(), on);
    // Mode 1 takes the headphone button away, mode 2 the crossfader, mode 0 neither. Mode 0 comes
    // last, so that the button is enabled again for the tap after the loop.
    struct Case {
        int mode;
        bool crossfader, phones;
    } const cases[] = {{1, true, false}, {2, false, false}, {0, true, true}};
    for (auto const& c : cases) {
        r.engine().setOutputMode(c.mode);
        EXPECT_EQ(pc.crossFaderKnob()->isEnabled(), c.crossfader) << c.mode;
        // Whatever the mode does to the engine's crossfade, the knob must show that value, even
        // while it is disabled.
        EXPECT_FLOAT_EQ(pc.crossFaderKnob()->value(), r.engine().crossfade()) << c.mode;
        EXPECT_EQ(phones.isEnabled(), c.phones) << c.mode;
        // The cue stays on in the model through all three modes. A disabled button shows the off
        // image all the same, and the on image returns with mode 0.
        EXPECT_EQ(image(), c.phones ? on : off) << c.mode;
    }
    r.tap(phones);
    // The second tap switches the send back from 1 to 0, so the off image now stands for the real
    // state and not for a disabled button.
    EXPECT_EQ(r.deckA().headphoneSend(), 0);
    EXPECT_EQ(image(), off);
}

TEST(PortraitController, InputTempoLabelIsWrittenOnlyWhenItsTenthChanges) {
    Ready r;
    auto& pc = r.pc();
    auto& label = *pc.bpmXSyncLabel();
    r.engine().setInputXSyncMode(1);
    // The engine's own tick reads the (silent) input again, so the screen's tick runs alone.
    auto input = [&](float bpm) {
        // Stored straight into the engine's measured tempo and followed by the screen's slow tick,
        // so the value is read before anything else can replace it.
        r.engine().getDspEngine()->mInputBpm.store(bpm);
        pc.lowPriorityUiTime();
    };
    label.setText("kept");
    // "kept" is a marker: if it survives, the label was not written. The first input is 0, the
    // same as no tempo so far, and so leaves it alone.
    input(0);
    EXPECT_EQ(label.text(), "kept");
    // 127.96 and 128.04 both round to 128.0. The first is new and writes the label; the second
    // gives the same tenth, and the marker put in between stays.
    input(127.96f);
    EXPECT_EQ(label.text(), "128.0");
    label.setText("kept");
    input(128.04f);
    EXPECT_EQ(label.text(), "kept");
    // Losing the tempo is a change too: the label is emptied and does not show "0.0".
    input(0);
    EXPECT_EQ(label.text(), "");
    r.engine().setInputXSyncMode(0);
}

TEST(PortraitController, SyncEndsTheLoopThenMatchesTheOtherDeck) {
    Ready r;
    auto& pc = r.pc();
    AppEngineDeck& a = r.deckA();
    a.setLoopIndex(3);
    // Proves that a loop is running; otherwise the check that sync ends it would pass for nothing.
    ASSERT_NE(a.loopIndex(), 0);
    // 120 times 1.02 is 122.4, well off deck B's 128, so sync has real work to do.
    a.setPitch(1.02f);
    r.tap(*pc.syncButton());
    EXPECT_EQ(a.loopIndex(), 0);
    EXPECT_TRUE(a.syncIsSynced());
    EXPECT_NEAR(a.getBPM(), 128.0f, 0.05f);
    // Matching 128 from a song at 120 takes a pitch of 128 / 120, about 1.067.
    EXPECT_NEAR(a.pitch(), 128.0f / 120.0f, 0.001f);
    // The button's lit state is read after a tick, while the deck's own sync state is checked
    // straight after the tap.
    r.tick();
    EXPECT_EQ(pc.syncButton()->value(), 1.f);
}

TEST(PortraitController, TheBendRunsWhileHeldAndEndsOnReleaseOrCancel) {
    Ready r;
    auto& pc = r.pc();
    AppEngineDeck& a = r.deckA();
    // The bend buttons sit in a panel that takes the place of another one; the opener swaps the
    // two and the closer swaps them back.
    r.tap(*pc.adjustButtonOpener());
    ASSERT_FALSE(pc.adjustSubView()->isHidden());
    EXPECT_TRUE(pc.nonAdjustSubView()->isHidden());
    // The first round lifts the finger and the second has the touch cancelled. Both must end the
    // bend, or the deck would stay at the wrong speed.
    for (bool cancelled : {false, true}) {
        float const before = a.pitch();
        auto& plus = *pc.adjustButtonInc();
        Point const c{plus.bounds().width() / 2, plus.bounds().height() / 2};
        r.down(plus, c);
        r.step(1.0);
        // One second of holding adds 0.10, for example from 1.00 to 1.10. The small tolerance
        // allows for the steps of the clock.
        EXPECT_NEAR(a.pitch(), before + 0.10f, 0.002f) << cancelled;
        if (cancelled)
            r.cancel();
        else
            r.up(plus, c);
        // The old pitch is back at once, with no clock step in between. The further second below
        // shows that no timer goes on bending.
        EXPECT_FLOAT_EQ(a.pitch(), before) << cancelled;
        r.step(1.0);
        EXPECT_FLOAT_EQ(a.pitch(), before) << cancelled;
    }
    r.tap(*pc.adjustButtonCloser());
    EXPECT_TRUE(pc.adjustSubView()->isHidden());
    EXPECT_FALSE(pc.nonAdjustSubView()->isHidden());
}

TEST(PortraitController, EachDecksEventsReachItsOwnWaveform) {
    Ready r;
    auto& pc = r.pc();
    auto& wa = *pc.waveformViewControllerA();
    auto& wb = *pc.waveformViewControllerB();
    float const durationA = wa.durationSeconds();
    EXPECT_NEAR(durationA, 90.f, 0.1f);
    // Deck B becomes ready with a 10 s song while A is shown.
    ASSERT_TRUE(r.load(r.deckB(), 0));
    // Gives the screen time to take over the new song before the two waveforms are compared.
    r.step(0.3);
    EXPECT_NEAR(wb.durationSeconds(), 10.f, 0.01f);
    // Exact equality, because loading deck B must not touch A's waveform at all.
    EXPECT_EQ(wa.durationSeconds(), durationA);

    // A finger on deck A's platter puts the focus on A's cursor only.
    auto& platter = *pc.deckA();
    r.down(platter, {40, 100});
    r.step(0.35);  // the model's touch state follows after 0.3 s
    EXPECT_TRUE(r.deckA().isTouchingDeck());
    EXPECT_TRUE(wa.focusOnCursor());
    EXPECT_FALSE(wb.focusOnCursor());
    r.up(platter, {40, 100});
    r.step(2.05);  // and ends 2 s after the finger
    EXPECT_FALSE(wa.focusOnCursor());

    // Seeks: from the hidden deck's waveform nothing; on the shown one the loop ends.
    double const positionB = r.deckB().deckPhisic()->getPosition();
    // Calls the screen as deck B's waveform would. B is hidden, so its position must stay exactly
    // what it was.
    pc.waveformSetPosition(wb, 0.5f);
    EXPECT_EQ(r.deckB().deckPhisic()->getPosition(), positionB);
    r.deckA().setLoopIndex(3);
    ASSERT_NE(r.deckA().loopIndex(), 0);
    auto& strip = *wa.view();
    // tapAt wants window coordinates, and converting to a null view gives them. The tap lands
    // halfway along the strip.
    r.tapAt(strip.convertPointToView({strip.bounds().width() * 0.5f, 25}, nullptr));
    EXPECT_EQ(r.deckA().loopIndex(), 0);  // only the seek ends a loop here
    pc.waveformSetPosition(wa, 0.5f);
    r.pump(8192);
    r.step(0.2);
    EXPECT_NEAR(r.deckA().deckPhisic()->getPosition(), 0.5, 0.02);

    // Deck B's clean-up empties its view and disables its play switch.
    wb.setProgressLevel(0.5f);
    // The clean-up has to reach the screen inside this call, since the checks follow without a
    // clock step. The progress level set just before makes the line's alpha of 0 a result of it.
    r.deckB().clear();
    EXPECT_FALSE(wb.waveData());
    EXPECT_FALSE(wb.beats());
    EXPECT_FALSE(wb.selectionActive());
    EXPECT_EQ(wb.progressLine()->alpha(), 0.f);  // the progress line's fade to 0
    EXPECT_FALSE(pc.frictionButtonB()->isEnabled());
    EXPECT_TRUE(pc.frictionButtonA()->isEnabled());
    EXPECT_TRUE(wa.waveData());
}

TEST(PortraitController, SyncInformationFromTheHiddenDeckRefreshesOnlyTheSyncButton) {
    Ready r;
    auto& pc = r.pc();
    // Lets any waiting label update run first, so that the pending flag read below can come only
    // from the events in this test.
    r.tick();
    pc.pitchKnob()->setValue(0.9f);  // out of step with the model on purpose
    // A second marker: sync information from the hidden deck must switch the button on again while
    // the fader keeps its false 0.9.
    pc.syncButton()->setEnabled(false);
    r.deckB().pitchRangeReset();
    EXPECT_FLOAT_EQ(pc.pitchKnob()->value(), 0.9f);
    EXPECT_FALSE(pc.updatePitchKnobLabelPending());
    EXPECT_TRUE(pc.syncButton()->isEnabled());
    // The same event from the shown deck does refresh the fader: pitch 1 puts it at 0.5, and a new
    // label text is waiting.
    r.deckA().pitchRangeReset();
    EXPECT_NEAR(pc.pitchKnob()->value(), 0.5f, 1e-5);
    EXPECT_TRUE(pc.updatePitchKnobLabelPending());
}

TEST(PortraitController, ActivationTakesTheDelegatesBackAndCatchesUp) {
    Ready r;
    auto& pc = r.pc();
    pc.setViewIsActive(false);
    EXPECT_TRUE(pc.view()->isHidden());
    // With the delegates gone the screen hears nothing of the two changes that follow. It can know
    // them only by reading the models when it becomes active.
    r.deckA().setDelegate(nullptr);
    r.engine().setDelegate(nullptr);
    r.deckA().setVolume(0.2f);
    r.engine().setCrossfade(0.9f);
    pc.setViewIsActive(true);
    EXPECT_FALSE(pc.view()->isHidden());
    EXPECT_EQ(r.deckA().delegate(), &pc);
    EXPECT_EQ(r.engine().delegate(), &pc);
    // No clock step comes before these checks: activation itself must bring the controls up to
    // date.
    EXPECT_FLOAT_EQ(pc.volumeKnob()->value(), 0.2f);
    EXPECT_FLOAT_EQ(pc.crossFaderKnob()->value(), 0.9f);
    EXPECT_FLOAT_EQ(pc.meterMix()->value(), 0.9f);
}

TEST(PortraitController, CueEventsOutsideTheFourCuePointsAreIgnored) {
    Ready r;
    auto& pc = r.pc();
    // The valid cues are 0 to 3, so these are one below, one above and one far beyond.
    for (int cue : {-1, 4, 1000})
        pc.onAppEngineDeckCueUpdatedIndex(r.deckA(), cue);  // reads no record past the four
    // A valid index goes through the same path afterwards and must still work.
    r.deckA().storeCuePosition(2);
    EXPECT_TRUE(r.deckA().isCueReady(2));
}

TEST(PortraitController, DrawsTheShownDecksWaveformAndPlate) {
    if (!AppRig::haveGl())
        GTEST_SKIP() << "no GL";
    Ready r;
    // The probes read the frame drawn here. Each takes a rectangle, a colour and a tolerance, and
    // the result is compared as a share of the rectangle.
    r.frame();
    // Deck A's envelope: light grey columns in the waveform strip, its cursor yellow at the start.
    EXPECT_GT(r.probe({0, 40, 320, 26}, {190, 190, 190}, 60), 0.3);
    EXPECT_GT(r.probe({0, 28, 1, 50}, {255, 217, 0}, 40), 0.8);
    // The vinyl plate at the deck area's edge, left of the platter.
    EXPECT_GT(r.probe({56, 300, 4, 20}, {60, 61, 67}, 30), 0.8);
    r.center().setDigitalDeckMode(1);
    r.step(0.05);
    r.frame();
    EXPECT_GT(r.probe({56, 300, 4, 20}, {16, 18, 22}, 16), 0.8);
    // The two plates lie more than 40 apart in each colour channel, so with tolerances of 16 and
    // 20 no pixel can count for both.
    EXPECT_LT(r.probe({56, 300, 4, 20}, {60, 61, 67}, 20), 0.1);
    // Deck B shown: its own (10 s, other) waveform; the hidden view draws nothing of A's.
    r.selectDeck(1);
    r.step(0.05);
    r.frame();
    EXPECT_GT(r.probe({0, 40, 320, 26}, {190, 190, 190}, 60), 0.3);
    r.center().setDigitalDeckMode(0);
}

TEST(PortraitController, TheFrameTickAllocatesNothingOnceWarm) {
    Ready r;
    // Both decks run, so the tick has moving positions to follow and not a screen at rest.
    r.deckA().setFrictionOn(true);
    r.deckB().setFrictionOn(true);
    // The warm-up runs audio, engine and screen together, so that whatever is set up on the first
    // frames exists before counting starts.
    for (int i = 0; i < 30; ++i) {
        r.pump(736);
        r.engine().displayLinkTime();
        r.pc().displayLinkTime();
    }
    // Created after the warm-up, because it counts from here on. The loop below runs the screen's
    // tick alone, so the audio and engine calls stay out of the count.
    orbel::test::RealtimeGuard guard;
    for (int i = 0; i < 60; ++i) {
        r.pc().displayLinkTime();
    }
    EXPECT_EQ(guard.Allocations(), 0);
}

// The sampler page: the pads' panel over the deck area, whose focus the
// pitch fader, the volume knob and the headphone button follow.
struct SamplerPage : Ready {
    // The page opens 0.1 s after the touch, so 0.15 s is enough for it to be there when a test
    // body starts.
    SamplerPage() {
        EXPECT_TRUE(openSampler());
        step(0.15);
    }
    // Looks for the chooser button by its tag, 4, which is also the sampler's page index. It gives
    // false when there is none, so the constructor can report it.
    bool openSampler() {
        for (auto const& b : pc().modeChooserView()->subviews())
            if (b->tag() == 4) {
                tap(*b);
                return true;
            }
        return false;
    }
    PortraitPanelSampler& panel() const { return *pc().samplerPanelController(); }
};

TEST(PortraitController, TheSamplerPageGivesThePadsThePitchFaderAndTheVolume) {
    SamplerPage r;
    auto& pc = r.pc();
    ASSERT_EQ(pc.pageIndex(), 4);
    EXPECT_FALSE(r.panel().view()->isHidden());
    EXPECT_TRUE(pc.deckAView()->isHidden());
    EXPECT_TRUE(pc.deckBView()->isHidden());
    // Bank focus: the fader takes no touches, the volume is every pad's.
    EXPECT_FALSE(pc.pitchKnob()->isEnabled());
    // Remembered because the volume knob now belongs to the pads, and deck A must keep its own
    // level.
    float const deckVolume = r.deckA().volume();
    pc.volumeKnob()->setValue(0.3f);
    pc.volumeKnob()->sendActionsForControlEvents(platform::ui::ControlEvent::ValueChanged);
    EXPECT_FLOAT_EQ(r.engine().getSamplesVolume(), 0.3f);
    EXPECT_FLOAT_EQ(r.deckA().volume(), deckVolume);
    // One pad: the fader is that pad's pitch, read in semitones.
    r.panel().setFocusOnSampleIndex(4);
    // Asks for the fader and readout to be worked out again for the new focus. The fader is usable
    // from here on because a single pad has a pitch of its own.
    pc.updatePitchBpmLabel();
    EXPECT_TRUE(pc.pitchKnob()->isEnabled());
    float const pitchA = r.deckA().pitch();
    // The middle is no change and a quarter of the way is 6 semitones: (0.75 - 0.5) times 24 is 6,
    // shown as "+6".
    pc.pitchKnob()->setValue(0.75f);
    pc.pitchKnob()->sendActionsForControlEvents(platform::ui::ControlEvent::ValueChanged);
    EXPECT_FLOAT_EQ(r.engine().getSamplePadPitch(4), 0.75f);
    EXPECT_FLOAT_EQ(r.deckA().pitch(), pitchA);
    r.tick();
    EXPECT_EQ(pc.bpmLabel()->text(), "+6");
    EXPECT_EQ(pc.pitchOrBpmLabel()->image(), platform::ui::Image::named("PitchLabel"));
    // (0.51 - 0.5) times 24 is about a quarter of a semitone, which rounds to 0 and shows without
    // a sign.
    pc.pitchKnob()->setValue(0.51f);
    pc.updatePitchLabel();
    r.tick();
    EXPECT_EQ(pc.bpmLabel()->text(), "0");
    pc.volumeKnob()->setValue(0.6f);
    pc.volumeKnob()->sendActionsForControlEvents(platform::ui::ControlEvent::ValueChanged);
    EXPECT_FLOAT_EQ(r.engine().getSamplePadVolume(4), 0.6f);
    // Closing the page gives the controls back to the deck.
    pc.onModeClose(*pc.modeCloseButton());
    // Closing has a delay of 0.2 s, so the page is still open before this step.
    r.step(0.25);
    EXPECT_EQ(pc.pageIndex(), -1);
    EXPECT_TRUE(r.panel().view()->isHidden());
    EXPECT_FALSE(pc.deckAView()->isHidden());
    EXPECT_TRUE(pc.pitchKnob()->isEnabled());
    EXPECT_EQ(pc.pitchOrBpmLabel()->image(), platform::ui::Image::named("BpmLabel"));
}

TEST(PortraitController, ThePadsCueImageTakesTheSideAsTheMixerDoes) {
    SamplerPage r;
    auto& pc = r.pc();
    r.engine().setOutputMode(2);
    // With the pads' send off, the button would show the off image for both sides and the cases
    // could not tell them apart.
    if (r.engine().samplerHeadphoneSend() == 0)
        r.engine().incSamplerHeadphoneSend();
    auto image = [](UXButton& b) { return b.imageForState(platform::ui::ControlState::Normal); };
    // Side 0 is A and any other value counts as B, also 7 and -1. The popup's button shows the
    // opposite side, the one a press would switch to.
    struct Case {
        int side;
        char const *button, *popup;
    } const cases[] = {{0, "Vert_Buts_HP_A_On", "Vert_Buts_HP_B_On"},
                       {1, "Vert_Buts_HP_B_On", "Vert_Buts_HP_A_On"},
                       {7, "Vert_Buts_HP_B_On", "Vert_Buts_HP_A_On"},
                       {-1, "Vert_Buts_HP_B_On", "Vert_Buts_HP_A_On"}};
    for (auto const& c : cases) {
        r.engine().setHpPadsDeck(c.side);
        pc.deckHeadphonesImagesUpdate();
        EXPECT_EQ(image(*pc.deckHeadphones()), platform::ui::Image::named(c.button)) << c.side;
        EXPECT_EQ(image(*pc.hpPopupButton()), platform::ui::Image::named(c.popup)) << c.side;
        EXPECT_TRUE(pc.deckHeadphones()->isEnabled());
    }
    // The send is still on, yet this mode disables the button and shows the off image.
    r.engine().setOutputMode(1);
    EXPECT_FALSE(pc.deckHeadphones()->isEnabled());
    EXPECT_EQ(image(*pc.deckHeadphones()), platform::ui::Image::named("Vert_Buts_HeadphonesNoArrowOff"));
}

TEST(PortraitController, DeactivatingStopsASampleRecording) {
    SamplerPage r;
    auto& pc = r.pc();
    r.engine().setInputXSyncMode(0);
    r.panel().setFocusOnSampleIndex(2);
    r.tap(*pc.samplerUtilsRecord());
    // The recording has to be running first, or its end below would prove nothing.
    ASSERT_TRUE(r.deckA().recordingSampleActive());
    pc.setViewIsActive(false);
    // Leaving the screen ends the recording at once and puts the record button out, so that it
    // cannot go on with no button in view to stop it.
    EXPECT_FALSE(r.deckA().recordingSampleActive());
    EXPECT_EQ(pc.samplerUtilsRecord()->value(), 0.f);
    pc.setViewIsActive(true);
}

}  // namespace
