#pragma once
// Reverb with a reverse swell mode.
// Not processing yet: audio passes through unchanged, parameters are stored.

#include <cstring>

namespace Orbel::Tessel::FX::Zenta::Reverb {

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
    void SetBPM(float bpm, int, float) { mTempo = bpm; }

    void DryWetMix(float mix) { mDryWetMix = mix; }
    void Reverse(bool on) { mReverse = on; }
    void ReverbTime(float seconds) { mReverbTime = seconds; }

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    float mTempo = 0.0f;
    float mDryWetMix = 0.0f;
    bool mReverse = false;
    float mReverbTime = 0.0f;
};

}  // namespace Orbel::Tessel::FX::Zenta::Reverb
