#pragma once
// Bit and sample-rate reduction.
// Not processing yet: audio passes through unchanged, parameters are stored.

#include <cstring>

namespace Orbel::Tessel::FX::Zenta::Crusher {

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

    void Gain(float dB) { mGain = dB; }
    void Decimation(int n) { mDecimation = n; }
    void Resolution(int bits) { mResolution = bits; }

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    float mGain = 20.0f;
    int mDecimation = 2;
    int mResolution = 12;
};

}  // namespace Orbel::Tessel::FX::Zenta::Crusher
