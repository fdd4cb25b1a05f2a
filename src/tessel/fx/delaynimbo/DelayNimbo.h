#pragma once
// Tempo-synced echo with a 2300 Hz low-pass in the feedback loop, so every
// repeat is darker than the one before. At most one second of delay.

#include "tessel/tk/BPM.h"
#include "tessel/tk/DelayLine.h"
#include "tessel/tk/Filters.h"
#include "tessel/tk/StereoPair.h"

namespace Orbel::Tessel::FX::DelayNimbo {

class Module {
public:
    Module() = default;
    ~Module();
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize();
    void Deinitialize();
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n);
    void Reset();
    // in and out may be the same buffer.
    void Process(float const* in, float* out, int n);

    void Delay(float bpm, TK::BPM::TimeDivision division, TK::BPM::Tuplet tuplet);
    void BPMSync(bool on);
    void Feedback(float feedback);
    void Level(float level);
    void LevelDry(float level);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mBlockSize = 0;
    float mTempo = 0.0f;
    TK::BPM::TimeDivision mDivision = TK::BPM::kDivision1_8;
    TK::BPM::Tuplet mTuplet = TK::BPM::kStraight;
    bool mTempoSync = false;
    int mMaxDelay = 0;
    float mFeedback = 0.0f;
    float mFeedbackSample = 0.0f;
    float mDryLevel = 1.0f;
    float mWetLevel = 1.0f;
    TK::DelayLine mDelayLine;
    TK::Filter::FilterOrder2 mToneFilter;

private:
    void UpdateDelay();
};

class Stereo : public TK::StereoPair<Module> {
public:
    void Process(float const** in, float** out, int n);

    void Feedback(float feedback);
    void Level(float level);
    void LevelDry(float level);
    void BPMSync(bool on);
    void DelayL(float bpm, TK::BPM::TimeDivision division, TK::BPM::Tuplet tuplet);
    void DelayR(float bpm, TK::BPM::TimeDivision division, TK::BPM::Tuplet tuplet);
};

}  // namespace Orbel::Tessel::FX::DelayNimbo
