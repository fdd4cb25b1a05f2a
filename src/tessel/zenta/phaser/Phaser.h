#pragma once
// Four first-order all-pass stages with feedback, swept by a triangle locked
// to the deck's tempo; the 100 stage settings are a table built per rate.

#include <vector>

#include "tessel/tk/BPM.h"
#include "tessel/tk/Filters.h"
#include "tessel/tk/LinearInterpCurve.h"
#include "tessel/tk/StereoPair.h"

namespace Orbel::Tessel::FX::Zenta::Phaser {

class Module {
public:
    struct Coeffs {
        float b0, b1, a1;
    };
    static constexpr int kNumStages = 4;
    static constexpr int kNumSets = 100;

    Module() = default;
    ~Module() {
        if (mInitialized)
            Deinitialize();
    }
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize();
    void Deinitialize();
    // Builds the table for a new rate (or when it is empty); an unchanged rate does nothing.
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n) { mMaxBufferSize = n; }
    void Reset();
    void Process(float const* in, float* out, int n);
    void SetBPM(float bpm, int frame, float measurePos);

    void InvertPhase(bool on) { mInvertPhase = on; }
    // 0..1, clamped: feedback gain value x 0.767.
    void Int(float intensity);
    // 0..5, clamped.
    void Speed(TK::BPM::TimeDivision division);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    float mTempo = 0.0f;
    TK::BPM::TimeDivision mSpeed = TK::BPM::kDivision1_4;
    int mPhase = 0;
    int mPeriod = 0;
    float mIntensity = 0.0f;
    float mFeedback = 0.0f;
    bool mInvertPhase = false;
    std::vector<std::vector<Coeffs>> mCoeffs;
    TK::Filter::FilterOrder1_NEON mStages[kNumStages];
    TK::LinearInterpCurve mSweep;

private:
    friend class Stereo;
    void CalcFilterCoeffs();
    bool StagesReady() const;
    // Steps the sweep one sample: the stage settings for it.
    Coeffs const* NextSet(int& phase) const;
    void StoreStages(float const* x1, float const* y1, Coeffs const* last);
    void ProcessUnprepared(float const* in, float* out, int n);
};

class Stereo : public TK::StereoPair<Module> {
public:
    void Process(float const** in, float** out, int n);
    void SetBPM(float bpm, int frame, float measurePos);

    // The right channel only: its sweep runs half a period from the left's.
    void InvertPhase(bool on);
    void Int(float intensity);
    void Speed(TK::BPM::TimeDivision division);
};

}  // namespace Orbel::Tessel::FX::Zenta::Phaser
