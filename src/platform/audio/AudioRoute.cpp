/*
 * Picks a route name from what is known of the default output and input. A missing output decides
 * first, then a headset as input, then any other microphone, and last the output alone. One
 * matching clue among port type, port name and form factor is enough to classify an endpoint.
 */
#include "platform/audio/AudioRoute.h"

#include <algorithm>
#include <cctype>

namespace platform::audio {

namespace {

// Port type numbers of the sound server.
constexpr unsigned kPortHeadphones = 3;
constexpr unsigned kPortHeadset = 6;
constexpr unsigned kPortHandsfree = 17;

// Takes the text by value because it lowercases its copy; the word must already be in lower case.
bool Contains(std::string text, char const* word) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find(word) != std::string::npos;
}

bool IsHeadset(RouteEndpoint const& end) {
    return end.portType == kPortHeadset || end.portType == kPortHandsfree || Contains(end.portName, "headset") ||
           end.formFactor == "headset" || end.formFactor == "hands-free";
}

bool IsHeadphones(RouteEndpoint const& end) {
    return IsHeadset(end) || end.portType == kPortHeadphones || Contains(end.portName, "headphone") ||
           end.formFactor == "headphone";
}

}  // namespace

AudioRoute RouteForEndpoints(RouteEndpoint const& output, RouteEndpoint const& input) {
    AudioRoute route;
    route.inputAvailable = input.present && !input.monitor;
    if (!output.present) {
        route.name = kNoAudioRoute;
    } else if (route.inputAvailable && IsHeadset(input)) {
        // Only the input is tested, so a headset microphone gives this name whatever the output
        // is.
        route.name = "HeadsetInOut";
    } else if (route.inputAvailable) {
        route.name = IsHeadphones(output) ? "HeadphonesAndMicrophone" : "SpeakerAndMicrophone";
    } else {
        route.name = IsHeadphones(output) ? "Headphone" : "Speaker";
    }
    return route;
}

AudioRoute FixedRoute(bool inputAvailable) {
    return AudioRoute{inputAvailable ? "SpeakerAndMicrophone" : "Speaker", inputAvailable};
}

}  // namespace platform::audio
