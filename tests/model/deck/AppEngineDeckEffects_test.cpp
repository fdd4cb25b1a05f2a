// What the XY pad, the modes and the chained filter send to the deck's
// effect section, read back from the engine deck's real effects.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "audio/engine/DspEngine.h"
#include "model/support/CenterRig.h"
#include "tessel/fx/compressornimbo/CompressorNimbo.h"
#include "tessel/tk/Utils.h"
#include "tessel/zenta/autowah/AutoWah.h"
#include "tessel/zenta/crusher/Crusher.h"
#include "tessel/zenta/delay/Delay.h"
#include "tessel/zenta/engine/FXSection.h"
#include "tessel/zenta/filter/Filter.h"
#include "tessel/zenta/flanger/Flanger.h"
#include "tessel/zenta/fuzz/Fuzz.h"
#include "tessel/zenta/phaser/Phaser.h"
#include "tessel/zenta/reverb/Reverb.h"
#include "tessel/zenta/stutter/Stutter.h"

using model_test::CenterRig;
using Orbel::Tessel::FX::Zenta::Engine::FXSection;
using Orbel::Tessel::TK::dB2Linear;
using Orbel::Tessel::TK::Utils::Norm2Hz;
namespace Zenta = Orbel::Tessel::FX::Zenta;
using Compressor = Orbel::Tessel::FX::CompressorNimbo::Stereo;

namespace {

// Finds the module behind a slot of the effect chain. T must be the very type the slot's proxy was
// made for, or the dynamic_cast yields null and the expectation reports it.
template <typename T>
T& effect(FXSection& fx, FXSection::FXType slot) {
    auto* proxy = dynamic_cast<Zenta::Engine::ProxyImpl<T>*>(fx.mChain[slot].pProxy.get());
    EXPECT_NE(proxy, nullptr);
    return *proxy->pModule;
}

// Looks at the left filter alone, so the filter checks below say nothing about the right one.
Zenta::Filter::Module& filterOf(FXSection& fx) { return effect<Zenta::Filter::Stereo>(fx, FXSection::kFXFilter).mLeft; }

// The engine stores the opposite sense, a bypass flag per slot, so a running effect is one whose
// flag is clear.
bool running(FXSection& fx, FXSection::FXType slot) { return !fx.mChain[slot].mBypass; }

struct PadCase {
    const char* what;
    int index;
    float x;
    float y;
    bool chained;
    int mode;  // -1 keeps the default
    // Gets the deck's effect section after the switches and the pad have been applied.
    std::function<void(FXSection&)> check;
};

}  // namespace

TEST(AppEngineDeckEffects, PadModeAndChainedFilterReachTheEngine) {
    // The sweep is logarithmic, so its middle is the geometric mean of the ends, sqrt(60 * 13000)
    // = 883.2, and not the arithmetic mean of 6530.
    const float hz883 = Norm2Hz(0.5f, 60.0f, 13000.0f);
    ASSERT_NEAR(hz883, 883.2f, 0.1f);

    // Indices 0 to 2 are the three filter types and share one engine slot; from 3 on each index
    // has a slot of its own.
    const PadCase cases[] = {
        {"low-pass", 0, 0.5f, 0.5f, false, -1,
         [&](FXSection& fx) {
             auto& f = filterOf(fx);
             EXPECT_EQ(f.mType, Zenta::Filter::Module::kLowPass);
             // The default mode gives the 24 dB slope; the next two rows use modes 2 and 0 for 48
             // and 12 dB.
             EXPECT_EQ(f.mSlope, Zenta::Filter::Module::kSlope24);
             // Resonance runs in a straight line over Y from 0.6 to 2.5: 0.6 + 0.5 * 1.9 = 1.55.
             // The next two rows check both ends.
             EXPECT_FLOAT_EQ(f.mResonance, 1.55f);
             EXPECT_FLOAT_EQ(f.mFrequency, hz883);
         }},
        {"high-pass, 48 dB, pad at its ends", 2, 1.0f, 0.0f, false, 2,
         [](FXSection& fx) {
             auto& f = filterOf(fx);
             EXPECT_EQ(f.mType, Zenta::Filter::Module::kHighPass);
             EXPECT_EQ(f.mSlope, Zenta::Filter::Module::kSlope48);
             EXPECT_FLOAT_EQ(f.mResonance, 0.6f);
             EXPECT_FLOAT_EQ(f.mFrequency, 13000.0f);
         }},
        {"band-pass keeps the whole pad with the chained filter", 1, 0.0f, 1.0f, true, 0,
         [](FXSection& fx) {
             auto& f = filterOf(fx);
             // Had the chained filter taken over here, y = 1 would have made this a high-pass at
             // 13000 Hz. X still sets the frequency and Y the resonance.
             EXPECT_EQ(f.mType, Zenta::Filter::Module::kBandPass);
             EXPECT_EQ(f.mSlope, Zenta::Filter::Module::kSlope12);
             EXPECT_FLOAT_EQ(f.mResonance, 2.5f);
             EXPECT_FLOAT_EQ(f.mFrequency, 60.0f);
         }},
        {"delay at x = 1 is a whole note", 3, 1.0f, 0.3f, false, 1,
         [](FXSection& fx) {
             auto& d = effect<Zenta::Delay::Stereo>(fx, FXSection::kFXDelay);
             // The delay rows fit the whole part of 5 * X: 0.5 gives 2, a float just under 1 gives
             // 4, and division 5 needs X at the very end.
             EXPECT_EQ(d.mTime, 5);
             EXPECT_FLOAT_EQ(d.GetFeedback(), 0.3f);
             EXPECT_EQ(d.mVariation, 1);
         }},
        {"delay just below x = 1 is a half note", 3, std::nextafter(1.0f, 0.0f), 0.3f, false, -1,
         [](FXSection& fx) {
             auto& d = effect<Zenta::Delay::Stereo>(fx, FXSection::kFXDelay);
             EXPECT_EQ(d.mTime, 4);
             EXPECT_EQ(d.mVariation, 0);
         }},
        {"stutter at x = 0 is a whole note, default RANDOM is the rectangle gate", 4, 0.0f, 0.7f, false, -1,
         [](FXSection& fx) {
             auto& s = effect<Zenta::Stutter::Stereo>(fx, FXSection::kFXStutter);
             // Stutter counts the other way from the delay: x = 0 gives division 5 and x = 1 gives
             // 0.
             EXPECT_EQ(s.mLeft.mLength, 5);
             EXPECT_EQ(s.mRight.mLength, 5);
             EXPECT_FLOAT_EQ(s.mLeft.mDepth, 0.7f);
             EXPECT_EQ(s.mLeft.mCurve, Zenta::Stutter::Module::kCurveRectangle);
         }},
        {"stutter at x = 1 is a 1/32, RECTANGLE is the random table", 4, 1.0f, 0.7f, false, 4,
         [](FXSection& fx) {
             auto& s = effect<Zenta::Stutter::Stereo>(fx, FXSection::kFXStutter);
             EXPECT_EQ(s.mLeft.mLength, 0);
             // The row names the mode as the list shows it, and the check names the curve the
             // engine gets. The two labels are crossed, so compare curves, not names, when
             // changing the list.
             EXPECT_EQ(s.mLeft.mCurve, Zenta::Stutter::Module::kCurveRandom);
         }},
        {"phaser: speed from Y, intensity from X, inverted right channel", 5, 0.5f, 0.0f, false, 1,
         [](FXSection& fx) {
             auto& p = effect<Zenta::Phaser::Stereo>(fx, FXSection::kFXPhaser);
             // Speed falls as Y rises, so y = 0 is the highest of the steps, 5. Intensity is X
             // scaled by 0.767, here 0.3835.
             EXPECT_EQ(p.mLeft.mSpeed, 5);
             EXPECT_FLOAT_EQ(p.mLeft.mIntensity, 0.5f * 0.767f);
             EXPECT_FALSE(p.mLeft.mInvertPhase);
             // Mode 1 inverts the right side while the left stays as it was, so both have to be
             // read.
             EXPECT_TRUE(p.mRight.mInvertPhase);
         }},
        {"flanger at x = 0 is its longest comb", 6, 0.0f, 0.4f, false, -1,
         [](FXSection& fx) {
             auto& f = effect<Zenta::Flanger::Stereo>(fx, FXSection::kFXFlanger);
             // The delay is 9.09 - 9.02 * X. At x = 0 nothing is subtracted, so an exact
             // comparison holds.
             EXPECT_EQ(f.mLeft.mDelay, 9.09f);
             EXPECT_FLOAT_EQ(f.mLeft.mFeedback, 0.4f);
         }},
        {"compressor mode 2 compresses by 1 - 1/60", 7, 0.0f, 1.0f, false, -1,
         [](FXSection& fx) {
             auto& c = effect<Compressor>(fx, FXSection::kFXCompressor);
             // Compression is 1 - 1/ratio. Modes 0, 1 and 2 stand for ratios 20, 40 and 60, which
             // gives 0.95, 0.975 and 0.98333.
             EXPECT_FLOAT_EQ(c.mCompression, 1.0f - 1.0f / 60.0f);
             EXPECT_NEAR(c.mCompression, 0.98333f, 1e-5);
             EXPECT_FLOAT_EQ(c.mDetector.mReleaseMs, 20.0f);
             // Threshold and make-up gain move together and by the same amount: at y = 1 the
             // threshold drops 35 dB and the gain adds 35 dB.
             EXPECT_FLOAT_EQ(c.mThreshold, dB2Linear(-35.0f));
             EXPECT_FLOAT_EQ(c.mMakeUpGain, dB2Linear(35.0f));
         }},
        {"compressor mode 0 at full release", 7, 1.0f, 0.0f, false, 0,
         [](FXSection& fx) {
             auto& c = effect<Compressor>(fx, FXSection::kFXCompressor);
             EXPECT_FLOAT_EQ(c.mCompression, 0.95f);
             EXPECT_FLOAT_EQ(c.mDetector.mReleaseMs, 300.0f);
             // At y = 0 both levels are 0 dB, which is a linear factor of 1.
             EXPECT_FLOAT_EQ(c.mThreshold, 1.0f);
             EXPECT_FLOAT_EQ(c.mMakeUpGain, 1.0f);
         }},
        {"fuzz with BOOST", 8, 1.0f, 0.25f, false, 1,
         [](FXSection& fx) {
             auto& f = effect<Zenta::Fuzz::Stereo>(fx, FXSection::kFXFuzz);
             EXPECT_FLOAT_EQ(f.mLeft.mDriveGain, dB2Linear(15.0f));
             EXPECT_FLOAT_EQ(f.mLeft.mCutoff, 0.25f);
             EXPECT_EQ(f.mLeft.mBoost, 1.0f);
         }},
        {"reverb, REVERSE", 9, 1.0f, 0.4f, false, 1,
         [](FXSection& fx) {
             auto& v = effect<Zenta::Reverb::Stereo>(fx, FXSection::kFXReverb);
             EXPECT_FLOAT_EQ(v.GetReverbTime(), 14.0f);
             EXPECT_FLOAT_EQ(v.mDryWetMix, 0.4f);
             EXPECT_TRUE(v.mReverse);
         }},
        {"auto-wah", 10, 0.5f, 0.6f, false, -1,
         [](FXSection& fx) {
             auto& w = effect<Zenta::AutoWah::Stereo>(fx, FXSection::kFXAutoWah);
             EXPECT_EQ(w.mSpeed, 2);
             EXPECT_FLOAT_EQ(w.mDepth, 0.6f);
         }},
        {"crusher at (0, 1) with BOOST", 11, 0.0f, 1.0f, false, 1,
         [](FXSection& fx) {
             auto& c = effect<Zenta::Crusher::Stereo>(fx, FXSection::kFXCrusher);
             // This row and the next sit at opposite corners of the pad, so together they cover
             // both ranges from end to end: decimation 50 to 1 and resolution 3 to 16.
             EXPECT_EQ(c.GetDecimation(), 50);
             EXPECT_EQ(c.GetResolution(), 3);
             EXPECT_FLOAT_EQ(c.mLeft.mGain, dB2Linear(12.0f));
         }},
        {"crusher without BOOST at (1, 0)", 11, 1.0f, 0.0f, false, -1,
         [](FXSection& fx) {
             auto& c = effect<Zenta::Crusher::Stereo>(fx, FXSection::kFXCrusher);
             EXPECT_EQ(c.GetDecimation(), 1);
             EXPECT_EQ(c.GetResolution(), 16);
             EXPECT_FLOAT_EQ(c.mLeft.mGain, 1.0f);
         }},
        // With the chained filter: Y drives the filter, X the effect.
        {"chained delay, y = 0.25: low-pass at 883 Hz", 3, 0.5f, 0.25f, true, -1,
         [&](FXSection& fx) {
             auto& f = filterOf(fx);
             EXPECT_EQ(f.mType, Zenta::Filter::Module::kLowPass);
             // The lower half of Y sweeps the low-pass over its whole range, so y = 0.25 is the
             // middle of the sweep, 0.25 * 2 = 0.5, and gives the same 883 Hz as X at 0.5 above.
             EXPECT_FLOAT_EQ(f.mFrequency, hz883);
             EXPECT_EQ(f.mResonance, 2.5f);
             auto& d = effect<Zenta::Delay::Stereo>(fx, FXSection::kFXDelay);
             EXPECT_EQ(d.mTime, 2);
             EXPECT_EQ(d.GetFeedback(), 0.5f);
         }},
        {"chained stutter, y = 0.5: high-pass at 60 Hz", 4, 0.0f, 0.5f, true, -1,
         [](FXSection& fx) {
             auto& f = filterOf(fx);
             // The exact middle of Y belongs to the upper half. There the high-pass starts a sweep
             // of its own from 60 Hz, so little is cut just above the middle.
             EXPECT_EQ(f.mType, Zenta::Filter::Module::kHighPass);
             EXPECT_FLOAT_EQ(f.mFrequency, 60.0f);
             auto& s = effect<Zenta::Stutter::Stereo>(fx, FXSection::kFXStutter);
             EXPECT_EQ(s.mLeft.mLength, 5);
             EXPECT_EQ(s.mLeft.mDepth, 1.0f);
         }},
        {"chained phaser, y = 0: low-pass shut to 60 Hz, speed from X", 5, 0.0f, 0.0f, true, -1,
         [](FXSection& fx) {
             auto& f = filterOf(fx);
             EXPECT_EQ(f.mType, Zenta::Filter::Module::kLowPass);
             EXPECT_FLOAT_EQ(f.mFrequency, 60.0f);
             auto& p = effect<Zenta::Phaser::Stereo>(fx, FXSection::kFXPhaser);
             // Speed now follows X, again falling as it rises. The intensity factor stands at 0.7
             // although both pad values are 0, so it does not come from the pad position.
             EXPECT_EQ(p.mLeft.mSpeed, 5);
             EXPECT_FLOAT_EQ(p.mLeft.mIntensity, 0.7f * 0.767f);
         }},
        {"chained flanger", 6, 0.5f, 0.75f, true, -1,
         [](FXSection& fx) {
             auto& f = effect<Zenta::Flanger::Stereo>(fx, FXSection::kFXFlanger);
             // At half of X the delay is 9.09 - 4.51 = 4.58.
             EXPECT_FLOAT_EQ(f.mLeft.mDelay, 9.09f - 9.02f * 0.5f);
             EXPECT_FLOAT_EQ(f.mLeft.mFeedback, 0.7f);
             // y = 0.75 lies halfway through the upper half, (0.75 - 0.5) * 2 = 0.5, so the
             // high-pass is at the middle of its sweep.
             EXPECT_FLOAT_EQ(filterOf(fx).mFrequency, Norm2Hz(0.5f, 60.0f, 13000.0f));
         }},
        {"chained compressor: levels from X", 7, 1.0f, 0.0f, true, -1,
         [](FXSection& fx) {
             auto& c = effect<Compressor>(fx, FXSection::kFXCompressor);
             EXPECT_FLOAT_EQ(c.mDetector.mReleaseMs, 700.0f);
             // Y is 0 here, which without the chained filter would leave both levels at 0 dB. Full
             // levels therefore show that X sets them now.
             EXPECT_FLOAT_EQ(c.mThreshold, dB2Linear(-35.0f));
             EXPECT_FLOAT_EQ(c.mMakeUpGain, dB2Linear(35.0f));
         }},
        {"chained fuzz", 8, 0.0f, 0.9f, true, -1,
         [](FXSection& fx) {
             auto& f = effect<Zenta::Fuzz::Stereo>(fx, FXSection::kFXFuzz);
             EXPECT_FLOAT_EQ(f.mLeft.mDriveGain, dB2Linear(6.0f));
             // Y at 0.9 has gone to the filter. A cutoff still taken from Y would read 0.9.
             EXPECT_EQ(f.mLeft.mCutoff, 0.0f);
         }},
        {"chained reverb takes its time from Y", 9, 0.0f, 1.0f, true, -1,
         [](FXSection& fx) {
             auto& v = effect<Zenta::Reverb::Stereo>(fx, FXSection::kFXReverb);
             EXPECT_FLOAT_EQ(v.GetReverbTime(), 14.0f);
             // X is 0 and Y is 1, so a mix of 0.5 is neither of them: with the filter chained it
             // stays in the middle.
             EXPECT_EQ(v.mDryWetMix, 0.5f);
             EXPECT_EQ(filterOf(fx).mType, Zenta::Filter::Module::kHighPass);
             EXPECT_FLOAT_EQ(filterOf(fx).mFrequency, 13000.0f);
         }},
        {"chained auto-wah", 10, 1.0f, 0.3f, true, -1,
         [](FXSection& fx) {
             auto& w = effect<Zenta::AutoWah::Stereo>(fx, FXSection::kFXAutoWah);
             EXPECT_EQ(w.mSpeed, 0);
             EXPECT_FLOAT_EQ(w.mDepth, 0.9f);
         }},
        {"chained crusher: both from X", 11, 1.0f, 0.0f, true, -1,
         [](FXSection& fx) {
             auto& c = effect<Zenta::Crusher::Stereo>(fx, FXSection::kFXCrusher);
             // The same pad point without the chained filter gives decimation 1, so the switch
             // alone turns this value round.
             EXPECT_EQ(c.GetDecimation(), 50);
             EXPECT_EQ(c.GetResolution(), 16);
         }},
    };

    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A deck remembers its modes and the filter type last sent, so each case needs a fresh rig
        // to start from the defaults.
        CenterRig r;
        AppEngineDeck& deck = r.deckB();
        deck.setEffectEnabled(true);
        // Selection comes before the mode, because a mode is stored for the selected effect. The
        // filter switch comes before the pad, because it decides which axis drives what.
        deck.setEffectSelected(c.index);
        if (c.mode >= 0)
            deck.setEffectParameterMode(c.mode);
        deck.setEffectFilterOn(c.chained);
        deck.setEffectParameterXAndY(c.x, c.y);
        EXPECT_EQ(deck.effectParameterX(), c.x);
        EXPECT_EQ(deck.effectParameterY(), c.y);
        c.check(*deck.deckFxSection());
    }
}

TEST(AppEngineDeckEffects, PadValuesPastTheEndsStayInRange) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    // The tempo divisions hold at their ends rather than wrap.
    deck.setEffectSelected(3);
    auto& delay = effect<Zenta::Delay::Stereo>(*deck.deckFxSection(), FXSection::kFXDelay);
    // The huge values matter as much as the near ones: 5e30 has no int value, so the range has to
    // be held before the conversion to a whole division.
    for (auto [x, division] : {std::pair{-1.0f, 0}, {-1e30f, 0}, {3.0f, 5}, {1e30f, 5}}) {
        deck.setEffectParameterXAndY(x, 0.5f);
        EXPECT_EQ(delay.mTime, division) << x;
    }

    deck.setEffectSelected(6);
    auto& flanger = effect<Zenta::Flanger::Stereo>(*deck.deckFxSection(), FXSection::kFXFlanger);
    for (bool chained : {false, true}) {
        deck.setEffectFilterOn(chained);
        // X = 1 is the delicate point: in float 9.09f - 9.02f comes to about 0.0699997, just under
        // the lower bound, so the result itself has to be held to the range.
        for (float x : {-1.0f, 0.0f, 0.01f, 0.3f, 0.99f, 1.0f, 2.0f}) {
            deck.setEffectParameterXAndY(x, 0.5f);
            EXPECT_GE(flanger.mLeft.mDelay, 0.07f) << x;
            EXPECT_LE(flanger.mLeft.mDelay, 9.09f) << x;
        }
    }
    // The last pad move was X = 2 with the filter chained, which must land exactly on the short
    // end.
    EXPECT_EQ(flanger.mLeft.mDelay, 0.07f);
}

TEST(AppEngineDeckEffects, ModesAreRememberedPerEffectAndSentOnSelection) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    FXSection& fx = *deck.deckFxSection();
    EXPECT_EQ(deck.effectSelected(), 0);
    EXPECT_EQ(deck.effectParameterMode(), 1);
    for (int i = 0; i < AppEngineDeck::kNumEffects; ++i)
        EXPECT_EQ(deck.effectThirdParam(i), AppEngine::defaultForEffectParam(i)) << i;

    // "NOTE OFF" tunes the comb to one octave above 110 Hz until the pad moves.
    deck.setEffectSelected(6);
    deck.setEffectParameterMode(12);
    auto& flanger = effect<Zenta::Flanger::Stereo>(fx, FXSection::kFXFlanger);
    // One period of 220 Hz in milliseconds, about 4.545.
    EXPECT_FLOAT_EQ(flanger.mLeft.mDelay, 1000.0f / 220.0f);
    deck.setEffectParameterXAndY(0.0f, 0.5f);
    EXPECT_EQ(flanger.mLeft.mDelay, 9.09f);

    deck.setEffectSelected(7);
    deck.setEffectParameterMode(0);
    deck.setEffectSelected(6);
    EXPECT_EQ(deck.effectParameterMode(), 12);
    // Selecting the compressor again sends its remembered ratio.
    auto& compressor = effect<Compressor>(fx, FXSection::kFXCompressor);
    // Puts a foreign value in the engine, so the 0.95 read below can come only from the selection
    // sending the stored mode again.
    compressor.Compression(0.5f);
    deck.setEffectSelected(7);
    EXPECT_EQ(deck.effectParameterMode(), 0);
    EXPECT_FLOAT_EQ(compressor.mCompression, 0.95f);
    EXPECT_EQ(deck.effectThirdParam(6), 12);
}

TEST(AppEngineDeckEffects, SelectionsAndModesOutsideTheListsAreIgnored) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    FXSection& fx = *deck.deckFxSection();
    deck.setEffectEnabled(true);
    deck.setEffectSelected(7);
    auto& compressor = effect<Compressor>(fx, FXSection::kFXCompressor);
    // The compressor starts in its default mode 2. This value is compared after each refused mode
    // to show that nothing reached the engine either.
    const float compression = compressor.mCompression;

    // 12 is the first index past the list. A refused index must also leave the current effect
    // running, not bypass it on the way.
    for (int index : {-1, 12, 1000}) {
        deck.setEffectSelected(index);
        EXPECT_EQ(deck.effectSelected(), 7) << index;
        EXPECT_TRUE(running(fx, FXSection::kFXCompressor)) << index;
    }
    // Three ratios: 3 would read past them.
    for (int mode : {-1, 3, 40}) {
        deck.setEffectParameterMode(mode);
        EXPECT_EQ(deck.effectParameterMode(), 2) << mode;
        EXPECT_EQ(deck.effectThirdParam(7), 2) << mode;
        EXPECT_EQ(compressor.mCompression, compression) << mode;
    }
    deck.setEffectParameterMode(1);
    EXPECT_FLOAT_EQ(compressor.mCompression, 1.0f - 1.0f / 40.0f);

    // A one-entry list toggles between 0 and 1.
    deck.setEffectSelected(11);
    deck.setEffectParameterMode(1);
    EXPECT_EQ(deck.effectParameterMode(), 1);
    deck.setEffectParameterMode(2);
    EXPECT_EQ(deck.effectParameterMode(), 1);
}

TEST(AppEngineDeckEffects, AtMostOneEffectRunsBesideTheFilter) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    FXSection& fx = *deck.deckFxSection();
    // Maps each effect index to its engine slot. The order must match the deck's list, and the
    // first three entries are the same slot.
    const FXSection::FXType slotOf[] = {FXSection::kFXFilter,  FXSection::kFXFilter,     FXSection::kFXFilter,
                                        FXSection::kFXDelay,   FXSection::kFXStutter,    FXSection::kFXPhaser,
                                        FXSection::kFXFlanger, FXSection::kFXCompressor, FXSection::kFXFuzz,
                                        FXSection::kFXReverb,  FXSection::kFXAutoWah,    FXSection::kFXCrusher};
    for (bool chained : {false, true}) {
        deck.setEffectFilterOn(chained);
        for (bool enabled : {true, false}) {
            deck.setEffectEnabled(enabled);
            for (int index = 0; index < AppEngineDeck::kNumEffects; ++index) {
                SCOPED_TRACE(testing::Message()
                             << "index " << index << " chained " << chained << " enabled " << enabled);
                deck.setEffectSelected(index);
                for (int slot = 0; slot < FXSection::kNumFX; ++slot) {
                    const auto type = static_cast<FXSection::FXType>(slot);
                    // Two slots may run at once at most: the selected effect's own and, if
                    // chained, the filter's. For indices 0 to 2 both are the same slot.
                    const bool expected =
                        enabled && (type == slotOf[index] || (chained && type == FXSection::kFXFilter));
                    EXPECT_EQ(running(fx, type), expected) << "slot " << slot;
                }
            }
        }
    }
    // Disabling with the chained filter on switches the filter off too.
    deck.setEffectSelected(3);
    // The loop ended with the chained filter on and the effects disabled, so this starts the
    // filter and the delay together.
    deck.setEffectEnabled(true);
    ASSERT_TRUE(running(fx, FXSection::kFXFilter));
    deck.setEffectEnabled(false);
    EXPECT_FALSE(running(fx, FXSection::kFXFilter));
    EXPECT_FALSE(running(fx, FXSection::kFXDelay));
}

TEST(AppEngineDeckEffects, TheFilterTypeIsSentOnlyWhenItChanges) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    auto& filter = filterOf(*deck.deckFxSection());
    // -1 means that no type has been sent yet. It differs from the types 0 to 2, so the first
    // enabling is sure to send one.
    EXPECT_EQ(deck.filterCurrentType(), -1);
    deck.setEffectEnabled(true);
    EXPECT_EQ(deck.filterCurrentType(), 0);

    deck.setEffectSelected(1);
    EXPECT_EQ(deck.filterCurrentType(), 1);
    EXPECT_EQ(filter.mType, Zenta::Filter::Module::kBandPass);
    // Anything sent again would overwrite this.
    filter.mType = Zenta::Filter::Module::kHighPass;
    // Neither call changes type 1, which the deck remembers as sent, so the value planted in the
    // engine must survive both.
    deck.setEffectSelected(1);
    deck.setEffectParameterXAndY(0.2f, 0.2f);
    EXPECT_EQ(filter.mType, Zenta::Filter::Module::kHighPass);

    // The chained filter sets its own types through the same memory.
    deck.setEffectSelected(3);
    deck.setEffectFilterOn(true);
    // Y is still 0.2 from before, in the low-pass half. The remembered type goes from 1 to 0, so
    // it is sent and replaces the planted value.
    EXPECT_EQ(deck.filterCurrentType(), 0);
    EXPECT_EQ(filter.mType, Zenta::Filter::Module::kLowPass);
    deck.setEffectParameterXAndY(0.2f, 0.9f);
    EXPECT_EQ(deck.filterCurrentType(), 2);
    EXPECT_EQ(filter.mType, Zenta::Filter::Module::kHighPass);
}

TEST(AppEngineDeckEffects, StoredValuesWaitForThePad) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    deck.setEffectSelected(8);
    auto& fuzz = effect<Zenta::Fuzz::Stereo>(*deck.deckFxSection(), FXSection::kFXFuzz);
    // Remembered from before the two stores, since the engine has to stay at this value until the
    // pad is applied.
    const float cutoff = fuzz.mLeft.mCutoff;
    deck.setEffectParameterX(0.1f);
    deck.setEffectParameterY(0.9f);
    deck.setEffectLatchOn(true);
    EXPECT_TRUE(deck.effectLatchOn());
    EXPECT_EQ(deck.effectParameterY(), 0.9f);
    EXPECT_EQ(fuzz.mLeft.mCutoff, cutoff);
    // The chained filter's switch applies the pad again.
    deck.setEffectFilterOn(false);
    EXPECT_FLOAT_EQ(fuzz.mLeft.mCutoff, 0.9f);
    // This call sets the switch without applying the pad. A chained fuzz does not take its cutoff
    // from Y, as its row above shows, so an unchanged 0.9 means nothing was sent again.
    deck.deckFxChainedFilterOn(1);
    EXPECT_TRUE(deck.effectFilterOn());
    EXPECT_FLOAT_EQ(fuzz.mLeft.mCutoff, 0.9f);
}
