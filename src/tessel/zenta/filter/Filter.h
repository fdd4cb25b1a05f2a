#pragma once
// Low-, band- or high-pass of 12, 24 or 48 dB per octave: up to four cascaded
// biquads sharing one design.

#include "tessel/tk/Filters.h"
#include "tessel/tk/StereoPair.h"

namespace Orbel::Tessel::FX::Zenta::Filter {

class Module {
public:
    enum FilterType : int { kLowPass = 0, kBandPass = 1, kHighPass = 2 };
    enum FilterSlope : int { kSlope12 = 0, kSlope24 = 1, kSlope48 = 2 };
    static constexpr int kNumStages = 4;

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

    // Type and slope outside 0..2 are clamped to it.
    void Type(FilterType type);
    void Slope(FilterSlope slope);
    void Reso(float q);
    void Freq(float hz);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    TK::Filter::FilterOrder2_NEON mStages[kNumStages];
    float mFrequency = 0.5f;
    float mResonance = 0.5f;
    FilterType mType = kLowPass;
    FilterSlope mSlope = kSlope12;

private:
    friend class Stereo;
    void UpdateFilter();
    void ResetStages();
    // The cascade's length for the slope.
    int NumStages() const;
};

class Stereo : public TK::StereoPair<Module> {
public:
    void Process(float const** in, float** out, int n);

    void Type(Module::FilterType type);
    void Slope(Module::FilterSlope slope);
    void Reso(float q);
    void Freq(float hz);
};

}  // namespace Orbel::Tessel::FX::Zenta::Filter
