/*
 * Checks a deck model against what it drives: the DSP deck in the engine and the platter physics.
 * Each test builds its own CenterRig, changes the model through its setters or by calling the
 * callbacks directly, and reads the result back from the model, the engine's fields and the
 * physics. Where messages matter, a delegate double writes them into the rig's log under a letter.
 * r.take() returns the logged lines and empties the log, so it is also called just before an
 * action to drop what the set-up logged.
 */
#include "model/deck/AppEngineDeck.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/engine/DspEngine.h"
#include "model/physics/DeckPhisic.h"
#include "model/support/CenterRig.h"

using model_test::CenterRig;
using model_test::DeckDelegateDouble;
using Lines = std::vector<std::string>;

namespace {

// Dereferences engineDeck() unchecked, so it suits only a deck whose engine is still alive; the
// pointer is null once the engine has gone.
Orbel::Tessel::FX::Zenta::Engine::Deck& voiceOf(AppEngineDeck& deck) { return *deck.engineDeck()->mpDspDeck; }

// Amplitude ratio, 20 dB for each factor of ten: 6 dB gives about 1.995 and -12 dB about 0.251.
float linearOf(float dB) { return std::pow(10.0f, dB / 20.0f); }

}  // namespace

TEST(AppEngineDeck, SetupDefaultsReachTheEngineAndThePhysics) {
    CenterRig r;
    AppEngineDeck& deck = r.deckB();
    EXPECT_EQ(deck.volume(), 0.5f);
    EXPECT_EQ(deck.pitch(), 1.0f);
    EXPECT_EQ(deck.eqLow(), 0.5f);
    EXPECT_EQ(deck.eqHigh(), 0.5f);
    EXPECT_TRUE(deck.motorOn());
    EXPECT_TRUE(deck.deckPhisic()->motorOn());
    EXPECT_FALSE(deck.frictionOn());
    EXPECT_EQ(deck.effectParameterX(), 0.5f);
    EXPECT_EQ(deck.filterCurrentType(), -1);
    EXPECT_EQ(deck.otherDeck(), &r.deckA());
    EXPECT_EQ(r.deckA().otherDeck(), &r.deckB());
    // The default volume 0.5 is 0 dB, hence a factor of 1.
    EXPECT_FLOAT_EQ(voiceOf(deck).mVolumeFactor.load(), 1.0f);
    EXPECT_EQ(voiceOf(deck).GetPitchSliderValue(), 1.0f);
}

TEST(AppEngineDeck, ControlsMapToTheEngine) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    auto& voice = voiceOf(deck);
    const auto& eq = voice.AccessFXSection().GetEQ().mFilters[0];

    // The fader is linear in decibels, 24 * v - 12, so 0.75 gives 6 dB. Only the first element
    // names std::pair; the braced ones take their type from it.
    for (auto [v, dB] : {std::pair{0.0f, -12.0f}, {0.75f, 6.0f}, {1.0f, 12.0f}, {0.5f, 0.0f}}) {
        deck.setVolume(v);
        EXPECT_FLOAT_EQ(deck.getVolumeDB(), dB) << v;
        EXPECT_FLOAT_EQ(voice.mVolumeFactor.load(), linearOf(dB)) << v;
    }
    // 20 dB is past the top of 12 dB and is held at a fader of 1. Going back, -6 dB is (-6 + 12) /
    // 24 = 0.25.
    deck.setVolumeDB(20.0f);
    EXPECT_EQ(deck.volume(), 1.0f);
    deck.setVolumeDB(-6.0f);
    EXPECT_FLOAT_EQ(deck.volume(), 0.25f);

    // Below 0 and above 1 the bands are held at their ends.
    for (auto [v, dB] : {std::pair{0.0f, -40.0f},
                         {0.25f, -9.2308f},
                         {0.5f, 0.0f},
                         {0.75f, 6.6351f},
                         {1.0f, 12.0f},
                         {-0.5f, -40.0f},
                         {1.5f, 12.0f}}) {
        // All three bands share one curve, which is not a straight line: 0.25 gives -9.23 dB, not
        // the -20 dB halfway between -40 and 0.
        deck.setEqLow(v);
        deck.setEqMid(v);
        deck.setEqHigh(v);
        EXPECT_NEAR(eq.mLow, dB, 1e-3) << v;
        EXPECT_NEAR(eq.mMid, dB, 1e-3) << v;
        EXPECT_NEAR(eq.mHigh, dB, 1e-3) << v;
        // The model keeps the value as it was set, even -0.5 or 1.5; only the engine's decibels
        // are limited.
        EXPECT_EQ(deck.eqMid(), v);
    }
    // The second filter gets the same settings. The last value in the loop was 1.5, held at 12 dB.
    EXPECT_EQ(voice.AccessFXSection().GetEQ().mFilters[1].mHigh, 12.0f);

    // The slider at range 0.08.
    for (auto [v, pitch] : {std::pair{-1.0f, 0.92f}, {0.0f, 1.0f}, {1.0f, 1.08f}, {-2.0f, 0.92f}, {2.0f, 1.08f}}) {
        deck.setPitchInRange(v);
        EXPECT_FLOAT_EQ(deck.pitch(), pitch) << v;
        EXPECT_FLOAT_EQ(voice.GetPitchSliderValue(), pitch) << v;
        EXPECT_FLOAT_EQ(static_cast<float>(deck.deckPhisic()->deckSpeed()), pitch) << v;
        // The pitch is 1 + 0.08 * v. Reading v back divides the float rounding of the pitch, up to
        // about 6e-8, by 0.08, which can reach 7.5e-7 and still fits the tolerance.
        EXPECT_NEAR(deck.pitchInRange(), std::clamp(v, -1.0f, 1.0f), 1e-6) << v;
    }
    // 1.2 lies 2.5 ranges above nominal, so the slider reads its end. A negative pitch is held at
    // 0, which is 12.5 ranges below and reads -1.
    deck.setPitch(1.2f);
    EXPECT_EQ(deck.pitchInRange(), 1.0f);
    deck.setPitch(-0.5f);
    EXPECT_EQ(deck.pitch(), 0.0f);
    EXPECT_EQ(deck.pitchInRange(), -1.0f);

    const auto& sends = r.engine->getDspEngine()->mMixer.mDeckHeadphoneSend;
    // The send goes from 0 to 1 and back to 0. Deck A owns flag 0, and flag 1 must stay off.
    deck.incHeadphoneSend();
    EXPECT_EQ(deck.headphoneSend(), 1);
    EXPECT_TRUE(sends[0].load());
    EXPECT_FALSE(sends[1].load());
    deck.incHeadphoneSend();
    EXPECT_EQ(deck.headphoneSend(), 0);
    EXPECT_FALSE(sends[0].load());

    deck.deckArmUp(true);
    EXPECT_TRUE(voice.mMute.load());
    // Clears the same mute flag that raising the arm set.
    deck.setMute(false);
    EXPECT_FALSE(voice.mMute.load());
    // A negative speed reaches the engine with its sign, whereas a negative pitch is held at 0.
    deck.deckSpeedChanged(-0.5f);
    EXPECT_EQ(voice.mSpeed.load(), -0.5f);
    voice.mMeter = 0.25f;
    EXPECT_FLOAT_EQ(deck.outLevelMeter(), 0.5f);
}

TEST(AppEngineDeck, ANewRangePutsThePitchBackToNominal) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    deck.setPitch(1.05f);
    DeckDelegateDouble delegate(r.rig.log, "A");
    // Attached after the pitch was set, so that change is not among the logged messages.
    deck.setDelegate(&delegate);
    r.take();
    // The argument is in percent: 12 becomes a range of 0.12.
    r.engine->setBPMRange(12);
    EXPECT_FLOAT_EQ(deck.pitchRange(), 0.12f);
    EXPECT_FLOAT_EQ(deck.pitchRangeMax(), 0.12f);
    EXPECT_EQ(deck.pitch(), 1.0f);
    EXPECT_EQ(r.take(), (Lines{"A.syncInfoChanged", "A.syncInfoChanged"}));
}

TEST(AppEngineDeck, FrictionStartsTheMotorAndMotorOffReleasesTheRecord) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    DeckDelegateDouble delegate(r.rig.log, "A");
    deck.setDelegate(&delegate);
    deck.setMotorOn(false);
    ASSERT_FALSE(deck.deckPhisic()->motorOn());
    EXPECT_FALSE(deck.autoPlayAllowed());
    r.take();

    // Friction alone brings up the motor and the play state, with a single message for all of it.
    deck.setFrictionOn(true);
    EXPECT_TRUE(deck.motorOn());
    EXPECT_TRUE(deck.deckPhisic()->motorOn());
    EXPECT_TRUE(deck.deckPhisic()->playOn());
    EXPECT_TRUE(deck.autoPlayAllowed());
    EXPECT_EQ(r.take(), (Lines{"A.updatePlayStatus"}));

    // The reverse also holds: stopping the motor releases friction and play, again in one message.
    deck.setMotorOn(false);
    EXPECT_FALSE(deck.frictionOn());
    EXPECT_FALSE(deck.deckPhisic()->playOn());
    EXPECT_FALSE(deck.deckPhisic()->motorOn());
    EXPECT_TRUE(deck.autoPlayAllowed()) << "never cleared";
    EXPECT_EQ(r.take(), (Lines{"A.updatePlayStatus"}));

    deck.playbackToOn();
    deck.setCanPlay(true);
    deck.setCanPlay(true);  // unchanged: no message
    EXPECT_EQ(r.take(), (Lines{"A.updatePlayStatus", "A.updatePlayStatus", "A.updatePlayStatus"}));
    // Losing permission to play releases friction too.
    deck.setCanPlay(false);
    EXPECT_FALSE(deck.frictionOn());
    r.take();

    deck.playbackToOn();
    // Called directly in place of the physics reporting a stop. playbackToOn just before it gives
    // the model something to switch off.
    deck.deckWasStopped(*deck.deckPhisic());
    EXPECT_FALSE(deck.motorOn());
    EXPECT_FALSE(deck.frictionOn());
    deck.digitalDeckModeChanged();
    EXPECT_TRUE(deck.motorOn());
}

TEST(AppEngineDeck, TouchStateFollowsAfterPointThreeSecondsOnAndTwoOff) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    DeckDelegateDouble delegate(r.rig.log, "A");
    deck.setDelegate(&delegate);
    r.take();

    deck.deckIsTouching(true);  // a brief touch changes nothing
    r.rig.step(0.2);
    deck.deckIsTouching(false);
    // Longer than both delays, so a change still pending from the brief touch would show up here.
    r.rig.step(3.0);
    EXPECT_TRUE(r.take().empty());

    deck.deckIsTouching(true);
    // 0.29 s and then 0.31 s lie on either side of the 0.3 s delay; further down, 1.98 s and 2.02
    // s do the same for the 2 s release.
    r.rig.step(0.29);
    EXPECT_FALSE(deck.isTouchingDeck());
    r.rig.step(0.02);
    EXPECT_TRUE(deck.isTouchingDeck());
    deck.deckIsTouching(false);
    r.rig.step(1.98);
    EXPECT_TRUE(deck.isTouchingDeck());
    r.rig.step(0.04);
    EXPECT_FALSE(deck.isTouchingDeck());
    EXPECT_EQ(r.take(), (Lines{"A.isTouchingDeckUpdated 1", "A.isTouchingDeckUpdated 0"}));
}

TEST(AppEngineDeck, TheSlowTickReportsThePosition) {
    CenterRig r;
    DeckDelegateDouble delegate(r.rig.log, "B");
    r.deckB().setDelegate(&delegate);
    r.take();
    r.engine->lowPriorityUiTime();
    // With no song loaded the tick still reports, at position 0. Only deck B has a delegate here.
    EXPECT_EQ(r.take(), (Lines{"B.updatePosition 0.000000"}));
}

// A deck model kept past its centre (a posted call holding it) no longer
// reaches the engine that is gone.
TEST(AppEngineDeck, IsUnboundFromItsEngineDeckBeforeTheEngineGoes) {
    // Declared outside the block, so this reference keeps the model alive when the rig is
    // destroyed at the closing brace.
    std::shared_ptr<AppEngineDeck> kept;
    {
        CenterRig r;
        kept = r.engine->trackA();
        EXPECT_EQ(r.engine->getDspEngine()->mEngineDecks[0].mpAppEngineDeck, kept.get());
    }
    EXPECT_EQ(kept->engineDeck(), nullptr);
    EXPECT_EQ(kept->appEngine(), nullptr);
    // With both pointers null, these calls must skip the engine; getting through them without a
    // crash is part of the check.
    kept->setVolume(0.1f);
    kept->setEqLow(0.2f);
    kept->setPitch(1.1f);
    kept->displayLinkTime();
    kept->lowPriorityUiTime();
    EXPECT_EQ(kept->outLevelMeter(), 0.0f);
}
