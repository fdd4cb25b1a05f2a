#pragma once
// Tempo of the live input. Process runs on the render thread with every input
// block; the main thread reads DetectedBPM and SignalPresent without the lock.
// The envelope is taken every 128 samples into one of two 4096-value rings;
// while one fills, the other is searched one lag per taken value for the
// strongest autocorrelation between the lags of 150 and 75 BPM.

#include <atomic>

#include "tessel/tk/AlignedBuffer.h"
#include "tessel/tk/Filters.h"

namespace Orbel::Tessel::FX::Zenta::XSync {

class Module {
public:
    static constexpr int kRingSize = 4096;
    static constexpr int kDecimation = 128;

    struct Span {
        int BufferIndex = 0;
        float CandidateCorr = 0.0f;
        int CandidateShift = 0;
        int Shift = 0;
    };

    Module() = default;
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize();
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n);
    void Deinitialize();
    // n mono input samples. Allocates nothing.
    void Process(float const* in, int n);

    float DetectedBPM() const { return mBPM.load(std::memory_order_relaxed); }
    bool SignalPresent() const { return !mIdle.load(std::memory_order_relaxed); }

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    int mIdleCounter = 0;
    int mIdleEngageTime = 0;
    std::atomic<bool> mIdle{false};
    std::atomic<float> mBPM{0.0f};
    TK::Filter::FilterOrder2_NEON mLP;
    int mCorrelationPos = 0;
    int mDecimateCount = 0;
    int mCorrelationRange[2] = {0, 0};
    TK::AlignedBuffer<float> mMixDownBuffer;
    TK::AlignedBuffer<float> mCorrelationData[2];
    Span mSpan;

private:
    void TakeValue(float e);
};

}  // namespace Orbel::Tessel::FX::Zenta::XSync
