#pragma once
// Tempo-synchronised echo of a deck's effect chain: the note value and its
// variation (straight, dotted, triplet) at the deck's tempo set the delay.

#include "tessel/fx/delaynimbo/DelayNimbo.h"
#include "tessel/tk/BPM.h"

namespace Orbel::Tessel::FX::Zenta::Delay {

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
    // The delay follows only a tempo that differs from the stored one.
    void SetBPM(float bpm, int frame, float measurePos);

    void Feedback(float feedback);
    float GetFeedback() const { return mCore.mLeft.mFeedback; }
    void Variation(TK::BPM::Tuplet variation);
    void Time(TK::BPM::TimeDivision time);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    float mTempo = 120.0f;
    TK::BPM::TimeDivision mTime = TK::BPM::kDivision1_8;
    TK::BPM::Tuplet mVariation = TK::BPM::kStraight;
    DelayNimbo::Stereo mCore;

private:
    void UpdateDelay();
};

}  // namespace Orbel::Tessel::FX::Zenta::Delay
