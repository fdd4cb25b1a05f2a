/*
 * Turns a signal into its smoothed absolute level, one sample at a time. The setters may come in
 * any order, since each stores its value and rebuilds the coefficients that depend on it. Process
 * carries the envelope from block to block.
 */
#include "tessel/tk/EnvelopeFollower.h"

#include <cmath>

#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::TK {

float EnvelopeFollower::Coefficient(float ms, float sampleRate) {
    static float const scThreshold = dB2Linear(-20.0f);
    if (ms <= 0.0f || sampleRate <= 0.0f)
        return 0.0f;
    // At 48000 Hz and 1 ms this is 0.1^(1/48), about 0.953 per sample.
    return powf(scThreshold, 1000.0f / (ms * sampleRate));
}

void EnvelopeFollower::SetSampleRate(float hz) {
    mSampleRate = hz;
    mAttackCoeff = Coefficient(mAttackMs, mSampleRate);
    mReleaseCoeff = Coefficient(mReleaseMs, mSampleRate);
}

void EnvelopeFollower::AttackTime(float ms) {
    mAttackMs = ms;
    mAttackCoeff = Coefficient(mAttackMs, mSampleRate);
}

void EnvelopeFollower::ReleaseTime(float ms) {
    mReleaseMs = ms;
    mReleaseCoeff = Coefficient(mReleaseMs, mSampleRate);
}

void EnvelopeFollower::Process(float const* in, float* out, int n) {
    float env = mEnvelope;
    for (int i = 0; i < n; ++i) {
        float const v = fabsf(in[i]);
        float const coeff = v >= env ? mAttackCoeff : mReleaseCoeff;
        env = v + (env - v) * coeff;
        out[i] = env * mOutputScale;
    }
    mEnvelope = env;
}

}  // namespace Orbel::Tessel::TK
