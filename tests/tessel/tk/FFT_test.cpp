/*
 * Checks the real forward transform against a direct sum, an impulse and a sine. The transform
 * works in place and packs n real inputs into n floats: data[0] holds bin 0, data[1] bin n/2, and
 * each pair from data[2] on the real and imaginary part of a bin between them. The exponent is
 * positive and the output is not scaled.
 */
#include "tessel/tk/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/RealtimeGuard.h"

using Orbel::Tessel::TK::FFT::OneShot;

namespace {
double const kPiD = 3.14159265358979323846;
}

TEST(FFT, AgreesWithNaiveDftInTheEngineLayout) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-1, 1);
    for (unsigned long n : {2ul, 4ul, 16ul, 128ul, 1024ul, 2048ul}) {
        SCOPED_TRACE(n);
        OneShot fft(n);
        ASSERT_TRUE(fft.IsValid());
        EXPECT_EQ(fft.nOver2, n / 2);
        EXPECT_EQ(1ul << fft.log2n, n);
        EXPECT_FLOAT_EQ(fft.vScale, 1.0f / (2.0f * n));
        std::vector<float> x(n);
        for (auto& v : x)
            v = d(rng);
        std::vector<float> data(x);
        {
            orbel::test::RealtimeGuard guard;
            fft.Forward(data.data());
        }
        // Bins are sums of n terms, so the allowed error grows with n.
        double const tol = 1e-5 * n;
        for (unsigned long k = 0; k <= n / 2; ++k) {
            double re = 0, im = 0;  // sum x e^(+2 pi i k m / n)
            for (unsigned long m = 0; m < n; ++m) {
                double const ph = 2 * kPiD * double(k) * double(m) / double(n);
                re += x[m] * std::cos(ph);
                im += x[m] * std::sin(ph);
            }
            // For real input the imaginary parts of bins 0 and n/2 are zero, which is what frees
            // data[1] for the real part of bin n/2. With n = 2 these are the only bins.
            if (k == 0) {
                EXPECT_NEAR(data[0], re, tol);
            } else if (k == n / 2) {
                EXPECT_NEAR(data[1], re, tol);
            } else {
                EXPECT_NEAR(data[2 * k], re, tol) << "bin " << k;
                EXPECT_NEAR(data[2 * k + 1], im, tol) << "bin " << k;
            }
        }
    }
}

// Only sample 0 counts, and its factor is e^0 = 1 in every bin; data[1] is 1 as well because it is
// bin n/2.
TEST(FFT, ImpulseGivesOnesAndZeros) {
    OneShot fft(1024);
    std::vector<float> data(1024, 0.0f);
    data[0] = 1;
    fft.Forward(data.data());
    EXPECT_FLOAT_EQ(data[0], 1);
    EXPECT_FLOAT_EQ(data[1], 1);
    for (int k = 1; k < 512; ++k) {
        EXPECT_FLOAT_EQ(data[2 * k], 1) << k;
        EXPECT_FLOAT_EQ(data[2 * k + 1], 0) << k;
    }
}

TEST(FFT, SineLandsInItsBinWithPositiveExponentSign) {
    // sin(2 pi 5 m / n) has sum x e^(+i...) = +i n/2 at bin 5.
    unsigned const n = 64;
    OneShot fft(n);
    std::vector<float> data(n);
    for (unsigned m = 0; m < n; ++m)
        data[m] = float(std::sin(2 * kPiD * 5 * m / n));
    fft.Forward(data.data());
    EXPECT_NEAR(data[10], 0, 1e-4);
    // Bin 5 sits at data[10] and data[11]; the imaginary part is +32, and would be -32 with a
    // negative exponent.
    EXPECT_NEAR(data[11], n / 2.0, 1e-4);
}

TEST(FFT, LengthThatIsNotAPowerOfTwoIsRefused) {
    for (unsigned long n : {0ul, 1ul, 3ul, 1000ul}) {
        OneShot fft(n);
        EXPECT_FALSE(fft.IsValid()) << n;
        float data[4] = {1, 2, 3, 4};
        // The buffer holds four floats, fewer than the 1000 of the last case, so Forward must
        // return before it touches the data.
        fft.Forward(data);  // untouched
        EXPECT_EQ(data[3], 4);
    }
}
