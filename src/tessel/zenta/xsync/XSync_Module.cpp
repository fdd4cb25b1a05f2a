/*
 * Follows the rectified, low-passed input to tell silence from signal and to estimate a tempo.
 * Process filters small chunks on the stack, counts quiet samples and hands every 128th envelope
 * value to TakeValue, which stores it and advances the lag search by one step. Results leave
 * through two relaxed atomics; SetSampleRate supplies the filter, lag range and idle time that
 * this relies on.
 */
#include "tessel/zenta/xsync/XSync_Module.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::XSync {

namespace {
float const gcIdleThreshold = TK::dB2Linear(-30.0f);
int const gcChunk = 64;
}  // namespace

void Module::Initialize() {
    mCorrelationData[0].Allocate(kRingSize);
    mCorrelationData[1].Allocate(kRingSize);
    mLP.Initialize();
    // If an allocation or the filter fails, this stays false and Process returns at once.
    mInitialized =
        mCorrelationData[0].Data() != nullptr && mCorrelationData[1].Data() != nullptr && mLP.IsInitialized();
}

void Module::SetSampleRate(float hz) {
    mSampleRate = hz;
    float b[3], a[2];
    TK::Filter::MakeRBJLowPass(b, a, 1.0f, 50.0f, 0.7f, hz);
    mLP.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    // A lag counts taken values, 60 * hz / (128 * BPM), so 19200 is 128 * 150 and 9600 is 128 *
    // 75. At 48000 Hz the range is 150 to 300, with the upper end excluded from the search.
    mCorrelationRange[0] = static_cast<int>(hz * 60.0f / 19200.0f);
    mCorrelationRange[1] = static_cast<int>(hz * 60.0f / 9600.0f + 0.5f);
    mIdleEngageTime = static_cast<int>(4.0f * hz);
}

void Module::SetMaxBufferSize(int n) {
    mMaxBufferSize = n;
    mMixDownBuffer.Allocate(static_cast<std::size_t>(std::max(n, 0)));
}

void Module::Deinitialize() {
    mMixDownBuffer.Free();
    mCorrelationData[0].Free();
    mCorrelationData[1].Free();
    mLP.Deinitialize();
    mInitialized = false;
}

void Module::Process(float const* in, int n) {
    if (!mInitialized || n <= 0)
        return;
    bool const wasIdle = mIdle.load(std::memory_order_relaxed);
    float rectified[gcChunk];
    float envelope[gcChunk];
    for (int done = 0; done < n; done += gcChunk) {
        int const count = std::min(gcChunk, n - done);
        for (int i = 0; i < count; ++i)
            rectified[i] = std::fabs(in[done + i]);
        mLP.Process(rectified, envelope, count);
        for (int i = 0; i < count; ++i) {
            float const e = envelope[i];
            if (e <= gcIdleThreshold) {
                // Saturates: a silent input left for days must not overflow.
                if (mIdleCounter < INT_MAX)
                    mIdleCounter += 1;
            } else {
                mIdleCounter = 0;
                if (wasIdle) {
                    mCorrelationPos = 0;
                    // Readers get 0 instead of the tempo from before the silence.
                    mBPM.store(0.0f, std::memory_order_relaxed);
                    mSpan.BufferIndex = 1 - mSpan.BufferIndex;
                    mSpan.CandidateCorr = 0.0f;
                    mSpan.CandidateShift = 0;
                    mSpan.Shift = 0;
                }
            }
            if (mDecimateCount == 0)
                TakeValue(e);
            // The count carries over between chunks and calls, so the spacing stays at 128 samples
            // whatever the block size.
            mDecimateCount = (mDecimateCount + 1) % kDecimation;
        }
    }
    // At 48000 Hz the input is idle after more than 192000 quiet samples in a row, four seconds.
    mIdle.store(mIdleCounter > mIdleEngageTime, std::memory_order_relaxed);
}

void Module::TakeValue(float e) {
    mCorrelationData[mSpan.BufferIndex][static_cast<std::size_t>(mCorrelationPos)] = e;
    mCorrelationPos = (mCorrelationPos + 1) % kRingSize;

    float const* r = mCorrelationData[1 - mSpan.BufferIndex].Data();
    int const lo = mCorrelationRange[0];
    int const hi = mCorrelationRange[1];
    if (mSpan.Shift < hi - lo) {
        float c = 0.0f;
        if (hi < kRingSize) {
            float const* shifted = r + lo + mSpan.Shift;
            // Each lag sums the same number of products, so the sums compare fairly. With a range
            // of 150 to 300, k ends at 3795 and the highest index read is 3795 + 150 + 149 = 4094,
            // inside the ring.
            for (int k = 0; k <= kRingSize - 1 - hi; ++k)
                c += r[k] * shifted[k];
        }
        // The strict comparison keeps the shortest of equally strong lags.
        if (mSpan.CandidateCorr < c) {
            mSpan.CandidateCorr = c;
            mSpan.CandidateShift = mSpan.Shift;
        }
        mSpan.Shift += 1;
    }
    int const lag = lo + mSpan.CandidateShift;
    if (mSpan.Shift >= hi - lo && lag > 0) {
        // Stored only once the whole range is searched: at 48000 Hz a lag of 200 gives 112.5 BPM.
        mBPM.store(60.0f * mSampleRate / (128.0f * static_cast<float>(lag)), std::memory_order_relaxed);
    }

    // The filling ring has wrapped and is complete, so it becomes the one to search and the search
    // starts over.
    if (mCorrelationPos == 0) {
        mSpan.BufferIndex = 1 - mSpan.BufferIndex;
        mSpan.CandidateShift = 0;
        mSpan.Shift = 0;
        mSpan.CandidateCorr = 0.0f;
    }
}

}  // namespace Orbel::Tessel::FX::Zenta::XSync
