#pragma once
// Offline tempo and beat grid of a recorded song. Feed the whole song (or a
// window of it) as stereo frames, then ExtractBeats. The analysis thread owns
// the module; other threads may only read the progress and ask for an abort.

#include <atomic>
#include <vector>

#include "tessel/tk/AlignedBuffer.h"
#include "tessel/tk/FFT.h"

namespace Orbel::Tessel::FX::BeatDetection {

class Module {
public:
    static constexpr int kHop = 128;
    static constexpr int kFrameSize = 1024;
    static constexpr int kBins = kFrameSize / 2;

    Module();
    ~Module();
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize();
    void Deinitialize();
    void SetInputSampleRate(float sr);
    // Sizes the onset function once for this many frames.
    void SetInputLength(int frames);
    // in[0] left, in[1] right.
    void Feed(float const** in, int n);
    // Beat frames ascending and the tempo; both empty and 0 when there is too
    // little input or the extraction was aborted.
    void ExtractBeats(std::vector<int>& beats, float& bpm);
    float ExtractBeatsProgress() const { return mProgress.load(std::memory_order_relaxed); }
    void ExtractBeatsAbort() { mAbortRequest.store(true, std::memory_order_relaxed); }

    void MakeHop();
    void IncreaseOnsetFunctionSize();
    static constexpr int kLowBinsMax = 8;

    bool mInitialized = false;
    float mInputSampleRate = 0.0f;
    TK::AlignedBuffer<float> mWindow;
    TK::AlignedBuffer<float> mRing;
    TK::AlignedBuffer<float> mTransform;
    TK::AlignedBuffer<float> mPrevSpectrum;
    int mRingWriteIndex = 0;
    int mPendingSamples = 0;
    int mFirstBin = 0;
    int mLastBin = 0;
    std::vector<float> mOnsetFunction;
    // Rectified flux below 150 Hz, hop for hop beside the onset function.
    std::vector<float> mLowOnsetFunction;
    float mPrevLow[kLowBinsMax] = {};
    int mLowBins = 0;
    // Off only to show what the grid would be without the check.
    bool mPhaseCheck = true;
    int mOnsetCount = 0;
    TK::FFT::OneShot mFFT;
    int mSegmentLength = 0;
    int mSegmentStep = 0;
    std::atomic<float> mProgress{0.0f};
    std::atomic<bool> mAbortRequest{false};
};

}  // namespace Orbel::Tessel::FX::BeatDetection
