#pragma once
// Tempo to delay conversion for tempo-locked effects.

namespace Orbel::Tessel::TK::BPM {

// Note values: index into the division factors 8, 4, 2, 1, 0.5, 0.25.
using TimeDivision = int;
inline constexpr TimeDivision kDivision1_32 = 0;
inline constexpr TimeDivision kDivision1_16 = 1;
inline constexpr TimeDivision kDivision1_8 = 2;
inline constexpr TimeDivision kDivision1_4 = 3;  // one beat
inline constexpr TimeDivision kDivision1_2 = 4;
inline constexpr TimeDivision kDivision1_1 = 5;
inline constexpr int kNumDivisions = 6;

using Tuplet = int;
inline constexpr Tuplet kStraight = 0;
inline constexpr Tuplet kDotted = 1;   // x 1.5
inline constexpr Tuplet kTriplet = 2;  // x 2/3

extern float const scDivisionFactors[kNumDivisions];

// Length of the note value in samples; a division outside the table is clamped to it.
float CalcDelayInSamples(float bpm, TimeDivision division, Tuplet tuplet, float sampleRate);

}  // namespace Orbel::Tessel::TK::BPM
