/*
 * Converts a note length at a given tempo into samples.
 */
#include "tessel/tk/BPM.h"

namespace Orbel::Tessel::TK::BPM {

float const scDivisionFactors[kNumDivisions] = {8.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f};

float CalcDelayInSamples(float bpm, TimeDivision division, Tuplet tuplet, float sampleRate) {
    if (division < 0)
        division = 0;
    if (division >= kNumDivisions)
        division = kNumDivisions - 1;
    float base = 60.0f;
    if (tuplet == kDotted)
        base = 90.0f;
    else if (tuplet == kTriplet)
        base = 40.0f;
    // A dotted eighth at 120 BPM and 48000 Hz is 90 / (120 * 2) * 48000 = 18000 samples.
    return base / (bpm * scDivisionFactors[division]) * sampleRate;
}

}  // namespace Orbel::Tessel::TK::BPM
