#include "tessel/zenta/fuzz/Fuzz.h"

#include <array>
#include <cmath>

#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Fuzz {

namespace {

float const gcOutLevel = TK::dB2Linear(-9.0f);

// -1..1 in steps of 0.1.
std::array<float, 21> const gcClipperTable = [] {
    float const angles[10] = {-1.5707964f,  -1.4137167f,  -1.2566371f,  -1.0995574f,  -0.94247788f,
                              -0.78539819f, -0.62831855f, -0.47123894f, -0.31415927f, -0.15707964f};
    std::array<float, 21> t{};
    for (int k = 0; k < 10; ++k) t[k] = gcOutLevel * std::sin(angles[k]);
    t[10] = 0.0f;
    for (int k = 11; k <= 15; ++k) t[k] = gcOutLevel * (0.1f * static_cast<float>(k - 10));
    for (int k = 16; k <= 20; ++k) t[k] = gcOutLevel * 0.6f;
    return t;
}();

float Clamp01(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

}  // namespace

void Module::Initialize() {
    mToneFilter.Initialize();
    mClipper.Initialize(gcClipperTable.data(), static_cast<unsigned>(gcClipperTable.size()), -1.0f, 1.0f, 0.0f,
                        0.0f);
    mInitialized = true;
    UpdateTone();
}

void Module::Deinitialize() {
    mClipper.Deinitialize();
    mToneFilter.Deinitialize();
    mInitialized = false;
}

void Module::SetSampleRate(float hz) {
    if (hz == mSampleRate) return;
    mSampleRate = hz;
    UpdateTone();
}

void Module::Reset() { mToneFilter.Reset(); }

void Module::Boost(bool on) {
    mBoost = on ? 1.0f : 0.0f;
    UpdateTone();
}

void Module::Cutoff(float cutoff) {
    mCutoff = Clamp01(cutoff);
    UpdateTone();
}

void Module::Drive(float drive) {
    float const d = Clamp01(drive);
    mDriveGain = TK::dB2Linear(9.0f * d * d + 6.0f);
    UpdateTone();
}

void Module::UpdateTone() {
    if (!(mSampleRate > 0.0f)) return;
    float b[2], a[1];
    float const gain = mDriveGain * (mBoost != 0.0f ? 2.0f : 1.0f);
    float const corner = mCutoff * mCutoff * mCutoff * 11200.0f + 800.0f;
    TK::Filter::MakeAnalogLowPass(b, a, gain, corner, mSampleRate);
    mToneFilter.SetCoeffsZ(b[0], b[1], a[0]);
}

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0) return;
    mToneFilter.Process(in, out, n);
    for (int i = 0; i < n; ++i) {
        // The curve is flat past +-1, so holding the input there changes nothing,
        // and a NaN or infinity never reaches the curve's bin index.
        float const v = out[i];
        out[i] = mClipper.Evaluate(v >= -1.0f ? (v <= 1.0f ? v : 1.0f) : (v < -1.0f ? -1.0f : 0.0f));
    }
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

void Stereo::Boost(bool on) {
    mLeft.Boost(on);
    mRight.Boost(on);
}

void Stereo::Cutoff(float cutoff) {
    mLeft.Cutoff(cutoff);
    mRight.Cutoff(cutoff);
}

void Stereo::Drive(float drive) {
    mLeft.Drive(drive);
    mRight.Drive(drive);
}

}  // namespace Orbel::Tessel::FX::Zenta::Fuzz
