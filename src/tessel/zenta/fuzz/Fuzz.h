#pragma once
// Drive gain and tone low-pass, then an asymmetric clipping curve: a soft sine
// below zero, hard-limited at 0.6 of that level above.

#include "tessel/tk/Filters.h"
#include "tessel/tk/LinearInterpCurve.h"
#include "tessel/tk/StereoPair.h"

namespace Orbel::Tessel::FX::Zenta::Fuzz {

class Module {
public:
    Module() = default;
    ~Module() {
        if (mInitialized)
            Deinitialize();
    }
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize();
    void Deinitialize();
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n) { mMaxBufferSize = n; }
    void Reset();
    void Process(float const* in, float* out, int n);

    void Boost(bool on);
    // 0..1, clamped: corner cutoff^3 x 11200 + 800 Hz.
    void Cutoff(float cutoff);
    // 0..1, clamped: (9 d^2 + 6) dB.
    void Drive(float drive);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    float mDriveGain = 1.0f;
    float mCutoff = 0.0f;
    float mBoost = 0.0f;
    TK::Filter::FilterOrder1_NEON mToneFilter;
    TK::LinearInterpCurve mClipper;

private:
    friend class Stereo;
    void UpdateTone();
    // The clipping curve over the block, in place.
    void Clip(float* io, int n) const;
};

class Stereo : public TK::StereoPair<Module> {
public:
    void Process(float const** in, float** out, int n);

    void Boost(bool on);
    void Cutoff(float cutoff);
    void Drive(float drive);
};

}  // namespace Orbel::Tessel::FX::Zenta::Fuzz
