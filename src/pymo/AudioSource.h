#pragma once
// The interface of every reader of stereo float frames at 44100 Hz.

namespace Pymo {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills out[0] and out[1] with frames [start, start + frames); true when
    // the request was served, possibly partly.
    virtual bool Read(float** out, unsigned long long start, unsigned long long frames, bool reverse) = 0;
    virtual unsigned long long DurationFrames() = 0;
    virtual int NumChannels() = 0;
};

}  // namespace Pymo
