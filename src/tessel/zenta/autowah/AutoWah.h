#pragma once
// Tempo-swept wah.
// Not processing yet: audio passes through unchanged, parameters are stored.

#include <cstring>

#include "tessel/tk/BPM.h"

namespace Orbel::Tessel::FX::Zenta::AutoWah {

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

    void Depth(float depth) { mDepth = depth; }
    void Speed(TK::BPM::TimeDivision division) { mSpeed = division; }

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    float mTempo = 0.0f;
    float mDepth = 0.0f;
    TK::BPM::TimeDivision mSpeed = TK::BPM::kDivision1_4;
};

}  // namespace Orbel::Tessel::FX::Zenta::AutoWah
