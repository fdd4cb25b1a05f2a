#pragma once
// Smoothed mean-square meter: the envelope of in² with 1200 ms attack and
// release, and the loudest value since the last read, as an amplitude.

#include "tessel/tk/EnvelopeFollower.h"

namespace Orbel::Tessel::TK::Metering {

class RMS {
public:
    void Initialize();
    void SetSampleRate(float hz);
    void Process(float const* in, int n);
    // Square root of the largest mean square since the last call; resets it.
    float MaxValue();
    void Deinitialize();

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    EnvelopeFollower mFollower;
    float mValue = 0.0f;
    float mMaxValue = 0.0f;
};

}  // namespace Orbel::Tessel::TK::Metering
