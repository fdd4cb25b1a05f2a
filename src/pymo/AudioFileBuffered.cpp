/*
 * Decodes a whole file into memory at Open() and serves reads by copying from there. The duration
 * is set only once the buffer is allocated, so after a failed Open() it is 0 and Read() returns
 * false.
 */
#include "pymo/AudioFileBuffered.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pymo/AudioFile.h"

namespace Pymo {

bool AudioFileBuffered::Open(char const* path) {
    mDuration = 0;
    mChannels = 0;
    AudioFile file;
    if (!file.Open(path))
        return false;
    unsigned long long const duration = file.DurationFrames();
    if (duration > kMaxFrames) {
        std::printf("Unable to hold more than 10 minutes of audio in memory: %s\n", path);
        return false;
    }
    int const frames = static_cast<int>(duration);
    if (!mBuffer.AllocateMaxFrames(frames))
        return false;
    mDuration = duration;
    mChannels = file.NumChannels();
    if (frames > 0) {
        // The buffer may be reused from an earlier file, whose samples would otherwise remain if
        // decoding fails.
        std::memset(mBuffer.mBuffers[0], 0, duration * sizeof(float));
        std::memset(mBuffer.mBuffers[1], 0, duration * sizeof(float));
        // The file is read in one call, so the scratch must hold all of it.
        file.SetMaxFrames(frames);
        file.Read(mBuffer.mBuffers, 0, duration, false);  // a failed decode leaves silence
    }
    file.Close();
    return true;
}

bool AudioFileBuffered::Read(float** out, unsigned long long start, unsigned long long frames, bool /*reverse*/) {
    // Also keeps mDuration - start below from wrapping round.
    if (frames == 0 || start >= mDuration)
        return false;
    // Of 1000 frames, asking for 200 from 900 copies 100; the rest of out is left untouched.
    std::size_t const n = static_cast<std::size_t>(std::min(frames, mDuration - start));
    std::memcpy(out[0], mBuffer.mBuffers[0] + start, n * sizeof(float));
    std::memcpy(out[1], mBuffer.mBuffers[1] + start, n * sizeof(float));
    return true;
}

unsigned long long AudioFileBuffered::DurationFrames() { return mDuration; }

int AudioFileBuffered::NumChannels() { return mChannels; }

}  // namespace Pymo
