#pragma once
// A whole file decoded into memory (the metronome click).

#include "pymo/AudioBuffer.h"
#include "pymo/AudioSource.h"

namespace Pymo {

class AudioFileBuffered : public AudioSource {
public:
    // Copies from memory; frames past the end leave out as it was.
    bool Read(float** out, unsigned long long start, unsigned long long frames, bool reverse) override;
    unsigned long long DurationFrames() override;
    int NumChannels() override;

    // Fails, holding nothing, for a file longer than kMaxFrames: what is held
    // in memory is a click or a pad sample, seconds long.
    virtual bool Open(char const* path);
    static constexpr unsigned long long kMaxFrames = 10ull * 60 * 44100;

    unsigned long long mDuration = 0;
    int mChannels = 0;
    AudioBuffer mBuffer;
};

}  // namespace Pymo
