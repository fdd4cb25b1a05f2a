#pragma once
// A circular buffer with a read index trailing the write index by the delay.
// The user reads and writes at the two indices, advancing each by one per
// sample and wrapping at size.

#include <memory>

namespace Orbel::Tessel::TK {

class DelayLine {
public:
    DelayLine() = default;
    DelayLine(DelayLine const&) = delete;
    DelayLine& operator=(DelayLine const&) = delete;

    // size = maxDelay + 1, zeroed; both indices at 0.
    void Initialize(unsigned int maxDelay);
    // Moves the read index so it trails the write index by samples (clamped to 0..size-1).
    void Delay(int samples);
    void Reset();
    void Deinitialize();

    bool mInitialized = false;
    int mReadIndex = 0;
    int mWriteIndex = 0;
    int mDelay = 0;
    int mSize = 0;
    std::unique_ptr<float[]> mpBuffer;
};

}  // namespace Orbel::Tessel::TK
