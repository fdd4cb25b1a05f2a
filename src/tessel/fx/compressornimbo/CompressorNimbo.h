#pragma once
// Feed-forward compressor: one detector on the mono sum, one gain for both channels.

#include "tessel/tk/EnvelopeFollower.h"

namespace Orbel::Tessel::FX::CompressorNimbo {

class Stereo {
public:
    Stereo() = default;
    ~Stereo() {
        if (mInitialized)
            Deinitialize();
    }
    Stereo(Stereo const&) = delete;
    Stereo& operator=(Stereo const&) = delete;

    void Initialize();
    void Deinitialize();
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n) { mMaxBufferSize = n; }
    void Reset() { mCurrentGain = 1.0f; }
    void Process(float const** in, float** out, int n);

    // 0 leaves the signal alone, 1 holds the level at the threshold; clamped to 0..1.
    void Compression(float amount);
    void MakeUpGain(float dB);
    void Threshold(float dB);
    void Release(float ms);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    float mThreshold = 0.0f;
    float mCompression = 1.0f;
    float mCurrentGain = 1.0f;
    float mMakeUpGain = 1.0f;
    TK::EnvelopeFollower mDetector;
};

}  // namespace Orbel::Tessel::FX::CompressorNimbo
