/*
 * Mixes each input sample with an older one from a circular delay line and writes the input plus
 * scaled feedback back into that line. SetSampleRate sizes the line and has to run before Process
 * has any effect other than copying. The setters store a delay in milliseconds, which
 * UpdateReadPos turns into a read position behind the write position. Process advances both
 * positions together, so their distance holds until the delay or rate changes.
 */
#include "tessel/zenta/flanger/Flanger.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orbel::Tessel::FX::Zenta::Flanger {

namespace {

// Two single-precision steps above the float nearest 1/110: 401 samples at 44100 Hz.
constexpr float gcLineSeconds = 0.0090909107f;
// The largest float below 110.
constexpr float gcBaseHz = 109.99999f;

}  // namespace

void Module::Deinitialize() {
    // Without a line Process only copies, and a zero length makes UpdateReadPos return before its
    // modulo.
    mpLine.reset();
    mLength = 0;
    mReadPos = mWritePos = 0;
    mInitialized = false;
}

void Module::SetSampleRate(float hz) {
    mSampleRate = hz;
    float const samples = hz * gcLineSeconds;
    // A rate that is not positive still gets a one-sample line, so Process stays defined.
    mLength = (samples >= 1.0f && samples < 1e7f ? static_cast<int>(samples) : 0) + 1;
    mpLine = std::make_unique<float[]>(static_cast<std::size_t>(mLength));
    // The read position is derived from the length and the write position, so both are set first.
    mWritePos = 0;
    UpdateReadPos();
}

void Module::Reset() {
    if (mpLine)
        std::memset(mpLine.get(), 0, sizeof(float) * static_cast<std::size_t>(mLength));
}

void Module::Feedback(float feedback) { mFeedback = feedback >= 0.0f ? std::min(feedback, 1.0f) : 0.0f; }

void Module::Delay(unsigned int semitones) {
    // The note's frequency in floating point: 2^(n/12), not an integer division.
    float const ratio = std::exp2(static_cast<float>(semitones) / 12.0f);
    // 12 semitones double the frequency: 1000 / 220 is about 4.545 ms, or 200 whole samples at
    // 44100 Hz.
    Delay(1000.0f / (ratio * gcBaseHz));
}

void Module::Delay(float ms) {
    mDelay = ms;
    UpdateReadPos();
}

void Module::UpdateReadPos() {
    if (mLength <= 0)
        return;
    float const samples = mDelay * 0.001f * mSampleRate;
    // NaN and anything below one sample read the sample just written.
    int d = 0;
    if (samples >= 1.0f)
        d = samples < static_cast<float>(mLength) ? static_cast<int>(samples) : mLength;
    int const offset = d <= 0 ? 0 : -d;
    // The second modulo lifts a negative remainder into range: write position 50, delay 200 and
    // length 401 give -150, then 251.
    mReadPos = ((mWritePos + offset) % mLength + mLength) % mLength;
}

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0)
        return;
    if (!mpLine) {
        if (in != out)
            std::memmove(out, in, sizeof(float) * static_cast<unsigned>(n));
        return;
    }
    float* line = mpLine.get();
    int w = mWritePos, r = mReadPos;
    for (int i = 0; i < n; ++i) {
        float const x = in[i];
        // Stored before the read, so a zero delay, where both positions coincide, yields the
        // current input.
        line[w] = x;
        float const y = line[r];
        out[i] = (x + y) * 0.5f;
        float v = line[w] + mFeedback * y;
        // With feedback at 1 the loop would otherwise grow without bound.
        if (v <= -1.0f)
            v = -1.0f;
        else if (v >= 1.0f)
            v = 1.0f;
        line[w] = v;
        if (++w == mLength)
            w = 0;
        if (++r == mLength)
            r = 0;
    }
    mWritePos = w;
    mReadPos = r;
}

void Stereo::Process(float const** in, float** out, int n) {
    mLeft.Process(in[0], out[0], n);
    mRight.Process(in[1], out[1], n);
}

void Stereo::Feedback(float feedback) { Both(&Module::Feedback, feedback); }

// Delay is overloaded, so the explicit argument type selects the semitone version.
void Stereo::Delay(unsigned int semitones) { Both<unsigned int>(&Module::Delay, semitones); }

void Stereo::Delay(float ms) { Both<float>(&Module::Delay, ms); }

}  // namespace Orbel::Tessel::FX::Zenta::Flanger
