/*
 * Feeds the compressor steady levels and compares the output with gains worked out by hand, then
 * checks its attack and release times, its run inside an effect slot and its match with a scalar
 * version of the same arithmetic. The Compressor helper prepares the effect, applies the settings
 * and keeps the latest output. The envelope lives on in the effect from one run to the next, which
 * the release check depends on.
 */
#include "tessel/fx/compressornimbo/CompressorNimbo.h"

#include <gtest/gtest.h>

#include <vector>

#include "tessel/zenta/StereoRig.h"

using Orbel::Tessel::FX::CompressorNimbo::Stereo;
using Orbel::Tessel::FX::Zenta::Engine::FXSection;

namespace {

struct Compressor {
    Stereo fx;
    std::vector<float> l, r;
    Compressor(float thresholdDb, float compression, float makeUpDb = 0.0f) {
        orbel::test::Prepare(fx);
        fx.Threshold(thresholdDb);
        fx.Compression(compression);
        fx.MakeUpGain(makeUpDb);
    }
    // Runs a steady pair for the given frames; l and r keep the output.
    void Run(float left, float right, int frames) {
        l.assign(frames, left);
        r.assign(frames, right);
        orbel::test::RunInPlace(fx, l, r);
    }
};

}  // namespace

TEST(CompressorNimbo, SteadyGainFromTheMonoLevel) {
    struct Case {
        char const* name;
        float thresholdDb, compression, makeUpDb;
        float left, right;
        float expectLeft, expectRight;
    } const cases[] = {
        {"full compression holds the level at the threshold", -20, 1.0f, 0, 0.5f, 0.5f, 0.1f, 0.1f},
        {"half compression mixes the gains", -20, 0.5f, 0, 0.5f, 0.5f, 0.3f, 0.3f},
        {"no compression", -20, 0.0f, 0, 0.5f, 0.5f, 0.5f, 0.5f},
        {"below the threshold", -20, 1.0f, 0, 0.05f, 0.05f, 0.05f, 0.05f},
        {"one gain for both channels", -20, 1.0f, 0, 1.0f, 0.0f, 0.2f, 0.0f},
        {"opposite channels cancel in the detector", -20, 1.0f, 0, 0.5f, -0.5f, 0.5f, -0.5f},
        {"make-up gain after the compression", -20, 1.0f, 6.0206f, 0.5f, 0.5f, 0.2f, 0.2f},
        {"compression above 1 is held at 1", -20, 4.0f, 0, 0.5f, 0.5f, 0.1f, 0.1f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Compressor comp(c.thresholdDb, c.compression, c.makeUpDb);
        // About 186 ms, many times the 1 ms attack, so the last sample shows the settled gain.
        comp.Run(c.left, c.right, 8192);
        EXPECT_NEAR(comp.l.back(), c.expectLeft, 1e-4f);
        EXPECT_NEAR(comp.r.back(), c.expectRight, 1e-4f);
    }
}

// With a linear threshold of 0 and full compression the gain is 1 - 1 + 0 / level, exactly 0 at
// any positive level, hence the exact comparison.
TEST(CompressorNimbo, DefaultThresholdSilencesAnySignal) {
    Stereo fx;
    orbel::test::Prepare(fx);
    std::vector<float> l(512, 0.3f), r(512, -0.01f);
    orbel::test::RunInPlace(fx, l, r);
    EXPECT_EQ(l.back(), 0.0f);
    EXPECT_EQ(r.back(), 0.0f);
}

// The gap between envelope and level shrinks by 20 dB in the attack time
// (1 ms) when rising and in the release time when falling.
TEST(CompressorNimbo, AttackAndReleaseTakeTheirNamedTimes) {
    for (float releaseMs : {250.0f, 50.0f}) {
        SCOPED_TRACE(releaseMs);
        Compressor comp(-20, 1.0f);
        comp.fx.Release(releaseMs);
        comp.Run(0.5f, 0.5f, 2048);
        // One attack step lifts the envelope from 0 to only about 0.025, still under the threshold
        // of 0.1.
        EXPECT_GT(comp.l[0], 0.45f) << "attack is not instant";
        // After 1 ms (44.1 frames) the envelope is 0.45: gain 0.1 / 0.45.
        EXPECT_NEAR(comp.l[43] / 0.5f, 0.1f / 0.45f, 0.01f);

        comp.fx.Reset();  // keeps the envelope: no jump back to full gain
        int const frames = static_cast<int>(releaseMs * 44.1f);
        comp.Run(0.2f, 0.2f, frames);
        // The envelope still stands at 0.5, so the gain starts at 0.1 / 0.5. A cleared envelope
        // would start at 1.
        EXPECT_NEAR(comp.l[0] / 0.2f, 0.2f, 1e-3f);
        // A tenth of the way the envelope is about 0.44 and the gain about 0.23; an instant
        // release would already give 0.5.
        EXPECT_LT(comp.l[frames / 10] / 0.2f, 0.3f) << "release is not instant";
        // After the release time the envelope is 0.2 + 0.3 / 10.
        EXPECT_NEAR(comp.l.back() / 0.2f, 0.1f / 0.23f, 0.01f);
    }
}

TEST(CompressorNimbo, ProcessesInItsSlot) {
    orbel::test::ExpectSlotMatchesStandalone<Stereo>(FXSection::kFXCompressor, [](Stereo& fx) {
        fx.Threshold(-18.0f);
        fx.Compression(0.95f);
        fx.MakeUpGain(6.0f);
        fx.Release(100.0f);
    });
}

// The plain form: the detector called sample by sample. Threshold, amount,
// make-up and release change between blocks; the noise crosses the threshold.
TEST(CompressorNimbo, DetectorTakenInlineMatchesThePlainFormBitForBit) {
    auto reference = [](Stereo& c, float** io, int n) {
        // The gain is taken from the effect and stored back after the loop, so it carries over
        // between blocks as the detector's envelope does.
        float g = c.mCurrentGain;
        for (int i = 0; i < n; ++i) {
            float const l = io[0][i], r = io[1][i];
            float const x = (l + r) * 0.5f;
            float level;
            c.mDetector.Process(&x, &level, 1);
            // The comparison includes equality, so a level of 0 with a threshold of 0 takes gain 1
            // and never divides by zero.
            g = level <= c.mThreshold ? 1.0f : 1.0f - c.mCompression + (c.mThreshold / level) * c.mCompression;
            float const k = g * c.mMakeUpGain;
            io[0][i] = l * k;
            io[1][i] = r * k;
        }
        c.mCurrentGain = g;
    };
    // The different divisors make the settings change in varying combinations: threshold 0 to -27
    // dB, compression 0 to 1, make-up 0 to 6 dB.
    orbel::test::ExpectMatchesReference<Stereo>(reference, [](Stereo& c, int block) {
        if (block % 3 == 0)
            c.Threshold(-3.0f * static_cast<float>(block % 10));
        if (block % 4 == 0)
            c.Compression(0.25f * static_cast<float>(block % 5));
        if (block % 5 == 0)
            c.MakeUpGain(static_cast<float>(block % 7));
        if (block % 7 == 0)
            c.Release(block % 2 == 0 ? 20.0f : 300.0f);
    });
}
