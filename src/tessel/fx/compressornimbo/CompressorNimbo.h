#pragma once
// Feed-forward compressor, one gain for both channels.
// Not processing yet: audio passes through unchanged, parameters are stored.

#include <cstring>

namespace Orbel::Tessel::FX::CompressorNimbo {

class Stereo {
public:
    Stereo() = default;
    ~Stereo() {
        if (mInitialized) Deinitialize();
    }
    Stereo(Stereo const&) = delete;
    Stereo& operator=(Stereo const&) = delete;

    void Initialize() { mInitialized = true; }
    void Deinitialize() { mInitialized = false; }
    void SetSampleRate(float hz) { mSampleRate = hz; }
    void SetMaxBufferSize(int n) { mMaxBufferSize = n; }
    void Reset() {}
    void Process(float const** in, float** out, int n) {
        if (n <= 0) return;
        for (int c = 0; c < 2; ++c)
            if (in[c] != out[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<unsigned>(n));
    }

    void Compression(float amount) { mCompression = amount; }
    void MakeUpGain(float dB) { mMakeUpGain = dB; }
    void Threshold(float dB) { mThreshold = dB; }
    void Release(float ms) { mRelease = ms; }

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    float mCompression = 1.0f;
    float mMakeUpGain = 0.0f;
    float mThreshold = 0.0f;
    float mRelease = 250.0f;
};

}  // namespace Orbel::Tessel::FX::CompressorNimbo
