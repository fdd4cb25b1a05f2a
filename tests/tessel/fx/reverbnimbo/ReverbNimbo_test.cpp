/*
 * Checks a reverb in which each channel runs through an input filter, four all-pass lines in
 * series, a wet gain and an output filter before the dry signal is added. Lines with even numbers
 * belong to the left channel, odd ones to the right. Core sets up an effect and runs buffers
 * through it in place, and its BareNetwork removes the filters so that single echoes can be
 * predicted from the all-pass gain. ReferenceReverb spells out the same processing one sample at a
 * time, working on the effect's own state, for an exact comparison.
 */
#include "tessel/fx/reverbnimbo/ReverbNimbo.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Utils.h"
#include "tessel/zenta/StereoRig.h"

using Orbel::Tessel::FX::ReverbNimbo::Stereo;
namespace Filter = Orbel::Tessel::TK::Filter;

namespace {

constexpr int kBlock = 256;

struct Core {
    Stereo reverb;
    explicit Core(float rate = 44100.0f, int block = kBlock) {
        reverb.Initialize();
        reverb.SetSampleRate(rate);
        reverb.SetMaxBufferSize(block);
    }
    // Only the all-pass network: both filter pairs made pass-through.
    void BareNetwork() {
        // A first coefficient of 1 and zeros elsewhere turn the filter into y = x. Color writes
        // output filter coefficients, so calling it afterwards would undo this.
        for (auto* f :
             {&reverb.mInputFilter[0], &reverb.mInputFilter[1], &reverb.mOutputFilter[0], &reverb.mOutputFilter[1]})
            f->SetCoeffsZ(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    void Run(std::vector<float>& l, std::vector<float>& r, int block = kBlock) {
        // The block may be longer than the size the effect was set up for; one test uses that on
        // purpose.
        for (std::size_t i = 0; i < l.size(); i += static_cast<std::size_t>(block)) {
            int const n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), l.size() - i));
            float* io[2] = {l.data() + i, r.data() + i};
            float const* in[2] = {io[0], io[1]};
            orbel::test::RealtimeGuard guard;
            reverb.Process(in, io, n);
        }
    }
};

std::vector<float> Noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

// Reading starts one slot ahead of writing, so a value comes back after size - 1 samples.
int Delay(Stereo const& s, int line) { return static_cast<int>(s.mLines[line].mBuffer.size()) - 1; }

// The range excludes its end and must not be empty. A constant 1 gives 0 dB, and pure silence
// gives minus infinity.
double RmsDb(std::vector<float> const& v, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return 10.0 * std::log10(sum / static_cast<double>(to - from));
}

}  // namespace

TEST(ReverbNimbo, LinesDelayByTheirLengthsAtEachRate) {
    struct Case {
        float rate;
        int expect[Stereo::kNumLines];  // lines 0..7: left and right stages interleaved
    };
    Case const cases[] = {
        {44100.0f, {4438, 3997, 3057, 2616, 2127, 1686, 1657, 2098}},
        {48000.0f, {4830, 4350, 3327, 2847, 2315, 1835, 1804, 2284}},
        {44100.0f, {4438, 3997, 3057, 2616, 2127, 1686, 1657, 2098}},  // shrinks back
    };
    // Starting at 8 kHz makes the first case grow the lines, and the last case makes them shorter
    // again.
    Core core(8000.0f);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.rate);
        core.reverb.SetSampleRate(c.rate);
        for (int k = 0; k < Stereo::kNumLines; ++k) {
            EXPECT_EQ(Delay(core.reverb, k), c.expect[k]) << "line " << k;
            // Each rate change must put the positions back one slot apart, or the delay would no
            // longer match the buffer size.
            EXPECT_EQ(core.reverb.mLines[k].mReadIndex, 1);
            EXPECT_EQ(core.reverb.mLines[k].mWriteIndex, 0);
        }
    }
}

TEST(ReverbNimbo, DecayTimeSetsTheAllPassGain) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float seconds, expect;
    };
    // The positive times follow 10^(-3 * 0.1006349 / seconds): each trip through the longest line
    // loses its share of 60 dB. For 2 s that is 10^-0.151, or 0.7064.
    Case const cases[] = {{0.6f, 0.31392f}, {2.0f, 0.70640f}, {14.0f, 0.95156f},
                          {0.0f, 0.0f},     {-1.0f, 0.0f},    {nan, 0.0f}};  // not a time: kept
    Stereo reverb;
    for (Case const& c : cases) {
        reverb.DecayTime(c.seconds);
        EXPECT_NEAR(reverb.mAllPassGain, c.expect, 2e-5f) << c.seconds;
    }
}

TEST(ReverbNimbo, ImpulseTakesEveryPathOfItsOwnChain) {
    Core core;
    core.BareNetwork();
    core.reverb.Mix(1.0f);
    core.reverb.DecayTime(2.0f);
    double const g = core.reverb.mAllPassGain;
    // A line first answers an impulse with -g, then after its delay with 1 + g * -g, because its
    // own earlier output comes back too. For g = 0.7064 that is about 0.501.
    double const pass = 1.0 - g * g;  // what one trip through a line keeps
    int const n = 12000;
    std::vector<float> l(n, 0.0f), r(n, 0.0f);
    l[0] = 1.0f;
    core.Run(l, r);

    // -g at once from each of the four lines; the shortest left line is 1657.
    EXPECT_NEAR(l[0], std::pow(g, 4), 1e-6);
    for (int i = 1; i < 1657; ++i)
        ASSERT_EQ(l[i], 0.0f) << i;
    // One line is taken through its delay and the other three at once, each of those giving a
    // factor of -g.
    EXPECT_NEAR(l[1657], pass * -std::pow(g, 3), 1e-6);
    EXPECT_NEAR(l[4438], pass * -std::pow(g, 3), 1e-6);
    // Through all four delays: 4438 + 3057 + 2127 + 1657.
    EXPECT_NEAR(l[11279], std::pow(pass, 4), 1e-6);
    // The right input was silent, so any sound here would mean that the two chains mix.
    for (float v : r)
        ASSERT_EQ(v, 0.0f);

    // The right chain needs its own impulse and a new effect. DecayTime is not called, so the gain
    // is the one set by default.
    Core right;
    right.BareNetwork();
    right.reverb.Mix(1.0f);
    std::vector<float> l2(n, 0.0f), r2(n, 0.0f);
    r2[0] = 1.0f;
    right.Run(l2, r2);
    for (int i = 1; i < 1686; ++i)
        ASSERT_EQ(r2[i], 0.0f) << i;
    EXPECT_NE(r2[1686], 0.0f);
    EXPECT_NEAR(r2[3997 + 2616 + 1686 + 2098], std::pow(1.0 - 0.64, 4), 1e-6);  // default gain 0.8
}

TEST(ReverbNimbo, TailFallsSixtyDecibelsPerDecayTime) {
    for (float seconds : {0.6f, 2.0f}) {
        SCOPED_TRACE(seconds);
        Core core;
        core.reverb.Mix(1.0f);
        core.reverb.DecayTime(seconds);
        // A tenth of a second, 4410 samples, averages over many echoes so that single ones do not
        // sway the level.
        auto const window = static_cast<std::size_t>(0.1f * 44100.0f);
        // For 2 s the windows start at 44100 and 88200, half a decay time apart.
        std::size_t const t1 = static_cast<std::size_t>(0.5f * seconds * 44100.0f);
        std::size_t const t2 = 2 * t1;
        std::vector<float> l(t2 + window, 0.0f), r(t2 + window, 0.0f);
        l[0] = r[0] = 1.0f;
        core.Run(l, r);
        // Half a decay time later the left tail stands about 30 dB lower. The right
        // chain's longest line is shorter (0.0906 s), so its gain costs more per second.
        EXPECT_NEAR(RmsDb(l, t1, t1 + window) - RmsDb(l, t2, t2 + window), 30.0, 2.5);
        // The same gain on a shorter line is applied more often per second: 30 * 0.1006349 /
        // 0.0906349 is about 33.3 dB.
        EXPECT_NEAR(RmsDb(r, t1, t1 + window) - RmsDb(r, t2, t2 + window), 30.0 * 0.1006349 / 0.0906349, 2.5);
    }
}

TEST(ReverbNimbo, ColourSetsTheOutputLowPassFromItsCube) {
    struct Case {
        float color, hz;
    };
    // The cutoff is 2000 + 18000 * colour^3 Hz with colour held to 0..1: 0.7 gives 2000 + 18000 *
    // 0.343 = 8174.
    Case const cases[] = {{0.7f, 8174.0f}, {1.0f, 20000.0f}, {2.0f, 20000.0f}, {0.0f, 2000.0f}, {-1.0f, 2000.0f}};
    Core core;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.color);
        core.reverb.Color(c.color);
        float b[3], a[2];
        Filter::MakeRBJLowPass(b, a, 1.0f, c.hz, 0.7f, 44100.0f);
        float const* m = core.reverb.mOutputFilter[1].mMem.Data();
        using F = Filter::FilterOrder2_NEON;
        EXPECT_NEAR(m[F::kB0], b[0], 1e-6f);
        EXPECT_NEAR(m[F::kB1], b[1], 1e-6f);
        EXPECT_NEAR(m[F::kA1], a[0], 1e-6f);
        EXPECT_NEAR(m[F::kA2], a[1], 1e-6f);
    }
}

TEST(ReverbNimbo, MixFollowsTheSquareRootLaw) {
    std::vector<float> const xl = Noise(8 * kBlock, 1), xr = Noise(8 * kBlock, 2);
    auto run = [&](float mix, std::vector<float>& l, std::vector<float>& r) {
        Core core;
        core.reverb.DecayTime(2.0f);
        core.reverb.Mix(mix);
        l = xl;
        r = xr;
        core.Run(l, r);
    };
    std::vector<float> dryL, dryR, wetL, wetR, halfL, halfR;
    run(0.0f, dryL, dryR);
    run(1.0f, wetL, wetR);
    run(0.5f, halfL, halfR);
    // At mix 0 the dry gain has to be exactly 1 and the wet part exactly 0, so no tolerance is
    // allowed.
    EXPECT_EQ(dryL, xl);
    EXPECT_EQ(dryR, xr);
    // Both gains are sqrt(0.5) at the middle, about 0.707, so their squares add up to 1. The run
    // at mix 1 supplies the wet signal at full gain.
    float const h = std::sqrt(0.5f);
    for (std::size_t i = 0; i < xl.size(); ++i) {
        ASSERT_NEAR(halfL[i], h * xl[i] + h * wetL[i], 1e-5f) << i;
        ASSERT_NEAR(halfR[i], h * xr[i] + h * wetR[i], 1e-5f) << i;
    }
    // A silent wet signal would pass the sums above, so this makes sure there is one.
    EXPECT_GT(RmsDb(wetL, 0, wetL.size()), -30.0);
}

TEST(ReverbNimbo, BlockLongerThanTheScratchIsTakenInPieces) {
    std::vector<float> const x = Noise(4 * kBlock, 3);
    Core whole(44100.0f, kBlock), pieces(44100.0f, kBlock);
    whole.reverb.Mix(0.5f);
    pieces.reverb.Mix(0.5f);
    std::vector<float> l1 = x, r1 = x, l2 = x, r2 = x;
    // 1024 samples in one call, four times the block size this effect was given.
    whole.Run(l1, r1, 4 * kBlock);
    pieces.Run(l2, r2, kBlock);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
}

TEST(ReverbNimbo, TailEndsInZerosWithoutDenormals) {
    // No flush-to-zero on this thread: the effect itself must keep its tail clean.
    Core core;
    core.reverb.Mix(0.5f);
    core.reverb.DecayTime(0.6f);
    std::vector<float> l = Noise(10 * 44100, 4), r = Noise(10 * 44100, 5);
    // Half a second of noise, then silence. The tail falls about 100 dB per second and would reach
    // the denormal range, near -759 dB, before the run ends unless small values are cut off.
    std::fill(l.begin() + 22050, l.end(), 0.0f);
    std::fill(r.begin() + 22050, r.end(), 0.0f);
    core.Run(l, r);
    for (auto const* v : {&l, &r}) {
        for (std::size_t i = 0; i < v->size(); ++i)
            ASSERT_TRUE((*v)[i] == 0.0f || std::fabs((*v)[i]) >= FLT_MIN) << "sample " << i << " is " << (*v)[i];
        for (std::size_t i = v->size() - 44100; i < v->size(); ++i)
            ASSERT_EQ((*v)[i], 0.0f) << i;
    }
    // The output alone is not enough: tiny values could still circulate in the lines behind a zero
    // output.
    for (auto const& line : core.reverb.mLines)
        for (auto const& e : line.mBuffer)
            ASSERT_TRUE(e.x == 0.0f && e.y == 0.0f);
}

TEST(ReverbNimbo, UnsizedReverbPassesAudioThrough) {
    Stereo reverb;
    reverb.Initialize();
    reverb.SetSampleRate(44100.0f);  // no block size: no scratch
    // Input and output are separate here, so the samples must really be copied across.
    std::vector<float> l = {0.5f, -0.25f, 1.0f, 0.0f}, r = l, out0(4), out1(4);
    float const* in[2] = {l.data(), r.data()};
    float* out[2] = {out0.data(), out1.data()};
    reverb.Process(in, out, 4);
    EXPECT_EQ(out0, l);
    EXPECT_EQ(out1, r);
}

namespace {

// The limit lies far above the smallest normal float, about 1.2e-38, so a decaying value becomes
// zero long before it turns denormal. NaN fails the comparison and passes through.
float Flush(float v) { return std::fabs(v) < 1e-20f ? 0.0f : v; }

// The plain form: each filter over the block, channel after channel, and each
// line sample by sample.
void ReferenceReverb(Stereo& rv, float** io, int n) {
    std::vector<float> s[2] = {std::vector<float>(static_cast<std::size_t>(n)),
                               std::vector<float>(static_cast<std::size_t>(n))};
    rv.mInputFilter[0].Process(io[0], s[0].data(), n);
    rv.mInputFilter[1].Process(io[1], s[1].data(), n);
    for (int k = 0; k < Stereo::kNumLines; ++k) {
        Stereo::DelayLine& line = rv.mLines[k];
        int const size = static_cast<int>(line.mBuffer.size());
        // The line works in place, so the next line of the same channel takes this one's output as
        // its input.
        for (float& x : s[k % 2]) {
            Stereo::DelayLine::XY const e = line.mBuffer[static_cast<std::size_t>(line.mReadIndex)];
            float const y = Flush(e.x - rv.mAllPassGain * x + rv.mAllPassGain * e.y);
            line.mBuffer[static_cast<std::size_t>(line.mWriteIndex)] = {x, y};
            // The slot just read is the next one to be overwritten. With three slots reading goes
            // 1, 2, 0 and writing 0, 1, 2.
            line.mWriteIndex = line.mReadIndex;
            line.mReadIndex = line.mReadIndex + 1 == size ? 0 : line.mReadIndex + 1;
            x = y;
        }
    }
    // The gain comes before the output filter; swapping the two would change the rounding and
    // break the exact match.
    for (auto& c : s)
        for (float& v : c)
            v = Flush(v * rv.mWetGain);
    rv.mOutputFilter[0].Process(s[0].data(), s[0].data(), n);
    rv.mOutputFilter[1].Process(s[1].data(), s[1].data(), n);
    for (int i = 0; i < n; ++i) {
        // The filters wrote only to the scratch buffers, so io still holds the dry input at this
        // point.
        io[0][i] = io[0][i] * rv.mDryGain + Flush(s[0][static_cast<std::size_t>(i)]);
        io[1][i] = io[1][i] * rv.mDryGain + Flush(s[1][static_cast<std::size_t>(i)]);
    }
    // The filter memories are cleared of tiny values once, after the block. Doing it for each
    // sample could give different bits.
    for (auto* f : {&rv.mInputFilter[0], &rv.mInputFilter[1], &rv.mOutputFilter[0], &rv.mOutputFilter[1]}) {
        float* m = f->mMem.Data();
        for (int slot : {Filter::FilterOrder2_NEON::kX1, Filter::FilterOrder2_NEON::kX2, Filter::FilterOrder2_NEON::kY1,
                         Filter::FilterOrder2_NEON::kY2})
            m[slot] = Flush(m[slot]);
    }
}

}  // namespace

// Every line wraps round several times; decay, mix and colour change between blocks.
TEST(ReverbNimbo, PairedFiltersAndLinesFourAtATimeMatchThePlainFormBitForBit) {
    orbel::test::ExpectMatchesReference<Stereo>(
        ReferenceReverb,
        [](Stereo& rv, int block) {
            // Decay runs from 0.5 to 12.5 s, mix from 0 to 1 and colour from 0 to 1, each on its
            // own schedule.
            if (block % 3 == 0)
                rv.DecayTime(0.5f + static_cast<float>(block % 7) * 2.0f);
            if (block % 4 == 0)
                rv.Mix(0.25f * static_cast<float>(block % 5));
            if (block % 5 == 0)
                rv.Color(0.2f * static_cast<float>(block % 6));
        },
        12000);
}
