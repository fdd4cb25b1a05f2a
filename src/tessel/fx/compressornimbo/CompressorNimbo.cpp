#include "tessel/fx/compressornimbo/CompressorNimbo.h"

#include <cmath>

#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::CompressorNimbo {

void Stereo::Initialize() {
    mDetector.Initialize();
    mInitialized = true;
}

void Stereo::Deinitialize() {
    mDetector.Deinitialize();
    mInitialized = false;
}

void Stereo::SetSampleRate(float hz) {
    if (hz == mSampleRate)
        return;
    mSampleRate = hz;
    mDetector.SetSampleRate(hz);
}

void Stereo::Compression(float amount) { mCompression = amount >= 0.0f ? (amount <= 1.0f ? amount : 1.0f) : 0.0f; }

void Stereo::MakeUpGain(float dB) { mMakeUpGain = TK::dB2Linear(dB); }

void Stereo::Threshold(float dB) { mThreshold = TK::dB2Linear(dB); }

void Stereo::Release(float ms) {
    if (std::isnan(ms))
        return;
    mDetector.ReleaseTime(ms);
}

void Stereo::Process(float const** in, float** out, int n) {
    float const* inL = in[0];
    float const* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    // The detector's loop taken in here, its state in locals: one call per
    // sample was most of the cost.
    TK::EnvelopeFollower& detector = mDetector;
    float const attack = detector.mAttackCoeff, release = detector.mReleaseCoeff, scale = detector.mOutputScale;
    float const threshold = mThreshold, compression = mCompression, makeUp = mMakeUpGain;
    float env = detector.mEnvelope;
    float g = mCurrentGain;
    for (int i = 0; i < n; ++i) {
        float const l = inL[i], r = inR[i];
        float const x = (l + r) * 0.5f;
        // The toolkit follower's own form, env = v + (env - v) * coeff, so that
        // attack and release take the times they are named after.
        float const v = fabsf(x);
        float const coeff = v >= env ? attack : release;
        env = v + (env - v) * coeff;
        float const level = env * scale;
        // Both sides computed, so the choice needs no branch.
        float const reduced = 1.0f - compression + (threshold / level) * compression;
        g = level <= threshold ? 1.0f : reduced;
        float const k = g * makeUp;
        outL[i] = l * k;
        outR[i] = r * k;
    }
    detector.mEnvelope = env;
    mCurrentGain = g;
}

}  // namespace Orbel::Tessel::FX::CompressorNimbo
