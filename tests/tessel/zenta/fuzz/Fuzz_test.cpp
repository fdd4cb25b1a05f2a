/*
 * Checks a stereo fuzz with constant inputs and small sines, then bit for bit against a plain
 * per-channel version. The signal passes a low-pass tone filter with gain and then a lopsided
 * curve, so levels are picked to isolate one of the two: settled constants for the curve, a quiet
 * sine for the filter. The effect is prepared first and given its drive, cutoff and boost after
 * that.
 */
#include "tessel/zenta/fuzz/Fuzz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tessel/tk/Utils.h"
#include "tessel/zenta/StereoRig.h"

using Orbel::Tessel::FX::Zenta::Engine::FXSection;
using Orbel::Tessel::FX::Zenta::Fuzz::Stereo;

namespace {

constexpr float kLevel = 0.35481339f;  // -9 dB

struct Fuzz {
    Stereo fx;
    Fuzz(float drive, float cutoff, bool boost) {
        orbel::test::Prepare(fx);
        fx.Drive(drive);
        fx.Cutoff(cutoff);
        fx.Boost(boost);
    }
    std::vector<float> Run(std::vector<float> in) { return orbel::test::RunBoth(fx, std::move(in)); }
    // Gain of the tone filter, from a small sine that stays on the linear part of the curve.
    float SineGainDb(float hz) {
        fx.Reset();
        int const n = 8192;
        float const amp = 0.01f;
        std::vector<float> in(n);
        for (int i = 0; i < n; ++i)
            in[i] = amp * static_cast<float>(std::sin(2.0 * M_PI * hz * i / 44100.0));
        std::vector<float> out = Run(in);
        // Only positive samples count, with no absolute value: below zero the curve is a sine with
        // a slope near pi/2 around 0, which would add almost 4 dB to the reading. The first 4096
        // samples are skipped as settling time.
        float peak = 0.0f;
        for (int i = n / 2; i < n; ++i)
            peak = std::max(peak, out[i]);
        // Dividing by kLevel takes the fixed output level out again, so a filter gain of 2 reads
        // as 6 dB.
        return Orbel::Tessel::TK::Linear2dB(peak / (amp * kLevel));
    }
};

}  // namespace

TEST(Fuzz, ClipsPositivePeaksAtSixTenthsOfTheNegativeOnes) {
    float const inf = std::numeric_limits<float>::infinity();
    struct Case {
        char const* name;
        float in;
        float expect;
    } const cases[] = {
        {"large positive", 10.0f, 0.6f * kLevel},
        {"large negative", -10.0f, -kLevel},
        {"silence", 0.0f, 0.0f},
        {"positive infinity", inf, 0.6f * kLevel},
        {"negative infinity", -inf, -kLevel},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Fuzz f(0.0f, 0.0f, false);
        std::vector<float> const out = f.Run(std::vector<float>(2048, c.in));
        EXPECT_NEAR(out.back(), c.expect, 1e-5f);
    }
}

TEST(Fuzz, CurveIsASineBelowZeroAndLinearAbove) {
    Fuzz f(0.0f, 0.0f, false);
    // A steady input of v/2 leaves the 6 dB tone filter at v.
    struct Point {
        // A v of -0.5 gives sin(-0.5 x pi/2) = -0.7071 before the output level. Above zero v
        // passes unchanged up to 0.6, so 0.55 stays and 0.8 is cut to 0.6.
        float v, expect;
    } const points[] = {{-1.0f, -kLevel},      {-0.5f, -kLevel * 0.70710678f}, {-0.05f, -kLevel * 0.0784591f},
                        {0.3f, 0.3f * kLevel}, {0.55f, 0.55f * kLevel},        {0.8f, 0.6f * kLevel}};
    for (Point const& p : points) {
        SCOPED_TRACE(p.v);
        f.fx.Reset();
        std::vector<float> const out = f.Run(std::vector<float>(4096, p.v * 0.5f));
        EXPECT_NEAR(out.back(), p.expect, 2e-3f);
    }
}

TEST(Fuzz, DriveBoostAndCutoffShapeTheToneFilter) {
    // The corner lies 3 dB under the passband, hence 6 - 3 = 3 dB at 800 Hz with cutoff 0.
    struct Case {
        char const* name;
        float drive, cutoff;
        bool boost;
        float hz, expectDb;
    } const cases[] = {
        {"drive 0 is 6 dB", 0.0f, 0.0f, false, 50, 6.0f},
        {"drive 1 is 15 dB", 1.0f, 0.0f, false, 50, 15.0f},
        {"boost adds 6 dB", 0.0f, 0.0f, true, 50, 12.0f},
        {"cutoff 0: corner at 800 Hz", 0.0f, 0.0f, false, 800, 3.0f},
        {"cutoff 1: corner at 12 kHz", 0.0f, 1.0f, false, 800, 6.0f},
        {"drive above 1 is held at 1", 3.0f, 0.0f, false, 50, 15.0f},
        {"cutoff below 0 is held at 0", 0.0f, -2.0f, false, 800, 3.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Fuzz f(c.drive, c.cutoff, c.boost);
        EXPECT_NEAR(f.SineGainDb(c.hz), c.expectDb, 0.25f);
    }
}

TEST(Fuzz, ProcessesInItsSlot) {
    orbel::test::ExpectSlotMatchesStandalone<Stereo>(FXSection::kFXFuzz, [](Stereo& fx) {
        fx.Drive(0.7f);
        fx.Cutoff(0.4f);
        fx.Boost(true);
    });
}

// The plain form: each channel's tone filter over the block, then the curve
// sample by sample. Drive, boost and cutoff change between blocks, now and
// then on the left channel alone; the noise reaches past +-1 once driven.
TEST(Fuzz, PairedToneFiltersMatchThePlainFormBitForBit) {
    using Orbel::Tessel::FX::Zenta::Fuzz::Module;
    auto reference = [](Stereo& fx, float** io, int n) {
        for (int c = 0; c < 2; ++c) {
            Module& m = c == 0 ? fx.mLeft : fx.mRight;
            m.mToneFilter.Process(io[c], io[c], n);
            for (int i = 0; i < n; ++i) {
                float const v = io[c][i];
                // NaN fails both comparisons with -1 and ends as 0, while 1.7 becomes 1 and minus
                // infinity becomes -1.
                io[c][i] = m.mClipper.Evaluate(v >= -1.0f ? (v <= 1.0f ? v : 1.0f) : (v < -1.0f ? -1.0f : 0.0f));
            }
        }
    };
    orbel::test::ExpectMatchesReference<Stereo>(reference, [](Stereo& fx, int block) {
        if (block % 3 == 0)
            fx.Drive(0.2f * static_cast<float>(block % 6));
        if (block % 4 == 0)
            fx.Boost(block % 8 == 0);
        if (block % 5 == 0)
            fx.Cutoff(0.25f * static_cast<float>(block % 5));
        // This has to follow the shared Drive call: on block 21 both run, and the left channel
        // must end at 1.0 while the right has 0.6.
        if (block % 7 == 0)
            fx.mLeft.Drive(1.0f);
    });
}
