/*
 * Declares a mono gate and a stereo pair built from two of them. The setters and the tempo fix the
 * gate's shape and period, and Process applies it while advancing the phase. Initialize has to
 * come before Process, which reads the curves it fills.
 */
#pragma once
// A gain gate locked to the deck's tempo, shaped by one of five curves.

#include "tessel/tk/BPM.h"
#include "tessel/tk/LinearInterpCurve.h"
#include "tessel/tk/StereoPair.h"

namespace Orbel::Tessel::FX::Zenta::Stutter {

class Module {
public:
    // The values index mCurves. A curve added here also needs a higher kNumCurves, a case in
    // GateValue (otherwise it gets the random table) and a wider clamp in Curve.
    enum CurveType : int { kCurveCosine = 0, kCurveTriangle, kCurveRamp, kCurveRectangle, kCurveRandom };
    static constexpr int kNumCurves = 5;

    Module() = default;
    ~Module() {
        // Skips the work when Deinitialize was already called.
        if (mInitialized)
            Deinitialize();
    }
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize();
    void Deinitialize();
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n) { mMaxBufferSize = static_cast<unsigned>(n); }
    void Reset() { mPhase = 0; }
    void Process(float const* in, float* out, int n);
    void SetBPM(float bpm, int frame, float measurePos);

    // Curve 0..4, depth 0..1 and length 0..5 are clamped to their ranges.
    void Curve(CurveType curve);
    void Depth(float depth);
    void Length(TK::BPM::TimeDivision division);

    bool mInitialized = false;
    unsigned mMaxBufferSize = 0;
    float mSampleRate = 0.0f;
    float mTempo = 0.0f;
    TK::BPM::TimeDivision mLength = TK::BPM::kDivision1_4;
    // At 0 the gain is 1 throughout, so the gate passes its input unchanged until a depth is set.
    float mDepth = 0.0f;
    CurveType mCurve = kCurveCosine;
    // Samples into the current cycle; Process leaves it below mPeriod, or at 0 when there is no
    // period.
    int mPhase = 0;
    int mPeriod = 0;
    TK::LinearInterpCurve mCurves[kNumCurves];

private:
    void UpdatePeriod();
};

class Stereo : public TK::StereoPair<Module> {
public:
    void Process(float const** in, float** out, int n);
    void SetBPM(float bpm, int frame, float measurePos);

    void Curve(Module::CurveType curve);
    void Depth(float depth);
    void Length(TK::BPM::TimeDivision division);
};

}  // namespace Orbel::Tessel::FX::Zenta::Stutter
