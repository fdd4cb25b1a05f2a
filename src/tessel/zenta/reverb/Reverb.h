#pragma once
// Reverb of a deck's effect chain. In reverse mode the wet sound swells from
// nothing to full over every beat and drops back at the next one.

#include "tessel/fx/reverbnimbo/ReverbNimbo.h"
#include "tessel/tk/AlignedBuffer.h"

namespace Orbel::Tessel::FX::Zenta::Reverb {

class Stereo {
public:
    Stereo() = default;
    ~Stereo();
    Stereo(Stereo const&) = delete;
    Stereo& operator=(Stereo const&) = delete;

    void Initialize();
    void Deinitialize();
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n);
    void Reset();
    // in and out may be the same buffers.
    void Process(float const** in, float** out, int n);
    // measurePos: position in the current four-beat bar, 0..1.
    void SetBPM(float bpm, int frame, float measurePos);

    void DryWetMix(float mix);
    void Reverse(bool on);
    void ReverbTime(float seconds);
    // The last time set, in seconds; 0 before any.
    float GetReverbTime() const { return mReverbTime; }

    bool mInitialized = false;
    int mMaxBufferSize = 0;
    float mSampleRate = 0.0f;
    float mTempo = 0.0f;
    float mDryWetMix = 0.0f;
    float mReverbTime = 0.0f;
    bool mReverse = false;
    int mPhase = 0;
    int mBeatLength = 0;
    TK::AlignedBuffer<float> mScratch[2];
    ReverbNimbo::Stereo mCore;

private:
    int CalcBeatLength() const;
    void ProcessReverse(float const* inL, float const* inR, float* outL, float* outR, int n);
};

}  // namespace Orbel::Tessel::FX::Zenta::Reverb
