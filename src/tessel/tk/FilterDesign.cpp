/*
 * Turns filter specifications into digital coefficients, written into the caller's arrays. The
 * first-order makers state an analog transfer function and pass it to Bilinear. The second-order
 * ones work out raw terms from the angular frequency and hand them to Normalise, which applies the
 * gain and divides by a0.
 */
#include "tessel/tk/FilterDesign.h"

#include <cmath>

#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::TK::Filter {

using Utils::kPi;

// Substitutes s = K (1 - z^-1) / (1 + z^-1) and multiplies out the 1 + z^-1, so the num1 and den1
// terms enter the delayed coefficients with their sign flipped. D must not be zero.
void Bilinear(float (&b)[2], float (&a)[1], float num0, float num1, float den0, float den1, float sampleRate) {
    float const K = 2.0f * sampleRate;
    float const D = den0 + K * den1;
    b[0] = (num0 + K * num1) / D;
    b[1] = (num0 - K * num1) / D;
    a[0] = (den0 - K * den1) / D;
}

void MakeAnalogLowPass(float (&b)[2], float (&a)[1], float gain, float freq, float sampleRate) {
    float const w = 2.0f * kPi * freq;
    // w / (w + s): b0 + b1 equals 1 + a1 before the gain, so DC passes at gain.
    Bilinear(b, a, w, 0.0f, w, 1.0f, sampleRate);
    b[0] *= gain;
    b[1] *= gain;
}

void MakeAnalogHighPass(float (&b)[2], float (&a)[1], float gain, float freq, float sampleRate) {
    float const w = 2.0f * kPi * freq;
    // s / (w + s): b0 and b1 cancel, so DC is blocked.
    Bilinear(b, a, 0.0f, 1.0f, w, 1.0f, sampleRate);
    b[0] *= gain;
    b[1] *= gain;
}

namespace {

void Normalise(float (&b)[3], float (&a)[2], float gain, float b0, float b1, float b2, float a0, float a1, float a2) {
    b[0] = gain * (b0 / a0);
    b[1] = gain * (b1 / a0);
    b[2] = gain * (b2 / a0);
    a[0] = a1 / a0;
    a[1] = a2 / a0;
}

float Omega(float freq, float sampleRate) { return 2.0f * kPi * freq / sampleRate; }

}  // namespace

void MakeRBJLowPass(float (&b)[3], float (&a)[2], float gain, float freq, float Q, float sampleRate) {
    float const w0 = Omega(freq, sampleRate);
    float const cs = cosf(w0);
    float const alpha = sinf(w0) / (2.0f * Q);
    Normalise(b, a, gain, (1.0f - cs) / 2.0f, 1.0f - cs, (1.0f - cs) / 2.0f, 1.0f + alpha, -2.0f * cs, 1.0f - alpha);
}

void MakeRBJHighPass(float (&b)[3], float (&a)[2], float gain, float freq, float Q, float sampleRate) {
    float const w0 = Omega(freq, sampleRate);
    float const cs = cosf(w0);
    float const alpha = sinf(w0) / (2.0f * Q);
    Normalise(b, a, gain, (1.0f + cs) / 2.0f, -(1.0f + cs), (1.0f + cs) / 2.0f, 1.0f + alpha, -2.0f * cs, 1.0f - alpha);
}

void MakeRBJPeaking(float (&b)[3], float (&a)[2], float gain, float dBGain, float freq, float Q, float sampleRate) {
    // Dividing by 40 makes A the square root of the linear gain, as the centre response is A * A:
    // 12 dB gives A of about 2 and a peak of about 4.
    float const A = powf(10.0f, dBGain / 40.0f);
    float const w0 = Omega(freq, sampleRate);
    float const cs = cosf(w0);
    float const alpha = sinf(w0) / (2.0f * Q);
    Normalise(b, a, gain, 1.0f + alpha * A, -2.0f * cs, 1.0f - alpha * A, 1.0f + alpha / A, -2.0f * cs,
              1.0f - alpha / A);
}

namespace {

struct Shelf {
    float A, cs, twoSqrtAAlpha;
};

Shelf ShelfTerms(float dBGain, float freq, float S, float sampleRate) {
    float const A = powf(10.0f, dBGain / 40.0f);
    float const w0 = Omega(freq, sampleRate);
    // With S = 1 the (1 / S - 1) term vanishes and the root is sqrt(2). S must not be zero, nor so
    // large that the root's argument goes negative.
    float const alpha = sinf(w0) / 2.0f * sqrtf((A + 1.0f / A) * (1.0f / S - 1.0f) + 2.0f);
    return {A, cosf(w0), 2.0f * sqrtf(A) * alpha};
}

}  // namespace

void MakeRBJLowShelving(float (&b)[3], float (&a)[2], float gain, float dBGain, float freq, float S, float sampleRate) {
    auto const [A, cs, t] = ShelfTerms(dBGain, freq, S, sampleRate);
    Normalise(b, a, gain, A * ((A + 1.0f) - (A - 1.0f) * cs + t), 2.0f * A * ((A - 1.0f) - (A + 1.0f) * cs),
              A * ((A + 1.0f) - (A - 1.0f) * cs - t), (A + 1.0f) + (A - 1.0f) * cs + t,
              -2.0f * ((A - 1.0f) + (A + 1.0f) * cs), (A + 1.0f) + (A - 1.0f) * cs - t);
}

void MakeRBJHighShelving(float (&b)[3], float (&a)[2], float gain, float dBGain, float freq, float S,
                         float sampleRate) {
    // The low shelf mirrored: cs changes sign throughout and so do the middle terms b1 and a1,
    // which moves the boost from DC to half the rate.
    auto const [A, cs, t] = ShelfTerms(dBGain, freq, S, sampleRate);
    Normalise(b, a, gain, A * ((A + 1.0f) + (A - 1.0f) * cs + t), -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cs),
              A * ((A + 1.0f) + (A - 1.0f) * cs - t), (A + 1.0f) - (A - 1.0f) * cs + t,
              2.0f * ((A - 1.0f) - (A + 1.0f) * cs), (A + 1.0f) - (A - 1.0f) * cs - t);
}

}  // namespace Orbel::Tessel::TK::Filter
