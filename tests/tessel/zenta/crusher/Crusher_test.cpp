/*
 * Tests a bit crusher that applies gain, clips to -1..1, keeps the top bits of a 16-bit code and
 * holds each result for a number of samples. Fixed cases check the quantised levels and the hold
 * pattern, and a per-sample reference run on the module's own gain, counter, mask and held value
 * must agree bit for bit while the settings change between blocks.
 */
#include "tessel/zenta/crusher/Crusher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tessel/zenta/StereoRig.h"

using Orbel::Tessel::FX::Zenta::Crusher::Stereo;
using Orbel::Tessel::FX::Zenta::Engine::FXSection;

namespace {

struct Crusher {
    Stereo fx;
    Crusher(float gainDb, int decimation, int bits) {
        orbel::test::Prepare(fx);
        fx.Gain(gainDb);
        fx.Decimation(decimation);
        fx.Resolution(bits);
    }
    std::vector<float> Run(std::vector<float> l) {
        std::vector<float> r = l;
        orbel::test::RunInPlace(fx, l, r);
        // Vector equality would fail on NaN, so this also shows that a NaN input does not reach
        // the output.
        EXPECT_EQ(l, r);
        return l;
    }
};

}  // namespace

TEST(Crusher, QuantisesToTheKeptBits) {
    // For 12 bits, silence maps to code 32767, the mask drops the low four bits to leave 32752,
    // and (32752 - 32767) * 3.0518509e-5 is about -0.00046. Full positive at 16 bits gives 32768
    // steps, just above 1.
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        char const* name;
        float gainDb;
        int bits;
        float in;
        float expect;
    } const cases[] = {
        {"16 bits, silence", 0, 16, 0.0f, 0.0f},
        {"16 bits, half scale", 0, 16, 0.5f, 0.50002f},
        {"16 bits, full positive", 0, 16, 1.0f, 1.0000305f},
        {"16 bits, full negative", 0, 16, -1.0f, -1.0f},
        {"12 bits, full positive", 0, 12, 1.0f, 0.99957f},
        {"12 bits, silence dips below zero", 0, 12, 0.0f, -0.00045778f},
        {"gain clips before the code", 20, 16, 0.2f, 1.0000305f},
        {"gain 20 dB on a small input", 20, 16, 0.05f, 0.50002f},
        {"resolution 0 is clamped to 1 bit", 0, 0, 0.0f, -1.0f},
        {"resolution 20 is clamped to 16 bits", 0, 20, 0.5f, 0.50002f},
        {"NaN input clips low", 0, 16, nan, -1.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Crusher crusher(c.gainDb, 1, c.bits);
        std::vector<float> const out = crusher.Run(std::vector<float>(8, c.in));
        for (float v : out)
            ASSERT_NEAR(v, c.expect, 1e-5f);
    }
}

TEST(Crusher, HoldsEveryDecimationThValueFromReset) {
    Crusher crusher(0, 4, 16);
    std::vector<float> in(12);
    for (int i = 0; i < 12; ++i)
        in[i] = 0.05f * static_cast<float>(i + 1);
    crusher.fx.Reset();
    std::vector<float> const out = crusher.Run(in);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    // The hold changes at every fourth sample: outputs 3 to 6 repeat in[3], 7 to 10 repeat in[7],
    // and 11 takes in[11]. For i = 5 the index is 6 / 4 * 4 - 1 = 3.
    for (int i = 3; i < 12; ++i)
        EXPECT_NEAR(out[i], in[(i + 1) / 4 * 4 - 1], 1e-4f) << i;
    EXPECT_NE(out[3], out[7]);
}

TEST(Crusher, DecimationBelowOneUpdatesEverySample) {
    Crusher crusher(0, 0, 16);
    std::vector<float> const out = crusher.Run({0.25f, -0.25f, 0.5f, -0.5f});
    EXPECT_NEAR(out[0], 0.25f, 1e-4f);
    EXPECT_NEAR(out[3], -0.5f, 1e-4f);
}

TEST(Crusher, ProcessesInItsSlot) {
    orbel::test::ExpectSlotMatchesStandalone<Stereo>(FXSection::kFXCrusher, [](Stereo& fx) {
        fx.Gain(6.0f);
        fx.Decimation(3);
        fx.Resolution(5);
    });
}

// The plain form: the module's own fields stepped sample by sample. Gain
// (clipping included), decimation and resolution change between blocks.
TEST(Crusher, LocalStateMatchesThePlainFormBitForBit) {
    using Orbel::Tessel::FX::Zenta::Crusher::Module;
    auto reference = [](Stereo& fx, float** io, int n) {
        for (int c = 0; c < 2; ++c) {
            Module& m = c == 0 ? fx.mLeft : fx.mRight;
            for (int i = 0; i < n; ++i) {
                float a = m.mGain * io[c][i];
                // Written as a negated comparison so that NaN, for which every ordered comparison
                // is false, also lands on -1 before the conversion to int.
                if (!(a > -1.0f))
                    a = -1.0f;
                else if (a >= 1.0f)
                    a = 1.0f;
                // The counter carries over between blocks, so >= is needed: if it stands at 3 when
                // the decimation drops to 2, the next sample still updates.
                if (++m.mCounter >= m.mDecimation) {
                    m.mCounter = 0;
                    int const code = static_cast<int>((a * 0.5f + 0.5f) * 65535.0f) & m.mMask;
                    m.mHeld = static_cast<float>(code - 32767) * 3.0518509e-5f;
                }
                io[c][i] = m.mHeld;
            }
        }
    };
    // The gain runs from -6 to +12 dB. At the top, noise of 0.8 is scaled to about 3.2, so both
    // clip branches are taken.
    orbel::test::ExpectMatchesReference<Stereo>(reference, [](Stereo& fx, int block) {
        if (block % 3 == 0)
            fx.Gain(-6.0f + 3.0f * static_cast<float>(block % 7));
        if (block % 4 == 0)
            fx.Decimation(1 + block % 5);
        if (block % 5 == 0)
            fx.Resolution(2 + block % 15);
    });
}
