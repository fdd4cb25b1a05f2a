/*
 * Allocates both channels as a pair: if either allocation fails, both are freed and the capacity
 * returns to -1.
 */
#include "pymo/AudioBuffer.h"

namespace Pymo {

bool AudioBuffer::AllocateMaxFrames(int frames) {
    // Growing frees the old arrays first, so their samples are lost and pointers to them go stale.
    if (mMaxFrames < frames && mInternallyAllocated) {
        for (auto& b : mAlignedBuffers)
            b.Free();
        mBuffers[0] = mBuffers[1] = nullptr;
        mInternallyAllocated = false;
        mMaxFrames = -1;
    }
    // Smaller requests keep the arrays: after 1024 frames, asking for 512 changes nothing.
    if (mMaxFrames >= frames && mInternallyAllocated)
        return true;
    std::size_t const count = frames > 0 ? static_cast<std::size_t>(frames) : 0;
    if (!mAlignedBuffers[0].Allocate(count) || !mAlignedBuffers[1].Allocate(count)) {
        for (auto& b : mAlignedBuffers)
            b.Free();
        mBuffers[0] = mBuffers[1] = nullptr;
        mMaxFrames = -1;
        mInternallyAllocated = false;
        return false;
    }
    mBuffers[0] = mAlignedBuffers[0].mpBuffer;
    mBuffers[1] = mAlignedBuffers[1].mpBuffer;
    mMaxFrames = frames;
    mInternallyAllocated = true;
    return true;
}

}  // namespace Pymo
