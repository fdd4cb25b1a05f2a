/*
 * Sets up a circular buffer and keeps its read index a chosen number of samples behind the write
 * index.
 */
#include "tessel/tk/DelayLine.h"

#include <algorithm>

namespace Orbel::Tessel::TK {

void DelayLine::Initialize(unsigned int maxDelay) {
    // The extra entry makes room for the full maxDelay.
    mSize = static_cast<int>(maxDelay) + 1;
    mpBuffer = std::make_unique<float[]>(static_cast<std::size_t>(mSize));  // value-initialised: zeroed
    mReadIndex = 0;
    mWriteIndex = 0;
    mInitialized = true;
}

void DelayLine::Delay(int samples) {
    if (mSize <= 0)
        return;
    // A delay beyond the buffer would put the read index outside it.
    samples = std::clamp(samples, 0, mSize - 1);
    if (samples == mDelay)
        return;
    // Read index plus old delay gives the write position; with size 10, read 0 and delay 2, a new
    // delay of 5 reads from 7.
    mReadIndex = (mReadIndex + mDelay + mSize - samples) % mSize;
    mDelay = samples;
}

void DelayLine::Reset() {
    mWriteIndex = 0;
    if (mSize > 0) {
        // The modulo turns index mSize, reached at delay 0, into 0.
        mReadIndex = (mSize - mDelay) % mSize;
        std::fill_n(mpBuffer.get(), mSize, 0.0f);
    }
}

void DelayLine::Deinitialize() {
    mpBuffer.reset();
    mInitialized = false;
}

}  // namespace Orbel::Tessel::TK
