#include "tessel/tk/Filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/tk/FilterDesign.h"

using namespace Orbel::Tessel::TK::Filter;

namespace {
std::vector<float> Noise(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}
}  // namespace

TEST(Filters, PlainFormsStartAsPassThrough) {
    FilterOrder2 f;
    auto in = Noise(64, 1);
    std::vector<float> out(64);
    f.Process(in.data(), out.data(), 64);
    EXPECT_EQ(in, out);
    f.Process(in.data(), out.data(), 0);
    f.Process(in.data(), out.data(), -4);  // nothing

    FilterOrder1 f1;
    EXPECT_EQ(f1.b0, 1.0f);
    EXPECT_EQ(f1.b1, 0.0f);
    EXPECT_EQ(f1.a1, 0.0f);
}

TEST(Filters, AlignedFormsOutputZerosUntilCoefficientsAreSet) {
    FilterOrder2_NEON f2;
    FilterOrder1_NEON f1;
    f2.Initialize();
    f1.Initialize();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f2.mMem.mpBuffer) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f1.mMem.mpBuffer) % 16, 0u);
    auto in = Noise(32, 2);
    std::vector<float> out(32, 1.0f);
    f2.Process(in.data(), out.data(), 32);
    for (float y : out) EXPECT_EQ(y, 0.0f);
    std::fill(out.begin(), out.end(), 1.0f);
    f1.Process(in.data(), out.data(), 32);
    for (float y : out) EXPECT_EQ(y, 0.0f);
    f2.Deinitialize();
    EXPECT_FALSE(f2.mInitialized);
    EXPECT_EQ(f2.mMem.mpBuffer, nullptr);
}

TEST(Filters, AlignedBiquadMatchesPlainBitForBitAcrossBlocks) {
    float b[3], a[2];
    MakeRBJPeaking(b, a, 0.9f, 9, 300, 2, 44100);
    FilterOrder2 plain;
    plain.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    FilterOrder2_NEON aligned;
    aligned.Initialize();
    aligned.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);

    auto in = Noise(1024, 3);
    std::vector<float> expected(1024), got(in);  // aligned runs in place
    plain.Process(in.data(), expected.data(), 1024);
    int const blocks[] = {4, 128, 256, 8, 500, 128};
    int pos = 0;
    {
        orbel::test::RealtimeGuard guard;
        for (int n : blocks) {
            aligned.Process(got.data() + pos, got.data() + pos, n);
            pos += n;
        }
    }
    ASSERT_EQ(pos, 1024);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(got[i], expected[i]) << "sample " << i;

    aligned.Reset();
    plain.Reset();
    std::vector<float> e2(16), g2(16);
    plain.Process(in.data(), e2.data(), 16);
    aligned.Process(in.data(), g2.data(), 16);
    EXPECT_EQ(e2, g2);
    EXPECT_EQ(plain.b0, b[0]);  // Reset keeps the coefficients
}

TEST(Filters, BiquadImpulseResponseMatchesDoubleRecursion) {
    float b[3], a[2];
    MakeRBJLowPass(b, a, 1, 2000, 0.8f, 44100);
    FilterOrder2 f;
    f.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    std::vector<float> x(256, 0.0f), y(256);
    x[0] = 1;
    f.Process(x.data(), y.data(), 256);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < 256; ++i) {
        double const yy = b[0] * double(x[i]) + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
        x2 = x1, x1 = x[i], y2 = y1, y1 = yy;
        EXPECT_NEAR(y[i], yy, 1e-6) << i;
    }
}

TEST(Filters, AlignedFirstOrderComputesTheRecursion) {
    float b[2], a[1];
    MakeAnalogLowPass(b, a, 1, 500, 44100);
    FilterOrder1_NEON f;
    f.Initialize();
    f.SetCoeffsZ(b[0], b[1], a[0]);
    auto in = Noise(100, 4);
    std::vector<float> out(100);
    f.Process(in.data(), out.data(), 60);
    f.Process(in.data() + 60, out.data() + 60, 40);
    float x1 = 0, y1 = 0;
    for (int i = 0; i < 100; ++i) {
        float const y = b[0] * in[i] + b[1] * x1 - a[0] * y1;
        x1 = in[i], y1 = y;
        ASSERT_EQ(out[i], y) << i;
    }
    f.Reset();
    EXPECT_EQ(f.mMem[FilterOrder1_NEON::kX1], 0.0f);
    EXPECT_EQ(f.mMem[FilterOrder1_NEON::kY1], 0.0f);
    EXPECT_EQ(f.mMem[FilterOrder1_NEON::kB0], b[0]);
}
