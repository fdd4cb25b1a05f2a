#pragma once
// Watches the sound server (PulseAudio, or PipeWire through its PulseAudio
// service) for changes of the default output and input. Without a server it
// connects to nothing and IsConnected() stays false.

#include "platform/audio/AudioRoute.h"

#include <functional>
#include <memory>

namespace platform::audio {

class RouteMonitor {
public:
    // Called on the monitor's own thread with the new route; an empty route
    // when the server went away (the monitor does not reconnect).
    using Listener = std::function<void(AudioRoute const& previous, AudioRoute const& current)>;

    RouteMonitor();
    ~RouteMonitor();
    RouteMonitor(RouteMonitor const&) = delete;
    RouteMonitor& operator=(RouteMonitor const&) = delete;

    // Connects (never starting a server) and reads the first route; false
    // when no server answers.
    bool Connect();
    bool IsConnected() const;
    AudioRoute Current() const;
    void SetListener(Listener listener);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform::audio
