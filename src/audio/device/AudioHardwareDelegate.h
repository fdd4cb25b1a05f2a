#pragma once

// The client of the audio device (the engine host). OnSamples runs on the
// render thread and gets pieces of at most 256 frames, always a multiple of 4;
// the other calls come on the main thread.
class AudioHardwareDelegate {
public:
    virtual void OnSamples(float* in, float* outL, float* outR, int frames) = 0;
    virtual void OnAudioRouteChange(char const* /*route*/) {}
    virtual void OnAudioPlayWithoutRouteChange() {}
    virtual void OnSessionBeginInterruption() {}
    virtual ~AudioHardwareDelegate() = default;
};
