/*
 * Tests a wah whose position follows the tempo. SetBPM turns tempo and measure position into a
 * period and a phase, Process advances the phase by one block and scales it by the depth, and both
 * channels then glide their filters to that position. The tests read the phase and position fields
 * directly, compare filter gain at two frequencies, and match the output against a plain
 * per-sample reference that works on the same module state.
 */
#include "tessel/zenta/autowah/AutoWah.h"

#include <gtest/gtest.h>

#include <algorithm>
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

constexpr float kTrim = 1.7782794f;  // +5 dB

// The plain form of one channel's wah: the setting selected per sample, the
// two filters run one sample at a time while the position moves, whole blocks
// while it stands.
void ReferenceWah(Orbel::Tessel::FX::WahNimbo::Module& m, float* io, int n) {
    using Orbel::Tessel::FX::WahNimbo::Module;
    // Maps a position of 0..1 to one of 64 table entries by truncation, for example 0.8 * 63 =
    // 50.4 to entry 50. The clamp keeps positions outside that range within the tables.
    auto index = [](float position) { return std::clamp(static_cast<int>(position * 63.0f), 0, 63); };
    auto select = [&m](int i) {
        Module::Coeffs const& l = m.mLowPassTable[static_cast<std::size_t>(i)];
        Module::Coeffs const& h = m.mHighPassTable[static_cast<std::size_t>(i)];
        m.mLowPass.SetCoeffsZ(l.b0, l.b1, l.b2, l.a1, l.a2);
        m.mHighPass.SetCoeffsZ(h.b0, h.b1, h.b2, h.a1, h.a2);
    };
    if (m.mCurrent != m.mTarget) {
        float const step = (m.mTarget - m.mCurrent) / static_cast<float>(n);
        float g = m.mCurrent;
        for (int i = 0; i < n; ++i) {
            select(index(g));
            // The step comes after the selection, so the first sample uses the old position and
            // the last one stops a step short of the target.
            g += step;
            float y;
            m.mLowPass.Process(&io[i], &y, 1);
            m.mHighPass.Process(&y, &io[i], 1);
        }
        // Assigning the target instead of keeping the summed g removes rounding error, so the
        // exact comparison above sees equality when the next target is the same.
        m.mCurrent = m.mTarget;
    } else {
        select(index(m.mTarget));
        m.mLowPass.Process(io, io, n);
        m.mHighPass.Process(io, io, n);
    }
    for (int i = 0; i < n; ++i)
        io[i] *= kTrim;
}

void ReferenceAutoWah(Stereo& fx, float** io, int n) {
    float w = 0.0f;
    if (fx.mPeriod > 0) {
        // The phase moves before it is used, so the position belongs to the end of the block. The
        // sum is taken in 64 bits because phase plus n could exceed int for a very long period.
        fx.mPhase = static_cast<int>((static_cast<std::int64_t>(fx.mPhase) + n) % fx.mPeriod);
        w = static_cast<float>(fx.mPhase) / static_cast<float>(fx.mPeriod) * fx.mDepth;
    }
    fx.mLeft.Wah(w);
    fx.mRight.Wah(w);
    ReferenceWah(fx.mLeft, io[0], n);
    ReferenceWah(fx.mRight, io[1], n);
}

}  // namespace

TEST(AutoWah, PositionIsTheRampOfThePhaseSteppedPerBlock) {
    AutoWah a(0.8f);
    a.Block(120.0f, 0.125f);
    EXPECT_EQ(a.fx.mPeriod, 88200);
    // A measure position of 0.125 is half a beat, so the phase starts at half the period, 44100,
    // and the block adds 256. At 0.5 a beat has just begun, so the next call restarts from 0
    // although the tempo is unchanged.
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
    // Reserved up front so that push_back does not allocate inside the hook, which runs under the
    // real-time guard.
    atBlock.reserve(2 * beat / 256);
    std::vector<float> l = orbel::test::Noise(2 * beat, 2), r = l;
    orbel::test::RunInPlace(a.fx, l, r, 256, [&](std::size_t f) {
        // The hook runs before its block, so it sees the position where the previous block ended.
        // Entry i therefore belongs to block i, and the last of the 200 blocks leaves no entry.
        if (f > 0)
            atBlock.push_back(a.fx.mLeft.mCurrent);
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
        for (int i = 0; i < 16384; ++i)
            v[i] = static_cast<float>(std::sin(2.0 * M_PI * hz * i / 44100.0));
        // The measure position moves on, but a depth of 0 multiplies it away. The peak is then
        // taken from the second half, after the filters have settled.
        v = orbel::test::RunBoth(a.fx, v, 256, [&](std::size_t f) { a.fx.SetBPM(128.0f, 0, 0.001f * f / 256); });
        float peak = 0.0f;
        for (int i = 8192; i < 16384; ++i)
            peak = std::max(peak, std::fabs(v[i]));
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
    // Going from speed 5 to 4 halves the period, so the phase halves too and the sweep keeps its
    // relative place. The 64-bit phase matters here, as the product can reach about 1e14.
    EXPECT_EQ(a.fx.mPhase, phase * (21168000 >> 3) / (42336000 >> 3) % 21168000);
    a.fx.Depth(-1.0f);
    EXPECT_EQ(a.fx.mDepth, 0.0f);

    AutoWah noTempo(1.0f);
    // Without a SetBPM call there is no period, so the position stays at 0 even at full depth.
    orbel::test::RunBoth(noTempo.fx, orbel::test::Noise(256, 3));
    EXPECT_EQ(noTempo.fx.mLeft.mCurrent, 0.0f);
}

TEST(AutoWah, ProcessesInItsSlot) {
    orbel::test::ExpectSlotMatchesStandalone<Stereo>(FXSection::kFXAutoWah, [](Stereo& fx) {
        fx.Depth(0.9f);
        fx.Speed(1);
    });
}

// Tempo, position, depth and speed change between blocks; now and then the
// right channel starts from another position, so the two channels pick
// different settings.
TEST(AutoWah, BothChannelsSideBySideMatchThePlainFormBitForBit) {
    orbel::test::ExpectMatchesReference<Stereo>(ReferenceAutoWah, [](Stereo& fx, int block) {
        if (block % 3 == 0)
            fx.Depth(0.2f * static_cast<float>(block % 6));
        if (block % 4 == 0)
            fx.Speed(block % 6);
        // Both channels share one target, so moving only the right one's start makes their table
        // entries differ while that block glides.
        if (block % 5 == 0)
            fx.mRight.mCurrent = 0.9f;
        fx.SetBPM(block % 11 < 6 ? 128.0f : 60.0f, 0, static_cast<float>(block % 13) / 13.0f);
    });
}
