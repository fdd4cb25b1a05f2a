#pragma once
// Loudness of a song during its analysis: the smoothed RMS of left + right.

#include "tessel/tk/AlignedBuffer.h"
#include "tessel/tk/metering/Metering_RMS.h"

namespace Orbel::Tessel::FX::Zenta::AutoLevel {

class Module {
public:
    Module() = default;
    ~Module();
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize();
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n);
    // in[0] left, in[1] right.
    void Process(float const** in, int n);
    // The loudest smoothed RMS since the last call (linear); resets it.
    float Level();
    void Deinitialize();

    bool mInitialized = false;
    int mMaxBufferSize = 0;
    float mLevel = 0.0f;
    TK::AlignedBuffer<float> mSum;
    TK::Metering::RMS mRMS;
};

}  // namespace Orbel::Tessel::FX::Zenta::AutoLevel
