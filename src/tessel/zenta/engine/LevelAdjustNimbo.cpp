/*
 * Scales a mono or stereo block by a linear gain and, while the meter is on, follows the peak of
 * the scaled signal. Level converts decibels once and stores the result atomically; Process reads
 * it once per block, so a change takes hold at the next block. The peak is read once and written
 * once per block as well.
 */
#include "tessel/zenta/engine/LevelAdjustNimbo.h"

#include <cmath>

#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::LevelAdjustNimbo {

Module::~Module() {
    if (mInitialized)
        Deinitialize();
}

// At 48000 Hz with blocks of 480 the exponent is 480 / 14400, so 30 blocks multiply the peak by
// 0.1.
void Module::UpdateRelease() {
    // 20 dB per 0.3 s of blocks.
    mPeakReleaseCoeff =
        mSampleRate != 0.0f ? std::pow(0.1f, static_cast<float>(mMaxBufferSize) / (0.3f * mSampleRate)) : 0.0f;
}

void Module::SetSampleRate(float hz) {
    mSampleRate = hz;
    UpdateRelease();
}

void Module::SetMaxBufferSize(int n) {
    if (n == mMaxBufferSize)
        return;
    mMaxBufferSize = n;
    UpdateRelease();
}

void Module::Level(float dB) { mLevel.store(TK::dB2Linear(dB), std::memory_order_relaxed); }

void Module::Process(float const* in, float* out, int n) {
    float const level = mLevel.load(std::memory_order_relaxed);
    if (!mMeterEnabled) {
        for (int j = 0; j < n; ++j)
            out[j] = in[j] * level;
        return;
    }
    // The decay comes before the scan, so a louder sample in this block still sets the peak.
    float peak = mPeak.load(std::memory_order_relaxed) * mPeakReleaseCoeff;
    for (int j = 0; j < n; ++j) {
        float const v = in[j] * level;
        out[j] = v;
        float const a = std::fabs(v);
        if (a > peak)
            peak = a;
    }
    mPeak.store(peak, std::memory_order_relaxed);
}

void Module::Process(float const** in, float** out, int n) {
    float const level = mLevel.load(std::memory_order_relaxed);
    if (!mMeterEnabled) {
        for (int j = 0; j < n; ++j) {
            out[0][j] = in[0][j] * level;
            out[1][j] = in[1][j] * level;
        }
        return;
    }
    float peak = mPeak.load(std::memory_order_relaxed) * mPeakReleaseCoeff;
    for (int j = 0; j < n; ++j) {
        // Both sides are read before either is written, which keeps in-place blocks correct.
        float const l = in[0][j] * level;
        float const r = in[1][j] * level;
        out[0][j] = l;
        out[1][j] = r;
        float const a = (std::fabs(l) + std::fabs(r)) / 2.0f;
        if (a > peak)
            peak = a;
    }
    mPeak.store(peak, std::memory_order_relaxed);
}

}  // namespace Orbel::Tessel::FX::LevelAdjustNimbo
