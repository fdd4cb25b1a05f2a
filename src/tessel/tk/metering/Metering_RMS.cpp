/*
 * Squares the input, smooths it with one envelope follower and holds the largest smoothed value
 * until MaxValue reads it. The envelope carries over between calls, so a signal may arrive in
 * blocks of different lengths.
 */
#include "tessel/tk/metering/Metering_RMS.h"

#include <cmath>

namespace Orbel::Tessel::TK::Metering {

void RMS::Initialize() {
    mFollower.Initialize();
    mFollower.AttackTime(1200.0f);
    mFollower.ReleaseTime(1200.0f);
    mInitialized = true;
}

void RMS::SetSampleRate(float hz) {
    mSampleRate = hz;
    mFollower.SetSampleRate(hz);
}

void RMS::Process(float const* in, int n) {
    float e = mFollower.mEnvelope;
    float const attack = mFollower.mAttackCoeff;
    float const release = mFollower.mReleaseCoeff;
    float const scale = mFollower.mOutputScale;
    float value = mValue;
    float maximum = mMaxValue;
    for (int i = 0; i < n; ++i) {
        float const s = in[i] * in[i];
        // The coefficient is the share of the distance to s that remains: with 0.9, e = 1 and s =
        // 0 give 0.9.
        e = s + (e - s) * (s >= e ? attack : release);
        value = e * scale;
        if (value > maximum)
            maximum = value;
    }
    mFollower.mEnvelope = e;
    mValue = value;
    mMaxValue = maximum;
}

float RMS::MaxValue() {
    float const v = std::sqrt(mMaxValue);
    mMaxValue = 0.0f;
    return v;
}

void RMS::Deinitialize() {
    mFollower.Deinitialize();
    mInitialized = false;
}

}  // namespace Orbel::Tessel::TK::Metering
