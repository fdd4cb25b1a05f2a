#include "tessel/zenta/filter/Filter.h"

#include <algorithm>

#include "tessel/tk/FilterDesign.h"

namespace Orbel::Tessel::FX::Zenta::Filter {

namespace {

// Per-stage Q factor by slope: more stages, each one gentler.
float const vcSlopeRatios[3] = {1.0f, 0.5f, 0.25f};

}  // namespace

void Module::Initialize() {
    for (auto& stage : mStages) stage.Initialize();
    mInitialized = true;
    UpdateFilter();
}

void Module::Deinitialize() {
    for (auto& stage : mStages) stage.Deinitialize();
    mInitialized = false;
}

void Module::SetSampleRate(float hz) {
    mSampleRate = hz;
    UpdateFilter();
}

void Module::Reset() { ResetStages(); }

void Module::ResetStages() {
    for (auto& stage : mStages) stage.Reset();
}

void Module::Type(FilterType type) {
    mType = static_cast<FilterType>(std::clamp(static_cast<int>(type), 0, 2));
    UpdateFilter();
    ResetStages();
}

void Module::Slope(FilterSlope slope) {
    mSlope = static_cast<FilterSlope>(std::clamp(static_cast<int>(slope), 0, 2));
    UpdateFilter();
    ResetStages();
}

void Module::Reso(float q) {
    mResonance = q;
    UpdateFilter();
}

void Module::Freq(float hz) {
    mFrequency = hz;
    UpdateFilter();
}

void Module::UpdateFilter() {
    // Without a rate there is nothing to design; SetSampleRate comes back here.
    if (!(mSampleRate > 0.0f)) return;
    // A design at or above half the rate, at or below 0 Hz, or with Q <= 0 is
    // unstable: keep frequency and Q where the biquad stays stable.
    float const top = 0.49f * mSampleRate;
    auto stable = [top](float hz) { return hz >= 1.0f ? std::min(hz, top) : 1.0f; };
    float q = mResonance * vcSlopeRatios[mSlope];
    if (!(q >= 0.01f)) q = 0.01f;
    float b[3], a[2];
    switch (mType) {
        case kLowPass:
            TK::Filter::MakeRBJLowPass(b, a, 1.0f, stable(mFrequency), q, mSampleRate);
            for (auto& stage : mStages) stage.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            break;
        case kHighPass:
            TK::Filter::MakeRBJHighPass(b, a, 1.0f, stable(mFrequency), q, mSampleRate);
            for (auto& stage : mStages) stage.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            break;
        case kBandPass: {
            auto limit = [](float hz) { return hz <= 20.0f ? 20.0f : (hz >= 20000.0f ? 20000.0f : hz); };
            TK::Filter::MakeRBJHighPass(b, a, 1.0f, stable(limit(0.7f * mFrequency)), q, mSampleRate);
            mStages[0].SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            mStages[2].SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            TK::Filter::MakeRBJLowPass(b, a, 1.0f, stable(limit(1.3f * mFrequency)), q, mSampleRate);
            mStages[1].SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            mStages[3].SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            break;
        }
    }
}

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0) return;
    int const stages = mSlope == kSlope12 ? 1 : (mSlope == kSlope24 ? 2 : 4);
    mStages[0].Process(in, out, n);
    for (int s = 1; s < stages; ++s) mStages[s].Process(out, out, n);
}

void Stereo::Initialize() {
    mLeft.Initialize();
    mRight.Initialize();
    mInitialized = true;
}

void Stereo::Deinitialize() {
    mLeft.Deinitialize();
    mRight.Deinitialize();
    mInitialized = false;
}

void Stereo::SetSampleRate(float hz) {
    mSampleRate = hz;
    mLeft.SetSampleRate(hz);
    mRight.SetSampleRate(hz);
}

void Stereo::SetMaxBufferSize(int n) {
    mMaxBufferSize = n;
    mLeft.SetMaxBufferSize(n);
    mRight.SetMaxBufferSize(n);
}

void Stereo::Reset() {
    mLeft.Reset();
    mRight.Reset();
}

void Stereo::Process(float const** in, float** out, int n) {
    mLeft.Process(in[0], out[0], n);
    mRight.Process(in[1], out[1], n);
}

void Stereo::Type(Module::FilterType type) {
    mLeft.Type(type);
    mRight.Type(type);
}

void Stereo::Slope(Module::FilterSlope slope) {
    mLeft.Slope(slope);
    mRight.Slope(slope);
}

void Stereo::Reso(float q) {
    mLeft.Reso(q);
    mRight.Reso(q);
}

void Stereo::Freq(float hz) {
    mLeft.Freq(hz);
    mRight.Freq(hz);
}

}  // namespace Orbel::Tessel::FX::Zenta::Filter
