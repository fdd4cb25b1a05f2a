/*
 * Checks the filter design functions against closed formulas, a double-precision version of the
 * cookbook and the frequency responses the designs should have. The coefficients have a0 divided
 * out, so a holds only a1 and a2, or a1 alone for first order. The linear gain multiplies the b
 * side and leaves the a side as it is.
 */
#include "tessel/tk/FilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace Orbel::Tessel::TK::Filter;

namespace {

double const kPiD = 3.14159265358979323846;

// Magnitude of a biquad at frequency f, in double.
double Magnitude(float const (&b)[3], float const (&a)[2], double f, double rate) {
    std::complex<double> const z1 = std::polar(1.0, -2 * kPiD * f / rate);
    std::complex<double> const z2 = z1 * z1;
    return std::abs((double(b[0]) + double(b[1]) * z1 + double(b[2]) * z2) /
                    (1.0 + double(a[0]) * z1 + double(a[1]) * z2));
}

// Independent double-precision cookbook, normalised by a0.
struct Ref {
    double b0, b1, b2, a1, a2;
};

// Lower-case types are low-pass, high-pass and peaking and read qOrS as Q; 'L' and every other
// letter give a shelf and read it as the slope. The linear gain is not included, so callers
// multiply the b values by it.
Ref RefCookbook(char type, double dBGain, double f, double qOrS, double rate) {
    // A is the square root of the amplitude gain, hence the 40: 12 dB gives A = 1.995, and A * A =
    // 3.98 is the full boost.
    double const A = std::pow(10.0, dBGain / 40), w0 = 2 * kPiD * f / rate, cs = std::cos(w0), sn = std::sin(w0);
    double b0, b1, b2, a0, a1, a2;
    if (type == 'l' || type == 'h' || type == 'p') {
        double const alpha = sn / (2 * qOrS);
        if (type == 'l') {
            b0 = (1 - cs) / 2, b1 = 1 - cs, b2 = (1 - cs) / 2, a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
        } else if (type == 'h') {
            b0 = (1 + cs) / 2, b1 = -(1 + cs), b2 = (1 + cs) / 2, a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
        } else {
            b0 = 1 + alpha * A, b1 = -2 * cs, b2 = 1 - alpha * A, a0 = 1 + alpha / A, a1 = -2 * cs, a2 = 1 - alpha / A;
        }
    } else {
        double const alpha = sn / 2 * std::sqrt((A + 1 / A) * (1 / qOrS - 1) + 2), t = 2 * std::sqrt(A) * alpha;
        double const s = type == 'L' ? 1 : -1;  // the high shelf mirrors the signs of the cosine terms
        b0 = A * ((A + 1) - s * (A - 1) * cs + t);
        b1 = s * 2 * A * ((A - 1) - s * (A + 1) * cs);
        b2 = A * ((A + 1) - s * (A - 1) * cs - t);
        a0 = (A + 1) + s * (A - 1) * cs + t;
        a1 = -s * 2 * ((A - 1) + s * (A + 1) * cs);
        a2 = (A + 1) + s * (A - 1) * cs - t;
    }
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

}  // namespace

TEST(FilterDesign, BilinearOfFirstOrderPrototypes) {
    float b[2], a[1];
    MakeAnalogLowPass(b, a, 1, 60, 44100);
    // K is twice the sample rate. The corner goes in as plain 2 pi f, without prewarping.
    float const w = 2.0f * 3.1415927f * 60.0f, K = 88200.0f;
    EXPECT_FLOAT_EQ(b[0], w / (w + K));
    EXPECT_FLOAT_EQ(b[1], w / (w + K));
    EXPECT_FLOAT_EQ(a[0], (w - K) / (w + K));
    // Unity at DC: (b0 + b1) / (1 + a1) = 1.
    EXPECT_NEAR((b[0] + b[1]) / (1 + a[0]), 1.0, 1e-5);

    MakeAnalogHighPass(b, a, 0.5f, 1000, 48000);
    // The zero at DC makes b1 = -b0, whatever the gain of 0.5 does to both.
    EXPECT_NEAR(b[0] + b[1], 0.0f, 1e-7);  // nothing at DC
    double const wh = 2 * kPiD * 1000, Kh = 96000;
    EXPECT_NEAR(b[0], 0.5 * Kh / (wh + Kh), 1e-6);
    EXPECT_NEAR(a[0], (wh - Kh) / (wh + Kh), 1e-6);

    // The prototype is (1 + 2s) / (3 + 4s): b0 = 1 + 2 * 20 = 41, b1 = 1 - 40 = -39, a1 = 3 - 80 =
    // -77, each over D = 3 + 80.
    Bilinear(b, a, 1, 2, 3, 4, 10);  // K = 20, D = 83
    EXPECT_FLOAT_EQ(b[0], 41.0f / 83.0f);
    EXPECT_FLOAT_EQ(b[1], -39.0f / 83.0f);
    EXPECT_FLOAT_EQ(a[0], -77.0f / 83.0f);
}

TEST(FilterDesign, CookbookMatchesDoubleReference) {
    struct Case {
        char type;
        float gain, dBGain, freq, qOrS, rate;
    };
    Case const cases[] = {
        {'l', 1, 0, 1000, 0.707f, 44100},  {'l', 0.5f, 0, 80, 2, 44100},   {'h', 1, 0, 5000, 0.5f, 44100},
        {'h', 2, 0, 30, 0.9f, 48000},      {'p', 1, 6, 2500, 1.2f, 44100}, {'p', 1, -24, 300, 0.3f, 44100},
        {'L', 1, -10, 250, 0.7f, 44100},   {'L', 1, 12, 100, 1, 44100},    {'H', 1, -40, 4000, 0.7f, 44100},
        {'H', 0.8f, 8, 8000, 0.5f, 44100},
    };
    for (auto const& c : cases) {
        float b[3], a[2];
        switch (c.type) {
            case 'l': MakeRBJLowPass(b, a, c.gain, c.freq, c.qOrS, c.rate); break;
            case 'h': MakeRBJHighPass(b, a, c.gain, c.freq, c.qOrS, c.rate); break;
            case 'p': MakeRBJPeaking(b, a, c.gain, c.dBGain, c.freq, c.qOrS, c.rate); break;
            case 'L': MakeRBJLowShelving(b, a, c.gain, c.dBGain, c.freq, c.qOrS, c.rate); break;
            default: MakeRBJHighShelving(b, a, c.gain, c.dBGain, c.freq, c.qOrS, c.rate); break;
        }
        Ref const r = RefCookbook(c.type, c.dBGain, c.freq, c.qOrS, c.rate);
        // Single precision with sinf/cosf/powf: a few ulps of the largest coefficient.
        double const tol = 2e-5 * std::max(1.0, std::abs(c.gain * r.b0));
        SCOPED_TRACE(testing::Message() << c.type << " " << c.freq << " Hz");
        EXPECT_NEAR(b[0], c.gain * r.b0, tol);
        EXPECT_NEAR(b[1], c.gain * r.b1, tol);
        EXPECT_NEAR(b[2], c.gain * r.b2, tol);
        EXPECT_NEAR(a[0], r.a1, 2e-5);
        EXPECT_NEAR(a[1], r.a2, 2e-5);
    }
}

TEST(FilterDesign, CookbookResponsesAtTheirCorners) {
    float b[3], a[2];
    // At 0 dB A is 1, so numerator and denominator are the same and the filter passes its input
    // unchanged.
    MakeRBJPeaking(b, a, 1, 0, 1000, 0.7f, 44100);
    EXPECT_FLOAT_EQ(b[0], 1.0f);
    EXPECT_FLOAT_EQ(b[1], a[0]);
    EXPECT_FLOAT_EQ(b[2], a[1]);

    MakeRBJLowShelving(b, a, 1, -10, 250, 0.7f, 44100);
    EXPECT_NEAR(20 * std::log10(Magnitude(b, a, 0, 44100)), -10.0, 1e-3);
    // A low shelf leaves the top of the band alone, so its gain there is 0 dB.
    EXPECT_NEAR(20 * std::log10(Magnitude(b, a, 20000, 44100)), 0.0, 0.05);

    MakeRBJHighShelving(b, a, 1, 6, 5000, 1, 44100);
    // Just below half the rate, 22050 Hz, where the high shelf has reached its full gain.
    EXPECT_NEAR(20 * std::log10(Magnitude(b, a, 22049, 44100)), 6.0, 0.01);
    EXPECT_NEAR(Magnitude(b, a, 0, 44100), 1.0, 1e-4);

    MakeRBJLowPass(b, a, 1, 1000, 0.70710678f, 44100);
    EXPECT_NEAR(Magnitude(b, a, 0, 44100), 1.0, 1e-4);
    // With Q = 1 / sqrt(2) the gain at the corner equals Q, which is -3.01 dB.
    EXPECT_NEAR(20 * std::log10(Magnitude(b, a, 1000, 44100)), -3.01, 0.02);

    MakeRBJHighPass(b, a, 0.5f, 1000, 0.70710678f, 44100);
    // At half the rate the high-pass passes everything, so only the linear gain of 0.5 remains.
    EXPECT_NEAR(Magnitude(b, a, 22050, 44100), 0.5, 1e-4);
    EXPECT_NEAR(Magnitude(b, a, 0, 44100), 0.0, 1e-6);
}
