#pragma once
// Feedback comb tuned by delay time or note.
// Not processing yet: audio passes through unchanged, parameters are stored.

#include <cmath>
#include <cstring>

namespace Orbel::Tessel::FX::Zenta::Flanger {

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

    void Feedback(float feedback) { mFeedback = feedback; }
    void Delay(unsigned int semitones) { Delay(1000.0f / (std::exp2(static_cast<float>(semitones) / 12.0f) * 109.99999f)); }
    void Delay(float ms) { mDelay = ms; }

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    float mFeedback = 0.0f;
    float mDelay = 0.0f;
};

}  // namespace Orbel::Tessel::FX::Zenta::Flanger
