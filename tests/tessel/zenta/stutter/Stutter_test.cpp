/*
 * Feeds mostly constant ones through the stereo gate, so that each output sample reads directly as
 * the gain, and compares it with the expected shape of each curve. SetBPM places the phase from
 * the position in the bar, and processing then moves it on by one per sample, so a test sets the
 * position first and runs a block after it. Other tests read the period and phase of the channels
 * directly. The last test rebuilds the gate sample by sample from the same fields and requires
 * identical output.
 */
#include "tessel/zenta/stutter/Stutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tessel/fx/tempolock/TempoLock.h"
#include "tessel/zenta/StereoRig.h"

using Orbel::Tessel::FX::Zenta::Engine::FXSection;
using Orbel::Tessel::FX::Zenta::Stutter::Module;
using Orbel::Tessel::FX::Zenta::Stutter::Stereo;

namespace {

struct Stutter {
    Stereo fx;
    Stutter(Module::CurveType curve, float depth, int division = 3) {
        orbel::test::Prepare(fx);
        fx.Curve(curve);
        fx.Depth(depth);
        fx.Length(division);
    }
    // Gain of the first sample of a block whose gate stands at this position (120 BPM, division 3).
    float GainAt(float position) {
        // Division 3 runs one gate cycle per beat of the bar position, so a gate position is a
        // quarter of that in bars: 0.5 becomes 0.125, which puts the phase at 44100 of 88200. The
        // input is all ones, so the output is the gain itself.
        fx.SetBPM(120.0f, 0, position / 4.0f);
        return orbel::test::RunBoth(fx, std::vector<float>(4, 1.0f))[0];
    }
};

}  // namespace

TEST(Stutter, GateShapesAtFullDepth) {
    struct Case {
        char const* name;
        Module::CurveType curve;
        float position, gain;
    } const cases[] = {
        {"cosine open at the start", Module::kCurveCosine, 0.0f, 1.0f},
        {"cosine closed at mid-cycle", Module::kCurveCosine, 0.5f, 0.0f},
        // Points computed at k/64 stand at k/63: the shape is stretched by 64/63.
        {"cosine half open at a quarter", Module::kCurveCosine, 0.25f, 0.512f},
        {"triangle closed at point 32", Module::kCurveTriangle, 32.0f / 63.0f, 0.0f},
        {"ramp dips at the start", Module::kCurveRamp, 0.0f, 0.2f},
        {"ramp closes linearly", Module::kCurveRamp, 0.5f, 0.5f},
        {"rectangle fades in", Module::kCurveRectangle, 0.0f, 0.2f},
        {"rectangle open after the fade", Module::kCurveRectangle, 4.0f / 63.0f, 1.0f},
        {"rectangle open before the fade out", Module::kCurveRectangle, 27.0f / 63.0f, 1.0f},
        {"rectangle closed in the second half", Module::kCurveRectangle, 32.0f / 63.0f, 0.0f},
        {"rectangle closed to the end", Module::kCurveRectangle, 0.99f, 0.0f},
        {"random table closes at point 19", Module::kCurveRandom, 19.0f / 63.0f, 0.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Stutter s(c.curve, 1.0f);
        EXPECT_NEAR(s.GainAt(c.position), c.gain, 0.01f);
    }
}

TEST(Stutter, DepthScalesTheGateAndZeroPassesAudioUnchanged) {
    Stutter half(Module::kCurveCosine, 0.5f);
    // The gain is table value x depth + 1, with -1 in the table where the gate is closed and 0
    // where it is open. At mid-cycle, half depth therefore leaves 1 - 0.5 = 0.5.
    EXPECT_NEAR(half.GainAt(0.5f), 0.5f, 0.01f);

    Stutter off(Module::kCurveRectangle, 0.0f);
    auto const noise = orbel::test::Noise(4096, 7);
    // At depth 0 the factor is exactly 1 wherever the gate stands, so the noise must come back
    // equal without a tolerance while the callback keeps moving the position.
    EXPECT_EQ(orbel::test::RunBoth(off.fx, noise, orbel::test::kRigBlock,
                                   [&](std::size_t s) { off.fx.SetBPM(120.0f, 0, 0.001f * s); }),
              noise);
}

TEST(Stutter, TempoLockSetsThePhaseEveryBlock) {
    Stutter s(Module::kCurveCosine, 1.0f);
    s.fx.SetBPM(120.0f, 0, 0.125f);  // half a beat into the bar
    EXPECT_EQ(s.fx.mLeft.mPeriod, 88200);
    EXPECT_EQ(s.fx.mLeft.mPhase, 44100);
    orbel::test::RunBoth(s.fx, std::vector<float>(256, 1.0f));
    EXPECT_EQ(s.fx.mLeft.mPhase, 44356);
    EXPECT_EQ(s.fx.mRight.mPhase, 44356);
    s.fx.SetBPM(120.0f, 0, 0.5f);  // start of the third beat
    EXPECT_EQ(s.fx.mLeft.mPhase, 0);
    // Each step down in division halves the period, so three steps from 88200 give 11025.
    s.fx.Length(0);
    EXPECT_EQ(s.fx.mLeft.mPeriod, 11025);
}

// Driven as a deck drives it, the gate opens on every beat and closes mid-beat,
// at whatever tempo SetBPM gives.
TEST(Stutter, GateFollowsTheBeatsOfTheTempo) {
    // Both lengths are multiples of 1024, so the quarter, half and whole beats checked below fall
    // on the first sample of a 256-frame block, just after the callback has set the phase.
    int const beatFrames[] = {25600, 51200};  // 103.359375 and 51.6796875 BPM
    for (int beat : beatFrames) {
        SCOPED_TRACE(beat);
        float const bpm = 60.0f * 44100.0f / static_cast<float>(beat);
        Stutter s(Module::kCurveCosine, 1.0f);
        std::vector<float> out =
            orbel::test::RunBoth(s.fx, std::vector<float>(4 * beat, 1.0f), 256, [&](std::size_t f) {
                float const bar = static_cast<float>(f % (4 * beat)) / static_cast<float>(4 * beat);
                s.fx.SetBPM(bpm, static_cast<int>(f), bar);
            });
        for (int b = 0; b < 4; ++b) {
            EXPECT_NEAR(out[b * beat], 1.0f, 1e-3f) << "beat " << b;
            // Mid-beat is 0.5 x 63 = 31.5, between two table points, while the fully closed point
            // is 32. The gain is therefore slightly above 0 here and needs the wider tolerance.
            EXPECT_NEAR(out[b * beat + beat / 2], 0.0f, 2e-3f) << "beat " << b;
            EXPECT_NEAR(out[b * beat + beat / 4], 0.512f, 0.01f) << "beat " << b;
        }
    }
}

TEST(Stutter, LengthAndRateChangesRescaleThePhase) {
    Stutter s(Module::kCurveCosine, 1.0f);
    s.fx.SetBPM(120.0f, 0, 0.125f);
    // The phase is scaled by the ratio of the new period to the old, each shifted right by 3
    // first. 44100 >> 3 drops a half and gives 5512, hence 22048 and not 22050.
    s.fx.Length(2);
    EXPECT_EQ(s.fx.mLeft.mPeriod, 44100);
    EXPECT_EQ(s.fx.mLeft.mPhase, 22048);  // 44100 x 5512 / 11025
    s.fx.SetSampleRate(88200.0f);
    EXPECT_EQ(s.fx.mLeft.mPeriod, 88200);
    EXPECT_EQ(s.fx.mLeft.mPhase, 44100);  // 22048 x 11025 / 5512

    // A stopped platter: one BPM, then a length move.
    Stutter stopped(Module::kCurveCosine, 1.0f, 5);
    stopped.fx.SetBPM(1.0f, 0, 0.9f);
    // These are 64-bit because the rescaling multiplies before it divides: with a factor of
    // 21168000 >> 3 = 2646000, a phase above 811 already overflows 32 bits.
    std::int64_t const phase = stopped.fx.mLeft.mPhase, period = stopped.fx.mLeft.mPeriod;
    ASSERT_EQ(period, 42336000);
    stopped.fx.Length(4);
    EXPECT_EQ(stopped.fx.mLeft.mPeriod, 21168000);
    EXPECT_EQ(stopped.fx.mLeft.mPhase, phase * (21168000 >> 3) / (period >> 3) % 21168000);
}

TEST(Stutter, WithoutATempoTheGateStandsAtItsStart) {
    Stutter s(Module::kCurveRectangle, 1.0f);
    // A length alone gives no period. With a period of 0 the position stays 0 for every sample, so
    // the rectangle holds the 0.2 of its first point.
    s.fx.Length(1);
    EXPECT_EQ(s.fx.mLeft.mPeriod, 0);
    EXPECT_EQ(s.fx.mLeft.mPhase, 0);
    for (float v : orbel::test::RunBoth(s.fx, std::vector<float>(512, 1.0f)))
        ASSERT_FLOAT_EQ(v, 0.2f);
}

TEST(Stutter, ParametersAreClampedToTheirTables) {
    Stutter s(static_cast<Module::CurveType>(9), 3.0f, 12);
    EXPECT_EQ(s.fx.mLeft.mCurve, Module::kCurveRandom);
    EXPECT_EQ(s.fx.mLeft.mDepth, 1.0f);
    EXPECT_EQ(s.fx.mLeft.mLength, 5);
    s.fx.Curve(static_cast<Module::CurveType>(-1));
    // NaN fails every ordered comparison, so it needs to end at 0 explicitly; kept as a depth, it
    // would turn each output sample into NaN.
    s.fx.Depth(NAN);
    s.fx.Length(-3);
    EXPECT_EQ(s.fx.mLeft.mCurve, Module::kCurveCosine);
    EXPECT_EQ(s.fx.mLeft.mDepth, 0.0f);
    EXPECT_EQ(s.fx.mLeft.mLength, 0);
}

TEST(Stutter, ProcessesInItsSlot) {
    orbel::test::ExpectSlotMatchesStandalone<Stereo>(FXSection::kFXStutter, [](Stereo& fx) {
        fx.Curve(Module::kCurveTriangle);
        fx.Depth(0.8f);
        fx.Length(0);
    });
}

// The plain form: each channel's gate evaluated on its own. Tempo, position,
// curve, depth and length change between blocks; now and then the right
// channel is set apart in phase or depth.
TEST(Stutter, SharedGateMatchesThePlainFormBitForBit) {
    auto reference = [](Stereo& fx, float** io, int n) {
        for (int c = 0; c < 2; ++c) {
            Module& m = c == 0 ? fx.mLeft : fx.mRight;
            // The reciprocal and the order of the operations below are part of the comparison:
            // dividing by the period instead could round differently and break the equality of
            // bits.
            float const r = m.mPeriod > 0 ? 1.0f / static_cast<float>(m.mPeriod) : 0.0f;
            for (int i = 0; i < n; ++i) {
                float const position = static_cast<float>(m.mPhase) * r;
                if (++m.mPhase >= m.mPeriod)
                    m.mPhase = 0;
                io[c][i] = (m.mCurves[m.mCurve].Evaluate(position) * m.mDepth + 1.0f) * io[c][i];
            }
        }
    };
    orbel::test::ExpectMatchesReference<Stereo>(reference, [](Stereo& fx, int block) {
        // The changes recur at different intervals, so they meet in shifting combinations. Curve
        // steps through all five shapes in 15 blocks, and Length takes 0, 5, 4, 3, 2, 1 at blocks
        // 0, 5, 10, 15, 20, 25.
        if (block % 3 == 0)
            fx.Curve(static_cast<Module::CurveType>(block / 3 % 5));
        if (block % 4 == 0)
            fx.Depth(0.25f * static_cast<float>(block % 5));
        if (block % 5 == 0)
            fx.Length(block % 6);
        fx.SetBPM(block % 11 < 6 ? 128.0f : 97.0f, 0, static_cast<float>(block % 13) / 13.0f);
        // The offset has to follow SetBPM, which sets the phase anew and would wipe it out.
        if (block % 7 == 0)
            fx.mRight.mPhase += 5;
        if (block % 9 == 0)
            fx.mRight.Depth(0.1f);
    });
}
