/*
 * Wraps a delay core with fixed wet and dry levels and drives both of its channels from one tempo,
 * note value and variation. A change to one of the three goes through UpdateDelay, which hands
 * left and right the same values.
 */
#include "tessel/zenta/delay/Delay.h"

#include <cmath>

#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Delay {

namespace {

// The core squares its levels: this gives -3 dB for both wet and dry.
float const gcLevelMinus3dB = std::sqrt(TK::dB2Linear(-3.0f));

}  // namespace

Stereo::~Stereo() {
    if (mInitialized)
        Deinitialize();
}

void Stereo::Initialize() {
    mCore.Initialize();
    mInitialized = true;
}

void Stereo::Deinitialize() {
    mCore.Deinitialize();
    mInitialized = false;
}

void Stereo::SetSampleRate(float hz) {
    mSampleRate = hz;
    mCore.SetSampleRate(hz);
    // -3 dB is a factor of about 0.708, so the core is given its root, about 0.841, and squares it
    // back.
    mCore.Level(gcLevelMinus3dB);
    mCore.LevelDry(gcLevelMinus3dB);
    mCore.BPMSync(true);
}

void Stereo::SetMaxBufferSize(int n) {
    mMaxBufferSize = n;
    mCore.SetMaxBufferSize(n);
}

void Stereo::Reset() { mCore.Reset(); }

void Stereo::Process(float const** in, float** out, int n) { mCore.Process(in, out, n); }

void Stereo::SetBPM(float bpm, int, float) {
    if (bpm == mTempo)
        return;
    mTempo = bpm;
    UpdateDelay();
}

void Stereo::Feedback(float feedback) { mCore.Feedback(feedback); }

void Stereo::Variation(TK::BPM::Tuplet variation) {
    mVariation = variation;
    UpdateDelay();
}

void Stereo::Time(TK::BPM::TimeDivision time) {
    mTime = time;
    UpdateDelay();
}

void Stereo::UpdateDelay() {
    mCore.DelayL(mTempo, mTime, mVariation);
    mCore.DelayR(mTempo, mTime, mVariation);
}

}  // namespace Orbel::Tessel::FX::Zenta::Delay
