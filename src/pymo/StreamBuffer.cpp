/*
 * Shares one block of samples between a copying reader and a refilling loader through two bits of
 * an atomic word. The reader sets kInUse just while kValid stands; the loader clears kValid, then
 * waits for kInUse to go. A refill is BeginRefill, new bounds and samples, then EndRefill.
 */
#include "pymo/StreamBuffer.h"

#include <sched.h>

#include <algorithm>
#include <cstring>

namespace Pymo {

bool StreamBuffer::SetMaxFrames(int frames) { return mBuffer.AllocateMaxFrames(frames); }

// kInUse is a bit and not a count, so one thread at a time may copy.
bool StreamBuffer::CopyAndIncrement(float** out, unsigned long long& position, unsigned long long& remaining) {
    if (remaining == 0)
        return false;
    int state = mState.load(std::memory_order_acquire);
    if ((state & kValid) == 0)
        return false;
    // Claimed only while still valid: a refill that began meanwhile wins.
    if (!mState.compare_exchange_strong(state, state | kInUse, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    unsigned long long const start = mStartFrame.load(std::memory_order_relaxed);
    unsigned long long const end = start + static_cast<unsigned long long>(mFrames.load(std::memory_order_relaxed));
    bool copied = false;
    if (position >= start && position < end) {
        // Stops at the block's end: with end 81920, position 81900 and 512 remaining, 20 are
        // copied.
        std::size_t const n = static_cast<std::size_t>(std::min(remaining, end - position));
        std::size_t const at = static_cast<std::size_t>(position - start);
        std::memcpy(out[0], mBuffer.mBuffers[0] + at, n * sizeof(float));
        std::memcpy(out[1], mBuffer.mBuffers[1] + at, n * sizeof(float));
        out[0] += n;
        out[1] += n;
        position += n;
        remaining -= n;
        copied = true;
    }
    // Also needed when nothing was copied, or BeginRefill would wait forever.
    mState.fetch_and(~kInUse, std::memory_order_release);
    return copied;
}

void StreamBuffer::BeginRefill() {
    mState.fetch_and(~kValid, std::memory_order_acq_rel);
    // The render thread's copy is short and never blocks.
    while ((mState.load(std::memory_order_acquire) & kInUse) != 0)
        sched_yield();
}

void StreamBuffer::EndRefill(bool valid) {
    if (valid)
        mState.fetch_or(kValid, std::memory_order_release);
}

}  // namespace Pymo
