/*
 * Runs a stereo reverb core and, in reverse mode, multiplies its wet output by a linear ramp that
 * restarts with each beat. Normally the core does the dry/wet mix itself; in reverse it runs fully
 * wet into scratch buffers and the dry input is blended in here. The ramp follows a sample phase
 * within the beat length, which comes from tempo and sample rate and is 0 while they give no beat.
 */
#include "tessel/zenta/reverb/Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tessel/tk/BPM.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Reverb {

namespace {

float const gcRevWetBoost = TK::dB2Linear(3.0f);

// A beat longer than this (a tempo far below any song's) is cut to it, so
// beat lengths and phases always fit an int.
constexpr float gcMaxBeatLength = 1073741824.0f;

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
    for (auto& s : mScratch)
        s.Free();
    mInitialized = false;
}

// Returns 0 when there is no usable beat; the negated tests send NaN there too. The added half
// makes the cast round to nearest, and fmin cuts even an infinite length before the cast.
int Stereo::CalcBeatLength() const {
    if (!(mTempo > 0.0f))
        return 0;
    float const samples =
        TK::BPM::CalcDelayInSamples(mTempo, TK::BPM::kDivision1_4, TK::BPM::kStraight, mSampleRate) + 0.5f;
    if (!(samples >= 1.0f))
        return 0;
    return static_cast<int>(std::fmin(samples, gcMaxBeatLength));
}

void Stereo::SetSampleRate(float hz) {
    mSampleRate = hz;
    mCore.SetSampleRate(hz);
    mCore.Color(0.7f);
    int const oldLength = mBeatLength;
    mBeatLength = CalcBeatLength();
    if (oldLength <= 0 || mBeatLength <= 0) {
        mPhase = 0;
        return;
    }
    // 64-bit: at 1 BPM a beat is millions of samples and the product overflows an int.
    std::int64_t const num = mBeatLength >> 3;
    // Both lengths are scaled down by 8: going from 24000 to 22050 samples, phase 12000 becomes
    // 12000 * 2756 / 3000 = 11024. An old beat under 8 samples makes den 0, so the full lengths
    // are used then.
    std::int64_t const den = oldLength >> 3;
    std::int64_t phase = den > 0 ? std::int64_t{mPhase} * num / den : std::int64_t{mPhase} * mBeatLength / oldLength;
    // The shifts can overshoot the new beat: from 15 to 8 samples the ratio is 1 / 1, so phase 14
    // stays 14 and wraps to 6.
    mPhase = static_cast<int>(phase % mBeatLength);
}

void Stereo::SetMaxBufferSize(int n) {
    mMaxBufferSize = n;
    std::size_t const size = n > 0 ? static_cast<std::size_t>(n) : 0;
    for (auto& s : mScratch)
        s.Allocate(size);
    mCore.SetMaxBufferSize(n);
    mCore.Color(0.7f);
}

void Stereo::Reset() {
    mPhase = 0;
    mCore.Reset();
}

void Stereo::SetBPM(float bpm, int, float measurePos) {
    if (bpm != mTempo) {
        mTempo = bpm;
        mBeatLength = CalcBeatLength();
    }
    if (mBeatLength <= 0) {
        mPhase = 0;
        return;
    }
    // Position 0.375 with a 24000-sample beat is sample 36000 of the bar, which wraps to 12000
    // within its beat.
    double const pos = std::trunc(static_cast<double>(measurePos * 4.0f * static_cast<float>(mBeatLength) + 0.5f));
    if (!std::isfinite(pos)) {
        mPhase = 0;
        return;
    }
    double wrapped = std::fmod(pos, static_cast<double>(mBeatLength));
    if (wrapped < 0.0)
        wrapped += mBeatLength;
    mPhase = std::min(static_cast<int>(wrapped), mBeatLength - 1);
}

void Stereo::DryWetMix(float mix) {
    if (!(mix >= 0.0f))
        mix = 0.0f;
    mDryWetMix = std::fmin(mix, 1.0f);
}

void Stereo::Reverse(bool on) { mReverse = on; }

void Stereo::ReverbTime(float seconds) {
    // The core keeps its decay when given NaN.
    if (!std::isnan(seconds))
        mReverbTime = seconds;
    mCore.DecayTime(seconds);
}

void Stereo::Process(float const** in, float** out, int n) {
    if (n <= 0)
        return;
    if (!mReverse) {
        // Set on each call because the reverse path leaves the core fully wet.
        mCore.Mix(mDryWetMix);
        mCore.Process(in, out, n);
        return;
    }
    if (mScratch[0].mpBuffer == nullptr || mScratch[1].mpBuffer == nullptr || mMaxBufferSize <= 0) {
        for (int c = 0; c < 2; ++c)
            if (in[c] != out[c])
                std::memmove(out[c], in[c], sizeof(float) * static_cast<unsigned>(n));
        return;
    }
    mCore.Mix(1.0f);
    // Blocks longer than the scratch buffers go through in pieces; mPhase carries the ramp from
    // one to the next.
    for (int done = 0; done < n; done += mMaxBufferSize) {
        int const chunk = std::min(mMaxBufferSize, n - done);
        ProcessReverse(in[0] + done, in[1] + done, out[0] + done, out[1] + done, chunk);
    }
}

void Stereo::ProcessReverse(float const* inL, float const* inR, float* outL, float* outR, int n) {
    float* s[2] = {mScratch[0].mpBuffer, mScratch[1].mpBuffer};
    float const* coreIn[2] = {inL, inR};
    // The core writes to scratch so that the dry input survives when in and out are the same
    // buffers.
    mCore.Process(coreIn, s, n);
    float const mix = mDryWetMix;
    float const dry = 1.0f - mix;
    int const length = mBeatLength;
    if (length <= 0) {
        // No beat known yet: the swell stays at its start, silent.
        for (int i = 0; i < n; ++i) {
            outL[i] = dry * inL[i];
            outR[i] = dry * inR[i];
        }
        return;
    }
    float const r = 1.0f / static_cast<float>(length);
    int phase = mPhase;
    for (int i = 0; i < n; ++i) {
        // The phase steps before use: from 0 with a length of 4 the ramp reads 0.25, 0.5, 0.75, 0.
        phase = phase + 1 >= length ? 0 : phase + 1;
        float const ramp = static_cast<float>(phase) * r;
        outL[i] = dry * inL[i] + mix * ramp * s[0][i] * gcRevWetBoost;
        outR[i] = dry * inR[i] + mix * ramp * s[1][i] * gcRevWetBoost;
    }
    mPhase = phase;
}

}  // namespace Orbel::Tessel::FX::Zenta::Reverb
