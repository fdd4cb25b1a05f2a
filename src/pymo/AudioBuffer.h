#pragma once
// Two channels of float samples.

#include "tessel/tk/AlignedBuffer.h"

namespace Pymo {

class AudioBuffer {
public:
    AudioBuffer() = default;
    virtual ~AudioBuffer() = default;
    AudioBuffer(AudioBuffer const&) = delete;
    AudioBuffer& operator=(AudioBuffer const&) = delete;

    // Makes both channel arrays hold at least frames samples; false (and no
    // arrays) when memory runs out.
    bool AllocateMaxFrames(int frames);

    int mMaxFrames = -1;
    float* mBuffers[2] = {nullptr, nullptr};
    bool mInternallyAllocated = false;
    Orbel::Tessel::TK::AlignedBuffer<float> mAlignedBuffers[2];
};

}  // namespace Pymo
