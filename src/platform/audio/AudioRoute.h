#pragma once
// The current audio route, named as the system knows routes ("Speaker",
// "Headphone", "HeadsetInOut", ...), from what the sound server says of its
// default output and input.

#include <string>

namespace platform::audio {

// One end of the route as the sound server describes it.
struct RouteEndpoint {
    bool present = false;
    bool monitor = false;    // an input that only listens to an output
    std::string portName;    // e.g. "analog-output-headphones"
    unsigned portType = 0;   // the server's port type number (0 unknown)
    std::string formFactor;  // device.form_factor, e.g. "headset"
};

struct AudioRoute {
    std::string name;
    bool inputAvailable = false;
    bool operator==(AudioRoute const&) const = default;
};

inline constexpr char kNoAudioRoute[] = "NoAudioRouteDetected";

AudioRoute RouteForEndpoints(RouteEndpoint const& output, RouteEndpoint const& input);
// Without a sound server: the built-in speaker, with a microphone when the
// audio layer has an input device.
AudioRoute FixedRoute(bool inputAvailable);

}  // namespace platform::audio
