#pragma once
// Stereo reverb: a 150 Hz high-pass, then per channel four all-pass delay
// lines in series, then a colour low-pass; the dry signal is added last.

#include <vector>

#include "tessel/tk/AlignedBuffer.h"
#include "tessel/tk/Filters.h"

namespace Orbel::Tessel::FX::ReverbNimbo {

class Stereo {
public:
    static constexpr int kNumLines = 8;

    // Each entry keeps a line's input and output of the same sample; the
    // line's delay is its size - 1.
    struct DelayLine {
        struct XY {
            float x = 0.0f;
            float y = 0.0f;
        };
        std::vector<XY> mBuffer;
        int mReadIndex = 1;
        int mWriteIndex = 0;
    };

    Stereo() = default;
    ~Stereo();
    Stereo(Stereo const&) = delete;
    Stereo& operator=(Stereo const&) = delete;

    void Initialize();
    void Deinitialize();
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n);
    void Reset();
    // in and out may be the same buffers.
    void Process(float const** in, float** out, int n);

    // Seconds for a pass of the longest line to fall by 60 dB.
    void DecayTime(float seconds);
    void Mix(float wet);
    void Color(float color);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mBlockSize = 0;
    float mWetGain = 1.0f;
    float mDryGain = 0.0f;
    float mColor = 0.25f;
    float mAllPassGain = 0.8f;
    // Left chain 0, 2, 4, 6; right chain 1, 3, 5, 7.
    DelayLine mLines[kNumLines];
    TK::Filter::FilterOrder2_NEON mInputFilter[2];
    TK::Filter::FilterOrder2_NEON mOutputFilter[2];
    TK::AlignedBuffer<float> mScratch[2];

private:
    // Samples the input and output filters are staggered by.
    static constexpr int kPart = 32;

    void UpdateDelayLines();
    void UpdateOutputFilters();
    void ProcessChunk(float const* inL, float const* inR, float* outL, float* outR, int n);
};

// Line lengths in seconds, in the order of the lines' chain positions:
// left stages 1-4, then right stages 1-4.
extern float const gcDelays[Stereo::kNumLines];

}  // namespace Orbel::Tessel::FX::ReverbNimbo
