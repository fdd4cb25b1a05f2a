/*
 * Checks a stereo three-band equaliser, first by the level of steady signals and then sample for
 * sample against plain biquad recursions. Each band is a chain of four filter stages, of which the
 * gentle slope runs three, and a band at 0 dB is skipped. The reference reads gains, slope and
 * coefficients from the module under test but keeps its own filter history. It must therefore run
 * after the setters of a block, and must be told when the steep slope is switched on.
 */
#include "tessel/zenta/killeq/KillEq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/tk/Utils.h"

using Orbel::Tessel::FX::Zenta::KillEq::Stereo;

namespace {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 256;

enum class Signal { kDC, kSine900, kNyquist };

float SignalAt(Signal s, int i) {
    switch (s) {
        case Signal::kDC: return 1.0f;
        // 900 Hz at 44100 Hz repeats every 49 samples, so a block always holds several full cycles
        // and their peaks.
        case Signal::kSine900: return std::sin(2.0f * 3.14159265f * 900.0f * static_cast<float>(i) / kRate);
        default: return (i % 2) ? -1.0f : 1.0f;
    }
}

struct Eq {
    Stereo eq;
    Eq() {
        eq.Initialize();
        eq.SetSampleRate(kRate);
        eq.SetMaxBufferSize(kBlock);
    }
    // Peak output over the last blocks of a steady unit-amplitude signal, in dB.
    float SteadyGainDb(Signal s) {
        std::vector<float> l(kBlock), r(kBlock);
        float peak = 0.0f;
        int i = 0;
        for (int b = 0; b < 64; ++b) {
            // The index i runs on across blocks; restarting it would break the sine at each block
            // edge and excite the filters again.
            for (int j = 0; j < kBlock; ++j, ++i)
                l[j] = r[j] = SignalAt(s, i);
            float* io[2] = {l.data(), r.data()};
            float const* in[2] = {l.data(), r.data()};
            {
                orbel::test::RealtimeGuard guard;
                eq.Process(in, io, kBlock);
            }
            // The first 48 blocks, 12288 samples, let the filters settle. The peak comes from the
            // last 16 only.
            if (b >= 48)
                for (int j = 0; j < kBlock; ++j)
                    peak = std::max(peak, std::max(std::fabs(l[j]), std::fabs(r[j])));
        }
        return Orbel::Tessel::TK::Linear2dB(peak);
    }
};

std::vector<float> Noise(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

}  // namespace

TEST(KillEq, BandGainsWithSteepAndGentleSlopes) {
    struct Case {
        char const* name;
        char band;
        float dB;
        bool steep;
        Signal signal;
        float expectDb;
    };
    // A band's gain is shared evenly by its four stages: -40 dB is -10 dB each, so the three
    // stages of the gentle slope reach -30 dB.
    Case const cases[] = {
        {"low kill steep", 'l', -40.0f, true, Signal::kDC, -40.0f},
        {"low kill gentle", 'l', -40.0f, false, Signal::kDC, -30.0f},
        {"mid kill at its centre", 'm', -40.0f, true, Signal::kSine900, -40.0f},
        {"mid kill gentle", 'm', -40.0f, false, Signal::kSine900, -30.0f},
        {"high kill steep", 'h', -40.0f, true, Signal::kNyquist, -40.0f},
        {"high boost", 'h', 12.0f, true, Signal::kNyquist, 12.0f},
        {"low kill leaves the top", 'l', -40.0f, true, Signal::kNyquist, 0.0f},
    };
    for (auto const& c : cases) {
        Eq e;
        e.eq.Steep(c.steep);
        if (c.band == 'l')
            e.eq.Low(c.dB);
        if (c.band == 'm')
            e.eq.Mid(c.dB);
        if (c.band == 'h')
            e.eq.High(c.dB);
        EXPECT_NEAR(e.SteadyGainDb(c.signal), c.expectDb, 0.1) << c.name;
    }
}

TEST(KillEq, FlatBandsAreOutOfTheSignalPath) {
    Eq e;
    auto in = Noise(kBlock, 1);
    std::vector<float> l(kBlock), r(kBlock);
    float const* src[2] = {in.data(), in.data()};
    float* dst[2] = {l.data(), r.data()};

    orbel::test::RealtimeGuard guard;
    e.eq.Process(src, dst, kBlock);  // flat: a copy
    EXPECT_EQ(l, in);
    EXPECT_EQ(r, in);

    // Killed, then back to 0 dB: the band is skipped, no filter transient.
    e.eq.Low(-40.0f);
    e.eq.Process(src, dst, kBlock);
    // Shows that the band really was filtering, without which the equality after the return to 0
    // dB would prove nothing.
    EXPECT_NE(l, in);
    e.eq.Low(0.0f);
    e.eq.Process(src, dst, kBlock);
    EXPECT_EQ(l, in);
    EXPECT_EQ(r, in);
}

TEST(KillEq, GainsSetBeforeTheSampleRateApplyWithIt) {
    Stereo eq;
    eq.Initialize();
    eq.Low(-40.0f);
    eq.SetMaxBufferSize(kBlock);
    eq.SetSampleRate(kRate);
    Eq reference;
    reference.eq.Low(-40.0f);
    EXPECT_NEAR(reference.SteadyGainDb(Signal::kDC), -40.0f, 0.1);
    for (int m = 0; m < 2; ++m)
        for (int b = 0; b < 3; ++b)
            for (int s = 0; s < 4; ++s) {
                float const* a = eq.mFilters[m].mFilter[b][s].mMem.mpBuffer;
                float const* r = reference.eq.mFilters[m].mFilter[b][s].mMem.mpBuffer;
                // Reads the five values at 8, 10, 12, 14 and 16 of each stage. The reference has
                // already filtered 64 blocks and the other equaliser none, so only values that
                // filtering leaves alone can be compared.
                for (int k = 8; k < 18; k += 2)
                    EXPECT_EQ(a[k], r[k]) << m << b << s;  // coefficients
            }
}

TEST(KillEq, SwitchingSteepOnRestartsTheFourthStagesFromSilence) {
    // A ran steep, so its fourth stage holds state; B never ran it. One band
    // only, so that the first three stages see the same input in both.
    Eq a, b;
    a.eq.Low(-40.0f);
    b.eq.Low(-40.0f);
    b.eq.Steep(false);
    auto x = Noise(kBlock, 2);
    auto y = Noise(kBlock, 3);
    std::vector<float> outA(kBlock), outB(kBlock);
    float const* in[2] = {x.data(), x.data()};
    // Both channels get the same input, so they can share one output buffer.
    float* oa[2] = {outA.data(), outA.data()};
    float* ob[2] = {outB.data(), outB.data()};

    {
        orbel::test::RealtimeGuard guard;
        a.eq.Process(in, oa, kBlock);
        b.eq.Process(in, ob, kBlock);
        // Off and on again must clear what the fourth stage remembers of x. If it did not, that
        // remainder would ring into the block of y and outA would differ from outB.
        a.eq.Steep(false);
        a.eq.Steep(true);
        b.eq.Steep(true);
        in[0] = in[1] = y.data();
        a.eq.Process(in, oa, kBlock);
        b.eq.Process(in, ob, kBlock);
    }
    EXPECT_EQ(outA, outB);
}

namespace {

// The equaliser as plain recursions, band after band and stage after stage,
// on the module's own coefficients.
struct ReferenceEq {
    struct Biquad {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    // Indexed by channel, band and stage. It lives across blocks, as the module's own filter
    // memory does.
    Biquad state[2][3][4];

    void Process(Stereo& eq, int c, float const* in, float* out, int n) {
        auto& m = eq.mFilters[c];
        float const gains[3] = {m.mLow, m.mMid, m.mHigh};
        std::vector<float> v(in, in + n);
        for (int band = 0; band < 3; ++band) {
            // A skipped band keeps its history as it was, neither advanced nor cleared, and picks
            // it up again when its gain leaves 0.
            if (gains[band] == 0.0f)
                continue;
            for (int s = 0; s < (m.mSteep ? 4 : 3); ++s) {
                float const* k = m.mFilter[band][s].mMem.mpBuffer;
                using F = Orbel::Tessel::TK::Filter::FilterOrder2_NEON;
                Biquad& q = state[c][band][s];
                for (float& x : v) {
                    // The order of the terms matters: every float operation rounds, so a regrouped
                    // sum could differ in the last bit and fail the comparison.
                    float const y =
                        k[F::kB0] * x + k[F::kB1] * q.x1 + k[F::kB2] * q.x2 - k[F::kA1] * q.y1 - k[F::kA2] * q.y2;
                    // The older values move first, and x is stored before it is overwritten below,
                    // since it refers to the sample in v. That overwritten sample is the next
                    // stage's input.
                    q.x2 = q.x1, q.x1 = x, q.y2 = q.y1, q.y1 = y;
                    x = y;
                }
            }
        }
        std::copy(v.begin(), v.end(), out);
    }
    // Switching on clears the fourth stage of every band on both channels; switching off leaves
    // all history alone.
    void Steep(bool on) {
        if (on)
            for (auto& c : state)
                for (auto& band : c)
                    band[3] = {};
    }
};

}  // namespace

TEST(KillEq, MatchesBandAfterBandAndStageAfterStageBitForBit) {
    // Per block: gains (0 takes the band out), steep, in place.
    struct Step {
        float low, mid, high;
        bool steep;
        bool inPlace;
    };
    Step const script[] = {
        {-40, -6, 0, true, true},   {-40, -6, 0, true, false},    {-40, 0, 0, true, true},  {-40, 0, 3, false, true},
        {-40, 0, 3, false, false},  {-40, 0, 3, true, true},      {0, 0, 0, true, false},   {0, 0, 0, true, true},
        {12, -40, -40, true, true}, {12, -40, -40, false, false}, {0, 3, -40, false, true}, {0, 3, -40, true, false},
        {-6, -6, -6, true, true},   {-6, 0, -6, false, true},
    };
    Eq e;
    ReferenceEq ref;
    int block = 0;
    // 64 blocks from 4 to 256 frames go through the 14 steps four times and then 8 steps more, so
    // a step meets different block lengths.
    for (int n = 4; n <= 256; n += 4, ++block) {
        Step const& s = script[block % std::size(script)];
        e.eq.Low(s.low);
        e.eq.Mid(s.mid);
        e.eq.High(s.high);
        // Called on a change only, and on both sides together, so that the fourth stages restart
        // at the same block.
        if (s.steep != e.eq.mFilters[0].mSteep) {
            e.eq.Steep(s.steep);
            ref.Steep(s.steep);
        }

        auto l = Noise(n, static_cast<unsigned>(2 * n));
        auto r = Noise(n, static_cast<unsigned>(2 * n + 1));
        std::vector<float> expectL(n), expectR(n);
        ref.Process(e.eq, 0, l.data(), expectL.data(), n);
        ref.Process(e.eq, 1, r.data(), expectR.data(), n);

        std::vector<float> outL(l), outR(r);
        float const* in[2] = {s.inPlace ? outL.data() : l.data(), s.inPlace ? outR.data() : r.data()};
        float* out[2] = {outL.data(), outR.data()};
        {
            orbel::test::RealtimeGuard guard;
            e.eq.Process(in, out, n);
        }
        // Comparing bytes is stricter than comparing floats, as it also tells -0 from +0.
        ASSERT_EQ(std::memcmp(outL.data(), expectL.data(), sizeof(float) * n), 0) << "block of " << n;
        ASSERT_EQ(std::memcmp(outR.data(), expectR.data(), sizeof(float) * n), 0) << "block of " << n;
    }
}

TEST(KillEq, SidesWithDifferentBandsStillMatchTheReference) {
    // Set side by side, as the stereo pair is not: the left kills two bands, the right one.
    Eq e;
    ReferenceEq ref;
    // The left side now runs two bands and the right side one, a different one, so no band is
    // active on both sides at once.
    e.eq.mFilters[0].Low(-40.0f);
    e.eq.mFilters[0].High(-20.0f);
    e.eq.mFilters[1].Mid(-40.0f);
    for (int n : {4, 128, 20, 256}) {
        auto l = Noise(n, static_cast<unsigned>(n));
        std::vector<float> expectL(n), expectR(n), outL(l), outR(l);
        ref.Process(e.eq, 0, l.data(), expectL.data(), n);
        ref.Process(e.eq, 1, l.data(), expectR.data(), n);
        float const* in[2] = {outL.data(), outR.data()};
        float* out[2] = {outL.data(), outR.data()};
        {
            orbel::test::RealtimeGuard guard;
            e.eq.Process(in, out, n);
        }
        ASSERT_EQ(std::memcmp(outL.data(), expectL.data(), sizeof(float) * n), 0) << n;
        ASSERT_EQ(std::memcmp(outR.data(), expectR.data(), sizeof(float) * n), 0) << n;
    }
}
