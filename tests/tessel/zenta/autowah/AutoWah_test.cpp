#include "tessel/zenta/autowah/AutoWah.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tessel/zenta/StereoRig.h"

using Orbel::Tessel::FX::Zenta::AutoWah::Stereo;
using Orbel::Tessel::FX::Zenta::Engine::FXSection;

namespace {

struct AutoWah {
    Stereo fx;
    explicit AutoWah(float depth, int division = 3) {
        orbel::test::Prepare(fx);
        fx.Depth(depth);
        fx.Speed(division);
    }
    void Block(float bpm, float measurePos) {
        fx.SetBPM(bpm, 0, measurePos);
        orbel::test::RunBoth(fx, orbel::test::Noise(256, 1));
    }
};

}  // namespace

TEST(AutoWah, PositionIsTheRampOfThePhaseSteppedPerBlock) {
    AutoWah a(0.8f);
    a.Block(120.0f, 0.125f);
    EXPECT_EQ(a.fx.mPeriod, 88200);
    EXPECT_EQ(a.fx.mPhase, 44356);
    EXPECT_FLOAT_EQ(a.fx.mLeft.mCurrent, 44356.0f / 88200.0f * 0.8f);
    EXPECT_EQ(a.fx.mRight.mCurrent, a.fx.mLeft.mCurrent);
    a.Block(120.0f, 0.5f);
    EXPECT_EQ(a.fx.mPhase, 256);
    EXPECT_FLOAT_EQ(a.fx.mLeft.mCurrent, 256.0f / 88200.0f * 0.8f);
}

// Driven as a deck drives it, the wah rises from 0 to the depth once per beat.
TEST(AutoWah, SweepRestartsOnEveryBeatOfTheTempo) {
    int const beat = 25600;  // 103.359375 BPM
    float const bpm = 60.0f * 44100.0f / static_cast<float>(beat);
    AutoWah a(1.0f);
    std::vector<float> atBlock;
    atBlock.reserve(2 * beat / 256);
    std::vector<float> l = orbel::test::Noise(2 * beat, 2), r = l;
    orbel::test::RunInPlace(a.fx, l, r, 256, [&](std::size_t f) {
        if (f > 0) atBlock.push_back(a.fx.mLeft.mCurrent);
        a.fx.SetBPM(bpm, static_cast<int>(f), static_cast<float>(f % (4 * beat)) / static_cast<float>(4 * beat));
    });
    int const blocksPerBeat = beat / 256;
    ASSERT_EQ(atBlock.size(), static_cast<std::size_t>(2 * blocksPerBeat - 1));
    for (int b = 0; b < 2; ++b) {
        EXPECT_NEAR(atBlock[b * blocksPerBeat], 256.0f / 102400.0f, 1e-5f) << "beat start " << b;
        EXPECT_NEAR(atBlock[b * blocksPerBeat + blocksPerBeat * 3 / 4], 0.7525f, 1e-4f) << "three quarters " << b;
    }
}

TEST(AutoWah, DepthZeroHoldsTheWahAtItsLowestSetting) {
    auto gainDb = [](float hz) {
        AutoWah a(0.0f);
        std::vector<float> v(16384);
        for (int i = 0; i < 16384; ++i) v[i] = static_cast<float>(std::sin(2.0 * M_PI * hz * i / 44100.0));
        v = orbel::test::RunBoth(a.fx, v, 256, [&](std::size_t f) { a.fx.SetBPM(128.0f, 0, 0.001f * f / 256); });
        float peak = 0.0f;
        for (int i = 8192; i < 16384; ++i) peak = std::max(peak, std::fabs(v[i]));
        return 20.0f * std::log10(peak);
    };
    EXPECT_GT(gainDb(300), gainDb(1500) + 12.0f);
}

TEST(AutoWah, SpeedRescalesThePhaseAndParametersAreClamped) {
    AutoWah a(5.0f, 5);
    EXPECT_EQ(a.fx.mDepth, 1.0f);
    a.fx.SetBPM(1.0f, 0, 0.9f);  // a stopped platter
    std::int64_t const phase = a.fx.mPhase;
    ASSERT_EQ(a.fx.mPeriod, 42336000);
    a.fx.Speed(9);  // clamped to 5: unchanged
    EXPECT_EQ(a.fx.mPhase, phase);
    a.fx.Speed(4);
    EXPECT_EQ(a.fx.mPeriod, 21168000);
    EXPECT_EQ(a.fx.mPhase, phase * (21168000 >> 3) / (42336000 >> 3) % 21168000);
    a.fx.Depth(-1.0f);
    EXPECT_EQ(a.fx.mDepth, 0.0f);

    AutoWah noTempo(1.0f);
    orbel::test::RunBoth(noTempo.fx, orbel::test::Noise(256, 3));
    EXPECT_EQ(noTempo.fx.mLeft.mCurrent, 0.0f);
}

TEST(AutoWah, ProcessesInItsSlot) {
    orbel::test::ExpectSlotMatchesStandalone<Stereo>(FXSection::kFXAutoWah, [](Stereo& fx) {
        fx.Depth(0.9f);
        fx.Speed(1);
    });
}
