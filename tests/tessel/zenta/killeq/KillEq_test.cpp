#include "tessel/zenta/killeq/KillEq.h"

#include <gtest/gtest.h>

#include <cmath>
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
            for (int j = 0; j < kBlock; ++j, ++i) l[j] = r[j] = SignalAt(s, i);
            float* io[2] = {l.data(), r.data()};
            float const* in[2] = {l.data(), r.data()};
            {
                orbel::test::RealtimeGuard guard;
                eq.Process(in, io, kBlock);
            }
            if (b >= 48)
                for (int j = 0; j < kBlock; ++j) peak = std::max(peak, std::max(std::fabs(l[j]), std::fabs(r[j])));
        }
        return Orbel::Tessel::TK::Linear2dB(peak);
    }
};

std::vector<float> Noise(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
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
        if (c.band == 'l') e.eq.Low(c.dB);
        if (c.band == 'm') e.eq.Mid(c.dB);
        if (c.band == 'h') e.eq.High(c.dB);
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
                for (int k = 8; k < 18; k += 2) EXPECT_EQ(a[k], r[k]) << m << b << s;  // coefficients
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
    float* oa[2] = {outA.data(), outA.data()};
    float* ob[2] = {outB.data(), outB.data()};

    {
        orbel::test::RealtimeGuard guard;
        a.eq.Process(in, oa, kBlock);
        b.eq.Process(in, ob, kBlock);
        a.eq.Steep(false);
        a.eq.Steep(true);
        b.eq.Steep(true);
        in[0] = in[1] = y.data();
        a.eq.Process(in, oa, kBlock);
        b.eq.Process(in, ob, kBlock);
    }
    EXPECT_EQ(outA, outB);
}
