#pragma once
// Tempo-locked gain gate.
// Not processing yet: audio passes through unchanged, parameters are stored.

#include <cstring>

#include "tessel/tk/BPM.h"

namespace Orbel::Tessel::FX::Zenta::Stutter {

class Module {
public:
    enum CurveType : int { kCurve0 = 0, kCurve1, kCurve2, kCurve3, kCurve4 };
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
    void SetBPM(float bpm, int, float) { mTempo = bpm; }

    void Curve(Module::CurveType curve) { mCurve = curve; }
    void Depth(float depth) { mDepth = depth; }
    void Length(TK::BPM::TimeDivision division) { mLength = division; }

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    float mTempo = 0.0f;
    Module::CurveType mCurve = Module::kCurve0;
    float mDepth = 0.0f;
    TK::BPM::TimeDivision mLength = TK::BPM::kDivision1_4;
};

}  // namespace Orbel::Tessel::FX::Zenta::Stutter
