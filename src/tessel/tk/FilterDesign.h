#pragma once
// Coefficient makers. Results use y = b0 x + b1 x1 (+ b2 x2) - a1 y1 (- a2 y2),
// a0 normalised to 1 and not stored. Frequencies and rates in Hz; gain is a
// linear factor on the numerator.

namespace Orbel::Tessel::TK::Filter {

// H(s) = (num0 + num1 s) / (den0 + den1 s), K = 2 sampleRate, no prewarping.
void Bilinear(float (&b)[2], float (&a)[1], float num0, float num1, float den0, float den1, float sampleRate);

void MakeAnalogLowPass(float (&b)[2], float (&a)[1], float gain, float freq, float sampleRate);
void MakeAnalogHighPass(float (&b)[2], float (&a)[1], float gain, float freq, float sampleRate);

// R. Bristow-Johnson's Audio EQ Cookbook, single precision.
void MakeRBJLowPass(float (&b)[3], float (&a)[2], float gain, float freq, float Q, float sampleRate);
void MakeRBJHighPass(float (&b)[3], float (&a)[2], float gain, float freq, float Q, float sampleRate);
void MakeRBJPeaking(float (&b)[3], float (&a)[2], float gain, float dBGain, float freq, float Q, float sampleRate);
void MakeRBJLowShelving(float (&b)[3], float (&a)[2], float gain, float dBGain, float freq, float S, float sampleRate);
void MakeRBJHighShelving(float (&b)[3], float (&a)[2], float gain, float dBGain, float freq, float S, float sampleRate);

}  // namespace Orbel::Tessel::TK::Filter
