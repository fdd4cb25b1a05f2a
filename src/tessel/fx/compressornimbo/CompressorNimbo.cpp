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
    if (hz == mSampleRate) return;
    mSampleRate = hz;
    mDetector.SetSampleRate(hz);
}

void Stereo::Compression(float amount) { mCompression = amount >= 0.0f ? (amount <= 1.0f ? amount : 1.0f) : 0.0f; }

void Stereo::MakeUpGain(float dB) { mMakeUpGain = TK::dB2Linear(dB); }

void Stereo::Threshold(float dB) { mThreshold = TK::dB2Linear(dB); }

void Stereo::Release(float ms) {
    if (std::isnan(ms)) return;
    mDetector.ReleaseTime(ms);
}

void Stereo::Process(float const** in, float** out, int n) {
    float const* inL = in[0];
    float const* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    float g = mCurrentGain;
    for (int i = 0; i < n; ++i) {
        float const l = inL[i], r = inR[i];
        float const x = (l + r) * 0.5f;
        // The toolkit follower's own form, env = v + (env - v) * coeff, so that
        // attack and release take the times they are named after.
        float level;
        mDetector.Process(&x, &level, 1);
        g = level <= mThreshold ? 1.0f : 1.0f - mCompression + (mThreshold / level) * mCompression;
        float const k = g * mMakeUpGain;
        outL[i] = l * k;
        outR[i] = r * k;
    }
    mCurrentGain = g;
}

}  // namespace Orbel::Tessel::FX::CompressorNimbo
