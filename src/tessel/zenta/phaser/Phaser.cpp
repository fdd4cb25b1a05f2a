#include "tessel/zenta/phaser/Phaser.h"

#include <cstring>

#include "tessel/fx/tempolock/TempoLock.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Phaser {

namespace {

float const gcOutputLevel = TK::dB2Linear(-4.0f);

}  // namespace

void Module::Initialize() {
    float const triangle[3] = {0.0f, 1.0f, 0.0f};
    mSweep.Initialize(triangle, 3, 0.0f, 1.0f, 0.0f, 0.0f);
    for (auto& stage : mStages) stage.Initialize();
    mInitialized = true;
}

void Module::Deinitialize() {
    mSweep.Deinitialize();
    for (auto& stage : mStages) stage.Deinitialize();
    std::vector<std::vector<Coeffs>>().swap(mCoeffs);
    mInitialized = false;
}

void Module::SetSampleRate(float hz) {
    if (hz == mSampleRate && !mCoeffs.empty()) return;
    mSampleRate = hz;
    CalcFilterCoeffs();
}

// The sweep models a resistance from 25000 down to -2000 ohms added to each
// stage's fixed resistors, over the capacitors below; bilinear all-pass stages.
void Module::CalcFilterCoeffs() {
    if (!(mSampleRate > 0.0f)) return;
    float const fixedR[kNumStages] = {2480.02f + 4700.0f, 67.9561f + 4700.0f, 67.9561f + 4700.0f,
                                      67.9561f + 4700.0f};
    float const C[kNumStages] = {1.5e-8f, 2.2e-7f, 4.7e-7f, 4.7e-10f};
    mCoeffs.assign(kNumSets, std::vector<Coeffs>(kNumStages));
    for (int i = 0; i < kNumSets; ++i) {
        float const v = (1.0f - static_cast<float>(i) / 99.0f) * 27000.0f - 2000.0f;
        for (int s = 0; s < kNumStages; ++s) {
            float const R = v + fixedR[s];
            float const k = 2.0f * mSampleRate * R * C[s];
            float const q = 1.0f / (1.0f + k);
            mCoeffs[i][s] = {(1.0f - k) * q, (1.0f + k) * q, (1.0f - k) * q};
        }
    }
}

void Module::Reset() {
    mPhase = 0;
    mFeedback = 0.0f;
}

void Module::SetBPM(float bpm, int, float measurePos) {
    if (bpm != mTempo) {
        mTempo = bpm;
        mPeriod = TempoLock::Period(mTempo, mSpeed, mSampleRate);
    }
    mPhase = TempoLock::PhaseAt(measurePos, mSpeed, mPeriod, mInvertPhase ? mPeriod / 2 : 0);
}

void Module::Int(float intensity) {
    float const v = intensity >= 0.0f ? (intensity <= 1.0f ? intensity : 1.0f) : 0.0f;
    mIntensity = v * 0.767f;
}

void Module::Speed(TK::BPM::TimeDivision division) {
    int const old = mPeriod;
    mSpeed = TempoLock::ClampDivision(division);
    mPeriod = TempoLock::Period(mTempo, mSpeed, mSampleRate);
    mPhase = TempoLock::Rescale(mPhase, old, mPeriod);
}

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0) return;
    if (mCoeffs.empty()) {
        if (in != out) std::memmove(out, in, sizeof(float) * static_cast<unsigned>(n));
        return;
    }
    float const period = static_cast<float>(mPeriod);
    int phase = mPhase;
    float feedback = mFeedback;
    for (int i = 0; i < n; ++i) {
        float position = 0.0f;
        if (mPeriod > 0) {
            if (++phase >= mPeriod) phase = 0;
            position = static_cast<float>(phase) / period;
        }
        int set = static_cast<int>(mSweep.Evaluate(position) * 99.0f);
        set = set < 0 ? 0 : (set >= kNumSets ? kNumSets - 1 : set);
        std::vector<Coeffs> const& coeffs = mCoeffs[set];
        float const x = in[i];
        float v = feedback * mIntensity + x;
        for (int s = 0; s < kNumStages; ++s) {
            mStages[s].SetCoeffsZ(coeffs[s].b0, coeffs[s].b1, coeffs[s].a1);
            mStages[s].Process(&v, &v, 1);
        }
        float const m = v + x;
        feedback = m;
        out[i] = m * gcOutputLevel;
    }
    mPhase = phase;
    mFeedback = feedback;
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

void Stereo::SetBPM(float bpm, int frame, float measurePos) {
    mLeft.SetBPM(bpm, frame, measurePos);
    mRight.SetBPM(bpm, frame, measurePos);
}

void Stereo::InvertPhase(bool on) { mRight.InvertPhase(on); }

void Stereo::Int(float intensity) {
    mLeft.Int(intensity);
    mRight.Int(intensity);
}

void Stereo::Speed(TK::BPM::TimeDivision division) {
    mLeft.Speed(division);
    mRight.Speed(division);
}

}  // namespace Orbel::Tessel::FX::Zenta::Phaser
