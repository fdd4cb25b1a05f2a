#pragma once
// The audio device: session, duplex stream and the route and interruption
// listeners, behind one interface so the engine runs on PortAudio on a desktop
// and on NullAudioHardware in tests.

#include "audio/device/AudioHardwareDelegate.h"

#include <functional>
#include <memory>
#include <string>

// Runs a call on the main thread later (the main run loop's post). Route and
// interruption events reach the device's client through it. Must be safe to
// call from any thread.
using MainThreadPoster = std::function<void(std::function<void()>)>;

class AudioHardware {
public:
    // The PortAudio device; its session is initialised at once.
    static std::unique_ptr<AudioHardware> Create(MainThreadPoster post);

    virtual ~AudioHardware() = default;
    virtual void Setup(int bufferFrames, AudioHardwareDelegate* delegate) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Unmute() = 0;
    // True when starting the stream failed.
    virtual bool AudioUnitInitAndPlay() = 0;
    // The session log followed by the current route.
    virtual std::string getSystemInformations() = 0;
    virtual char const* GetCurrentRoute() = 0;
    virtual void CheckAtApplicationDidBecomeActive() = 0;
    virtual void SetIgnoringInterruptionListener(bool ignoring) = 0;
};
