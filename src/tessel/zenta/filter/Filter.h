#pragma once
// Low-, band- or high-pass filter.
// Not processing yet: audio passes through unchanged, parameters are stored.

#include <cstring>

namespace Orbel::Tessel::FX::Zenta::Filter {

class Module {
public:
    enum FilterType : int { kLowPass = 0, kBandPass = 1, kHighPass = 2 };
    enum FilterSlope : int { kSlope12 = 0, kSlope24 = 1, kSlope48 = 2 };
};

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

    void Type(Module::FilterType type) { mType = type; }
    void Slope(Module::FilterSlope slope) { mSlope = slope; }
    void Reso(float q) { mReso = q; }
    void Freq(float hz) { mFreq = hz; }

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    Module::FilterType mType = Module::kLowPass;
    Module::FilterSlope mSlope = Module::kSlope12;
    float mReso = 0.5f;
    float mFreq = 0.5f;
};

}  // namespace Orbel::Tessel::FX::Zenta::Filter
