#pragma once
// Drive, tone low-pass and asymmetric clipping.
// Not processing yet: audio passes through unchanged, parameters are stored.

#include <cstring>

namespace Orbel::Tessel::FX::Zenta::Fuzz {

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

    void Boost(bool on) { mBoost = on; }
    void Cutoff(float cutoff) { mCutoff = cutoff; }
    void Drive(float drive) { mDrive = drive; }

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    bool mBoost = false;
    float mCutoff = 0.0f;
    float mDrive = 0.0f;
};

}  // namespace Orbel::Tessel::FX::Zenta::Fuzz
