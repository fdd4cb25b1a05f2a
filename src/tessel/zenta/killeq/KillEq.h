#pragma once
// Three-band kill equaliser: low shelf 250 Hz, peak 900 Hz, high shelf 3 kHz,
// each band four (steep) or three (gentle) identical biquads sharing its gain.

#include "tessel/tk/Filters.h"

namespace Orbel::Tessel::FX::Zenta::KillEq {

class Module {
public:
    enum Band { kLow = 0, kMid = 1, kHigh = 2, kNumBands = 3 };
    static constexpr int kNumStages = 4;

    Module() = default;
    ~Module();
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize();
    void Deinitialize();
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n);
    void Low(float dB);
    void Mid(float dB);
    void High(float dB);
    void Steep(bool on);
    // in and out may be the same buffer.
    void Process(float const* in, float* out, int n);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    TK::Filter::FilterOrder2_NEON mFilter[kNumBands][kNumStages];
    float mLow = 0.0f;
    float mMid = 0.0f;
    float mHigh = 0.0f;
    bool mSteep = true;

private:
    friend class Stereo;
    void UpdateBand(int band);
    // The stages the signal goes through, in order; returns how many.
    int ActiveStages(TK::Filter::FilterOrder2_NEON** stages);
};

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
    void Low(float dB);
    void Mid(float dB);
    void High(float dB);
    void Steep(bool on);
    void Process(float const** in, float** out, int n);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    Module mFilters[2];
};

}  // namespace Orbel::Tessel::FX::Zenta::KillEq
