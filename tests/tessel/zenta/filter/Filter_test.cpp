/*
 * Checks the stereo filter by measured gain, by comparison with biquads built in the test and by a
 * plain stage-by-stage reference. The Filter helper prepares a Stereo, sets its four parameters,
 * and feeds both channels the same signal in place, so each run also checks that left and right
 * agree. Gain is read from the settled half of a sine, while the other tests compare samples
 * directly or bound their size. Setting type or slope clears the stages' memory and setting
 * frequency or resonance keeps it, which matters whenever parameters change between blocks.
 */
#include "tessel/zenta/filter/Filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Utils.h"
#include "tessel/zenta/StereoRig.h"

using Orbel::Tessel::FX::Zenta::Engine::FXSection;
using Orbel::Tessel::FX::Zenta::Filter::Module;
using Orbel::Tessel::FX::Zenta::Filter::Stereo;
namespace TKF = Orbel::Tessel::TK::Filter;

namespace {

constexpr float kRate = orbel::test::kRigRate;

std::vector<float> Sine(float hz, int n) {
    std::vector<float> v(n);
    // The phase is computed afresh from i in double, so no error builds up over long signals.
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<float>(std::sin(2.0 * M_PI * hz * i / kRate));
    return v;
}

struct Filter {
    Stereo fx;
    Filter(Module::FilterType type, Module::FilterSlope slope, float hz, float q) {
        orbel::test::Prepare(fx);
        fx.Type(type);
        fx.Slope(slope);
        fx.Reso(q);
        fx.Freq(hz);
    }
    // The right channel is a copy taken before filtering, so any difference afterwards comes from
    // the filter.
    void Run(std::vector<float>& l) {
        std::vector<float> r = l;
        orbel::test::RunInPlace(fx, l, r);
        EXPECT_EQ(l, r);
    }
    // Steady gain of a unit sine, in dB, from the peak of the second half.
    float GainDb(float hz) {
        // Clears what an earlier run left in the stages, so that it cannot add to this
        // measurement.
        fx.Reset();
        int const n = 16384;
        std::vector<float> l = Sine(hz, n);
        Run(l);
        float peak = 0.0f;
        // The first 8192 samples are skipped because the filter's onset there could exceed the
        // steady level.
        for (int i = n / 2; i < n; ++i)
            peak = std::max(peak, std::fabs(l[i]));
        return Orbel::Tessel::TK::Linear2dB(peak);
    }
};

}  // namespace

TEST(Filter, GainAtCornerAndRollOffPerSlope) {
    struct Case {
        char const* name;
        Module::FilterType type;
        Module::FilterSlope slope;
        float hz;
        float probeHz;
        float expectDb;
    } const cases[] = {
        {"low-pass passes below", Module::kLowPass, Module::kSlope12, 1000, 100, 0.0f},
        {"low-pass corner, Q 0.7071", Module::kLowPass, Module::kSlope12, 1000, 1000, -3.0f},
        {"high-pass passes above", Module::kHighPass, Module::kSlope12, 1000, 10000, 0.0f},
        {"high-pass corner", Module::kHighPass, Module::kSlope12, 1000, 1000, -3.0f},
        {"wide-open low-pass is transparent", Module::kLowPass, Module::kSlope48, 13000, 440, 0.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A Q of 0.7071 is 1 / sqrt(2), the value at which a second-order section is 3 dB down at
        // its corner.
        Filter f(c.type, c.slope, c.hz, 0.70710678f);
        EXPECT_NEAR(f.GainDb(c.probeHz), c.expectDb, 0.3f);
    }

    // Two octaves into the stop band, at the resonance the chained filter uses:
    // about 24, 48 or 96 dB down for the 12, 24 and 48 dB per octave slopes.
    struct Slope {
        Module::FilterSlope slope;
        float dBPerOctave;
    } const slopes[] = {{Module::kSlope12, 12}, {Module::kSlope24, 24}, {Module::kSlope48, 48}};
    for (Slope const& s : slopes) {
        SCOPED_TRACE(s.dBPerOctave);
        Filter lp(Module::kLowPass, s.slope, 500, 2.5f);
        // From 500 to 2000 Hz is two octaves, so the 24 dB slope is expected at -48 dB. The
        // high-pass below mirrors this from 2000 down to 500 Hz.
        EXPECT_NEAR(lp.GainDb(2000), -2.0f * s.dBPerOctave, 2.0f);
        Filter hp(Module::kHighPass, s.slope, 2000, 2.5f);
        EXPECT_NEAR(hp.GainDb(500), -2.0f * s.dBPerOctave, 2.0f);
    }
}

// The band-pass is a high-pass at 0.7 f then a low-pass at 1.3 f, each held in 20..20000 Hz.
TEST(Filter, BandPassLimitsItsTwoCorners) {
    // At 10 Hz the products 7 and 13 are both raised to 20. At 18000 Hz they are 12600 and 23400,
    // and only the second is cut, to 20000.
    struct Case {
        float hz, highPassHz, lowPassHz;
    } const cases[] = {{10, 20, 20}, {1000, 700, 1300}, {18000, 12600, 20000}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.hz);
        float const reso = 1.2f;
        Filter f(Module::kBandPass, Module::kSlope24, c.hz, reso);
        TKF::FilterOrder2 hp, lp;
        float b[3], a[2];
        // Each section gets half the resonance, 0.6 for 1.2. The comparison below is exact, so
        // this must match how the filter sets up its own stages.
        TKF::MakeRBJHighPass(b, a, 1, c.highPassHz, reso * 0.5f, kRate);
        hp.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
        TKF::MakeRBJLowPass(b, a, 1, c.lowPassHz, reso * 0.5f, kRate);
        lp.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);

        std::vector<float> l = orbel::test::Noise(1024, 3), expect = l;
        f.Run(l);
        // The high-pass has to run first: the reverse order gives the same response but rounds
        // differently.
        hp.Process(expect.data(), expect.data(), 1024);
        lp.Process(expect.data(), expect.data(), 1024);
        EXPECT_EQ(l, expect);
    }
}

TEST(Filter, TypeAndSlopeResetTheStagesFreqDoesNot) {
    auto const noise = orbel::test::Noise(512, 5);
    // Fills the stages with noise, applies one change, then feeds silence and returns the first
    // output, which is nonzero only if the memory survived. The changes set values already in
    // force, so type and slope must reset even when nothing differs.
    auto tail = [&](void (*change)(Stereo&)) {
        Filter f(Module::kLowPass, Module::kSlope24, 800, 1.0f);
        std::vector<float> l(noise.begin(), noise.begin() + 256);
        f.Run(l);
        change(f.fx);
        l.assign(256, 0.0f);  // silence: only the stages' memory speaks
        f.Run(l);
        return l[0];
    };
    EXPECT_NE(tail([](Stereo& fx) { fx.Freq(800); }), 0.0f);
    EXPECT_NE(tail([](Stereo& fx) { fx.Reso(1.0f); }), 0.0f);
    EXPECT_EQ(tail([](Stereo& fx) { fx.Type(Module::kLowPass); }), 0.0f);
    EXPECT_EQ(tail([](Stereo& fx) { fx.Slope(Module::kSlope24); }), 0.0f);
}

TEST(Filter, ParametersOutsideTheirRangeStayStable) {
    struct Case {
        char const* name;
        int type, slope;
        float hz, q;
    } const cases[] = {
        {"type and slope above the table", 9, 7, 1000, 0.7f},
        {"type and slope below the table", -1, -4, 1000, 0.7f},
        {"low-pass above half the rate", 0, 2, 30000, 2.5f},
        {"high-pass at a negative frequency", 2, 0, -50, 0.7f},
        {"band-pass with Q 0", 1, 1, 1000, 0.0f},
        {"NaN frequency", 0, 0, NAN, 0.7f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Filter f(static_cast<Module::FilterType>(c.type), static_cast<Module::FilterSlope>(c.slope), c.hz, c.q);
        // Out-of-range enum values must be brought into 0..2, since the type and slope select how
        // the stages are set up and how many run.
        EXPECT_GE(f.fx.mLeft.mType, 0);
        EXPECT_LE(f.fx.mLeft.mType, 2);
        EXPECT_GE(f.fx.mLeft.mSlope, 0);
        EXPECT_LE(f.fx.mLeft.mSlope, 2);
        std::vector<float> l = orbel::test::Noise(44100, 9);
        f.Run(l);
        // NaN fails this too, as it compares false with everything. A full 44100 samples give slow
        // growth time to show.
        for (int i = 0; i < 44100; ++i)
            ASSERT_LT(std::fabs(l[i]), 100.0f) << i;
    }
}

TEST(Filter, ProcessesInItsSlot) {
    orbel::test::ExpectSlotMatchesStandalone<Stereo>(FXSection::kFXFilter, [](Stereo& fx) {
        fx.Type(Module::kHighPass);
        fx.Slope(Module::kSlope48);
        fx.Reso(2.0f);
        fx.Freq(3000);
    });
}

// The plain form: each stage over the whole block, one channel after the other.
TEST(Filter, BothChannelsSideBySideMatchTheStageByStageFormBitForBit) {
    auto reference = [](Stereo& fx, float** io, int n) {
        for (int c = 0; c < 2; ++c) {
            Module& m = c == 0 ? fx.mLeft : fx.mRight;
            // The 12, 24 and 48 dB slopes use one, two and four second-order stages, each adding
            // 12 dB per octave.
            int const stages = m.mSlope == Module::kSlope12 ? 1 : (m.mSlope == Module::kSlope24 ? 2 : 4);
            for (int s = 0; s < stages; ++s)
                m.mStages[s].Process(io[c], io[c], n);
        }
    };
    // Every type and slope in turn, the corner and Q moving between blocks,
    // now and then the left channel's corner alone.
    orbel::test::ExpectMatchesReference<Stereo>(
        reference,
        [](Stereo& fx, int block) {
            // Type changes every six blocks and slope every two, so 18 blocks pass through all
            // nine pairs. Block 8, for example, has type 1 and slope 1.
            if (block % 6 == 0)
                fx.Type(static_cast<Module::FilterType>(block / 6 % 3));
            if (block % 2 == 0)
                fx.Slope(static_cast<Module::FilterSlope>(block / 2 % 3));
            fx.Freq(200.0f + 150.0f * static_cast<float>(block % 40));
            // Only multiples of four get here, so block % 8 is 0 or 4 and Q alternates between 0.5
            // and 1.5.
            if (block % 4 == 0)
                fx.Reso(0.5f + 0.25f * static_cast<float>(block % 8));
            // Comes after the shared Freq call, which would overwrite it. Different corners left
            // and right expose any mixing of the two channels' coefficients.
            if (block % 5 == 0)
                fx.mLeft.Freq(5000.0f);
        },
        8192);
}
