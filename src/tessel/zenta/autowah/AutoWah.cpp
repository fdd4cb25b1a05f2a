/*
 * Keeps a phase within a tempo-derived period and gives both channels the same wah position for a
 * whole block. SetBPM sets the phase from the measure position, and Process advances it by the
 * block length.
 */
#include "tessel/zenta/autowah/AutoWah.h"

#include "tessel/fx/tempolock/TempoLock.h"

namespace Orbel::Tessel::FX::Zenta::AutoWah {

void Stereo::Reset() {
    StereoPair::Reset();
    mPhase = 0;
}

void Stereo::SetBPM(float bpm, int, float measurePos) {
    if (bpm != mTempo) {
        mTempo = bpm;
        mPeriod = TempoLock::Period(mTempo, mSpeed, mSampleRate);
    }
    mPhase = TempoLock::PhaseAt(measurePos, mSpeed, mPeriod);
}

void Stereo::Depth(float depth) { mDepth = depth >= 0.0f ? (depth <= 1.0f ? depth : 1.0f) : 0.0f; }

void Stereo::Speed(TK::BPM::TimeDivision division) {
    // The phase counts within the old period, so that length is needed to rescale it.
    int const old = mPeriod;
    mSpeed = TempoLock::ClampDivision(division);
    mPeriod = TempoLock::Period(mTempo, mSpeed, mSampleRate);
    mPhase = TempoLock::Rescale(mPhase, old, mPeriod);
}

void Stereo::Process(float const** in, float** out, int n) {
    if (n <= 0)
        return;
    float w = 0.0f;
    if (mPeriod > 0) {
        mPhase = TempoLock::Advance(mPhase, n, mPeriod);
        // Phase 12000 of 48000 at depth 0.8 gives 0.2.
        w = static_cast<float>(mPhase) / static_cast<float>(mPeriod) * mDepth;
    }
    mLeft.Wah(w);
    mRight.Wah(w);
    WahNimbo::Module::ProcessStereo(mLeft, mRight, in, out, n);
}

}  // namespace Orbel::Tessel::FX::Zenta::AutoWah
