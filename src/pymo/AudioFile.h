#pragma once
// Decoding file reader: any audio file as 44100 Hz stereo float. Used by one
// thread at a time.

#include <memory>

#include "pymo/AudioSource.h"
#include "tessel/tk/AlignedBuffer.h"

namespace platform::decoder {
class Reader;
}

namespace Pymo {

class AudioFile : public AudioSource {
public:
    AudioFile();
    ~AudioFile() override;
    AudioFile(AudioFile const&) = delete;
    AudioFile& operator=(AudioFile const&) = delete;

    // Decodes frames (at most the scratch capacity) from start; reverse is
    // ignored. Past the end the arrays are completed with zeros.
    bool Read(float** out, unsigned long long start, unsigned long long frames, bool reverse) override;
    unsigned long long DurationFrames() override;
    int NumChannels() override;

    // Closes any file open before.
    virtual bool Open(char const* path);
    virtual void Close();
    // Grows the decode scratch to at least frames frames.
    virtual void SetMaxFrames(int frames);

    static constexpr unsigned long long kUnsetPosition = ~0ull;

    unsigned long long mDuration = 0;
    unsigned long long mReadPosition = kUnsetPosition;
    std::unique_ptr<platform::decoder::Reader> mFileRef;
    // The decoder seeks to the exact frame by itself, so no format needs one.
    unsigned int mPreroll = 0;
    Orbel::Tessel::TK::AlignedBuffer<float> mpScratch;
    unsigned int mScratchFrames = 0;
};

}  // namespace Pymo
