#pragma once
// One cached block of a stream. The loader fills it, the render thread copies
// from it; a state word keeps the two apart.

#include <atomic>

#include "pymo/AudioBuffer.h"

namespace Pymo {

class StreamBuffer {
public:
    StreamBuffer() = default;
    virtual ~StreamBuffer() = default;
    StreamBuffer(StreamBuffer const&) = delete;
    StreamBuffer& operator=(StreamBuffer const&) = delete;

    bool SetMaxFrames(int frames);

    // Render side: copies what this block holds of [position, position +
    // remaining) to out[0], out[1] and moves all four on.
    bool CopyAndIncrement(float** out, unsigned long long& position, unsigned long long& remaining);

    // Loader side: takes the block out of service and waits until the render
    // thread has left it, then hands it back when filled.
    void BeginRefill();
    void EndRefill(bool valid);
    bool Valid() const { return (mState.load(std::memory_order_acquire) & kValid) != 0; }

    static constexpr int kValid = 1;
    static constexpr int kInUse = 2;  // the render thread is copying

    AudioBuffer mBuffer;
    std::atomic<int> mState{0};  // kValid and kInUse bits
    std::atomic<unsigned long long> mStartFrame{0};
    std::atomic<int> mFrames{0};
    std::atomic<int> mBlockIndex{-1};
    bool mHot = false;  // loader's own
};

}  // namespace Pymo
