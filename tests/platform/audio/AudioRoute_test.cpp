/*
 * Checks how a pair of default endpoints turns into a route name and an input flag, then the fixed
 * routes, then a monitor that finds no server. The first two tests work on plain values; the last
 * needs the NullAlsaHome environment in place.
 */
#include "platform/audio/AudioRoute.h"
#include "platform/audio/RouteMonitor.h"

#include "platform/audio/NullAlsa.h"

#include <gtest/gtest.h>

namespace {

using platform::audio::AudioRoute;
using platform::audio::RouteEndpoint;

// The defaults let a row give the port name alone, as one headphones row does; the "headset" rows
// instead leave the name empty and rely on the form factor.
RouteEndpoint Port(char const* name, unsigned type = 0, char const* formFactor = "") {
    return RouteEndpoint{true, false, name, type, formFactor};
}

struct RouteCase {
    RouteEndpoint output;
    RouteEndpoint input;
    char const* route;
    bool inputAvailable;
};

TEST(AudioRoute, NamesFollowTheDefaultOutputAndInput) {
    RouteEndpoint const none;
    RouteEndpoint monitor = Port("monitor");
    // A monitor source must not count as a microphone: its row expects the same "Speaker" and
    // false as no input at all.
    monitor.monitor = true;
    RouteCase const cases[] = {
        {Port("analog-output-speaker", 2), Port("analog-input-internal-mic", 5), "SpeakerAndMicrophone", true},
        {Port("analog-output-speaker", 2), none, "Speaker", false},
        {Port("analog-output-speaker", 2), monitor, "Speaker", false},
        {Port("analog-output-headphones", 3), none, "Headphone", false},
        {Port("analog-output-headphones"), Port("analog-input-mic", 5), "HeadphonesAndMicrophone", true},
        {Port("analog-output-headphones", 3), Port("analog-input-headset-mic"), "HeadsetInOut", true},
        {Port("headset-output", 6), Port("headset-input", 6), "HeadsetInOut", true},
        {Port("", 0, "headset"), Port("", 0, "headset"), "HeadsetInOut", true},
        {Port("hdmi-output-0", 10), none, "Speaker", false},
        {none, Port("analog-input-mic", 5), "NoAudioRouteDetected", true},
        {none, none, "NoAudioRouteDetected", false},
    };
    // EXPECT carries on after a mismatch, so one run reports each failing row by its port names.
    for (auto const& c : cases) {
        AudioRoute route = platform::audio::RouteForEndpoints(c.output, c.input);
        EXPECT_EQ(route.name, c.route) << c.output.portName << " / " << c.input.portName;
        EXPECT_EQ(route.inputAvailable, c.inputAvailable) << c.output.portName << " / " << c.input.portName;
    }
}

TEST(AudioRoute, FixedRouteWithoutAServer) {
    EXPECT_EQ(platform::audio::FixedRoute(true), (AudioRoute{"SpeakerAndMicrophone", true}));
    EXPECT_EQ(platform::audio::FixedRoute(false), (AudioRoute{"Speaker", false}));
}

TEST(RouteMonitor, NoServerMeansNotConnected) {
    // Declared before the monitor, so it is in place when the monitor is made and goes after it.
    audio_test::NullAlsaHome home;  // hides any running server
    platform::audio::RouteMonitor monitor;
    EXPECT_FALSE(monitor.Connect());
    EXPECT_FALSE(monitor.IsConnected());
    EXPECT_FALSE(monitor.Connect());  // asking again does not hang
}

}  // namespace
