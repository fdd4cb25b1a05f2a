#include "tessel/zenta/phaser/Phaser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tessel/tk/Utils.h"
#include "tessel/zenta/StereoRig.h"

using Orbel::Tessel::FX::Zenta::Engine::FXSection;
using Orbel::Tessel::FX::Zenta::Phaser::Module;
using Orbel::Tessel::FX::Zenta::Phaser::Stereo;

namespace {

constexpr float kOutputLevel = 0.63095737f;  // -4 dB

float PeakDb(std::vector<float> const& v) {
    float peak = 0.0f;
    for (std::size_t i = v.size() / 2; i < v.size(); ++i)
        peak = std::max(peak, std::fabs(v[i]));
    return Orbel::Tessel::TK::Linear2dB(peak);
}

std::vector<float> Sine(float hz, int n) {
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<float>(std::sin(2.0 * M_PI * hz * i / 44100.0));
    return v;
}

// The plain form: a stage setting looked up and the four stages run one by one, per sample.
void ReferenceProcess(Module& m, float* io, int n) {
    float const period = static_cast<float>(m.mPeriod);
    for (int i = 0; i < n; ++i) {
        float position = 0.0f;
        if (m.mPeriod > 0) {
            if (++m.mPhase >= m.mPeriod)
                m.mPhase = 0;
            position = static_cast<float>(m.mPhase) / period;
        }
        int set = static_cast<int>(m.mSweep.Evaluate(position) * 99.0f);
        set = std::clamp(set, 0, Module::kNumSets - 1);
        float const x = io[i];
        float v = m.mFeedback * m.mIntensity + x;
        for (int s = 0; s < Module::kNumStages; ++s) {
            Module::Coeffs const& c = m.mCoeffs[set][s];
            m.mStages[s].SetCoeffsZ(c.b0, c.b1, c.a1);
            m.mStages[s].Process(&v, &v, 1);
        }
        float const out = v + x;
        m.mFeedback = out;
        io[i] = out * Orbel::Tessel::TK::dB2Linear(-4.0f);
    }
}

// Intensity, speed, tempo, position and the right channel's inversion change between blocks.
void ChangeEveryFewBlocks(Stereo& fx, int block) {
    if (block % 3 == 0)
        fx.Int(0.25f * static_cast<float>(block % 5));
    if (block % 4 == 0)
        fx.Speed(block % 6);
    if (block % 7 == 0)
        fx.InvertPhase(block % 2 == 0);
    fx.SetBPM(block % 11 < 6 ? 128.0f : 97.0f, 0, static_cast<float>(block % 13) / 13.0f);
}

}  // namespace

// At DC every all-pass stage gives 1: the output is 2 x (-4 dB) without
// feedback and 2 / (1 - 0.767 x int) x (-4 dB) with it.
TEST(Phaser, DcGainWithAndWithoutFeedback) {
    struct Case {
        float intensity, gain;
    } const cases[] = {{0.0f, 2.0f * kOutputLevel},
                       {0.5f, 2.0f / (1.0f - 0.3835f) * kOutputLevel},
                       {1.0f, 2.0f / (1.0f - 0.767f) * kOutputLevel},
                       {4.0f, 2.0f / (1.0f - 0.767f) * kOutputLevel},
                       {-1.0f, 2.0f * kOutputLevel}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.intensity);
        Stereo fx;
        orbel::test::Prepare(fx);
        fx.Int(c.intensity);
        std::vector<float> const out = orbel::test::RunBoth(fx, std::vector<float>(88200, 0.1f));
        EXPECT_NEAR(out.back(), 0.1f * c.gain, 1e-3f * c.gain);
    }
}

// The notches of the all-pass sum: about 2 kHz at the start of the sweep,
// about 12.5 kHz at its middle.
TEST(Phaser, SweepMovesTheNotch) {
    struct Case {
        char const* name;
        float measurePos;  // at 1 BPM over a whole note: the sweep stands still
        float hz;
        bool notched;
    } const cases[] = {
        {"start, 2 kHz", 0.0f, 2027.0f, true},
        {"start, 12.5 kHz", 0.0f, 12470.0f, false},
        {"middle, 2 kHz", 0.5f, 2027.0f, false},
        {"middle, 12.5 kHz", 0.5f, 12470.0f, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Stereo fx;
        orbel::test::Prepare(fx);
        fx.Speed(5);
        fx.SetBPM(1.0f, 0, c.measurePos);
        float const db = PeakDb(orbel::test::RunBoth(fx, Sine(c.hz, 8192)));
        if (c.notched)
            EXPECT_LT(db, -30.0f);
        else
            EXPECT_GT(db, -3.0f);
    }
}

TEST(Phaser, TempoLockAndInvertedRightChannel) {
    for (bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        Stereo fx;
        orbel::test::Prepare(fx);
        fx.InvertPhase(invert);
        EXPECT_FALSE(fx.mLeft.mInvertPhase);
        fx.SetBPM(120.0f, 0, 0.125f);
        EXPECT_EQ(fx.mLeft.mPeriod, 88200);
        EXPECT_EQ(fx.mLeft.mPhase, 44100);
        EXPECT_EQ(fx.mRight.mPhase, invert ? 0 : 44100);
        std::vector<float> l = orbel::test::Noise(256, 1), r = l;
        orbel::test::RunInPlace(fx, l, r);
        EXPECT_EQ(fx.mLeft.mPhase, 44356);
        EXPECT_EQ(fx.mRight.mPhase, invert ? 256 : 44356);
        EXPECT_EQ(l == r, !invert);
        fx.Speed(2);
        EXPECT_EQ(fx.mLeft.mPeriod, 44100);
        EXPECT_EQ(fx.mLeft.mPhase, 44356 * 5512 / 11025);
    }
}

TEST(Phaser, TableIsBuiltOncePerRate) {
    Stereo fx;
    orbel::test::Prepare(fx);
    auto const* table = fx.mLeft.mCoeffs.data();
    float const b0 = fx.mLeft.mCoeffs[50][1].b0;
    fx.SetSampleRate(44100.0f);
    EXPECT_EQ(fx.mLeft.mCoeffs.data(), table);
    fx.SetSampleRate(48000.0f);
    ASSERT_EQ(fx.mLeft.mCoeffs.size(), 100u);
    EXPECT_NE(fx.mLeft.mCoeffs[50][1].b0, b0);

    // Initialized again after a Deinitialize, the same rate brings the table back.
    fx.Deinitialize();
    EXPECT_TRUE(fx.mLeft.mCoeffs.empty());
    orbel::test::Prepare(fx, 48000.0f);
    EXPECT_EQ(fx.mLeft.mCoeffs.size(), 100u);
    auto const dc = orbel::test::RunBoth(fx, std::vector<float>(88200, 0.1f));
    EXPECT_NEAR(dc.back(), 0.2f * kOutputLevel, 1e-4f);
}

// Every set written out from the formula, each operation rounded to single
// precision left to right: R = v + fixed + 4700, k = 2 x rate x R x C.
TEST(Phaser, TableFollowsTheFormulaInSinglePrecision) {
    for (float const rate : {44100.0f, 48000.0f}) {
        SCOPED_TRACE(rate);
        Stereo fx;
        orbel::test::Prepare(fx, rate);
        ASSERT_EQ(fx.mLeft.mCoeffs.size(), 100u);
        float const fixed[4] = {2480.02f, 67.9561f, 67.9561f, 67.9561f};
        float const C[4] = {1.5e-8f, 2.2e-7f, 4.7e-7f, 4.7e-10f};
        int differ = 0;
        for (int i = 0; i < 100; ++i) {
            volatile float v = 1.0f - static_cast<float>(i) / 99.0f;
            v = v * 27000.0f;
            v = v - 2000.0f;
            ASSERT_EQ(fx.mLeft.mCoeffs[i].size(), 4u);
            for (int s = 0; s < 4; ++s) {
                volatile float R = v + fixed[s];
                R = R + 4700.0f;
                volatile float k = 2.0f * rate;
                k = k * R;
                k = k * C[s];
                volatile float q = 1.0f + k;
                q = 1.0f / q;
                volatile float b0 = 1.0f - k;
                b0 = b0 * q;
                volatile float b1 = 1.0f + k;
                b1 = b1 * q;
                Module::Coeffs const& c = fx.mLeft.mCoeffs[i][s];
                differ += c.b0 != b0 || c.b1 != b1 || c.a1 != b0;
                differ += fx.mRight.mCoeffs[i][s].b0 != c.b0;
            }
        }
        EXPECT_EQ(differ, 0);
    }
}

TEST(Phaser, ProcessesInItsSlot) {
    orbel::test::ExpectSlotMatchesStandalone<Stereo>(FXSection::kFXPhaser, [](Stereo& fx) {
        fx.Int(0.7f);
        fx.Speed(1);
        fx.InvertPhase(true);
    });
}

// 2051 frames: every block size ends on a short block of 3 mod 4 frames,
// shorter than the settings are looked up ahead.
TEST(Phaser, BothChannelsSideBySideMatchThePlainFormBitForBit) {
    orbel::test::ExpectMatchesReference<Stereo>(
        [](Stereo& fx, float** io, int n) {
            ReferenceProcess(fx.mLeft, io[0], n);
            ReferenceProcess(fx.mRight, io[1], n);
        },
        ChangeEveryFewBlocks, 2051);
}

// One channel on its own, and a stage left without its memory: that stage passes the signal on.
TEST(Phaser, OneChannelMatchesThePlainFormBitForBit) {
    orbel::test::ExpectMatchesReference<Stereo>(
        [](Stereo& fx, float** io, int n) {
            ReferenceProcess(fx.mLeft, io[0], n);
            ReferenceProcess(fx.mRight, io[1], n);
        },
        [](Stereo& fx, int block) {
            if (block == 0)
                fx.mRight.mStages[2].Deinitialize();
            ChangeEveryFewBlocks(fx, block);
        });
}
