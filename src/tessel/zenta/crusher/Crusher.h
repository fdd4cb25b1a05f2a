#pragma once
// Bit and sample-rate reduction: clip, hold every decimation-th value, keep
// the top bits of its 16-bit code.

#include "tessel/tk/StereoPair.h"

namespace Orbel::Tessel::FX::Zenta::Crusher {

class Module {
public:
    Module() = default;
    ~Module() {
        if (mInitialized)
            Deinitialize();
    }
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize() { mInitialized = true; }
    void Deinitialize() { mInitialized = false; }
    void SetSampleRate(float hz) { mSampleRate = hz; }
    void SetMaxBufferSize(int n) { mMaxBufferSize = n; }
    void Reset();
    void Process(float const* in, float* out, int n);

    // dB, applied before the clip.
    void Gain(float dB);
    // Samples per held value; below 1 counts as 1.
    void Decimation(int n);
    // Bits kept, clamped to 1..16.
    void Resolution(int bits);
    // The bits the mask keeps.
    int GetResolution() const;

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    int mMask = 0xFFF0;
    int mDecimation = 2;
    int mCounter = 0;
    float mGain = 10.0f;
    float mHeld = 0.0f;
};

class Stereo : public TK::StereoPair<Module> {
public:
    void Process(float const** in, float** out, int n);

    void Gain(float dB);
    void Decimation(int n);
    void Resolution(int bits);
    int GetResolution() const { return mLeft.GetResolution(); }
    int GetDecimation() const { return mLeft.mDecimation; }
};

}  // namespace Orbel::Tessel::FX::Zenta::Crusher
