/*
 * Changes the defaults of a dummy sound server and checks that the monitor reports each resulting
 * route. Reports come from the monitor's thread, so the listener stores them in a mutex-guarded
 * collector on which the test waits. The steps build on one another: modules loaded early serve as
 * later defaults, and the server is killed last.
 */
#include "platform/audio/RouteMonitor.h"

#include "platform/audio/DummyPulse.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using platform::audio::AudioRoute;

// Collects what the monitor's thread reports.
class Changes {
public:
    void Add(AudioRoute const& route) {
        std::lock_guard<std::mutex> lock(mMutex);
        mLast = route;
        ++mCount;
        mChanged.notify_all();
    }
    // Compares only the latest route, so routes passed on the way don't matter. The condition is
    // tested before sleeping, so a report that came before the call still counts; false means ten
    // seconds went by.
    bool WaitFor(AudioRoute const& route) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mLast == route; });
    }
    int Count() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCount;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    AudioRoute mLast;
    int mCount = 0;
};

TEST(RouteMonitor, FollowsTheServersDefaultOutputAndInput) {
    audio_test::DummyPulseServer server;
    if (server.Absent())
        GTEST_SKIP() << "no dummy sound server: " << *server.Absent();

    platform::audio::RouteMonitor monitor;
    ASSERT_TRUE(monitor.Connect());
    // A null sink with only its own monitor as input.
    EXPECT_EQ(monitor.Current(), (AudioRoute{"Speaker", false}));

    Changes changes;
    monitor.SetListener([&](AudioRoute const&, AudioRoute const& current) { changes.Add(current); });

    ASSERT_TRUE(server.Control({"load-module", "module-null-source", "source_name=mic"}));
    ASSERT_TRUE(server.Control({"set-default-source", "mic"}));
    EXPECT_TRUE(changes.WaitFor({"SpeakerAndMicrophone", true}));

    ASSERT_TRUE(server.Control(
        {"load-module", "module-null-sink", "sink_name=phones", "sink_properties=device.form_factor=headset"}));
    // The headset microphone is a remap of mic, so mic must already be loaded.
    ASSERT_TRUE(server.Control({"load-module", "module-remap-source", "source_name=headmic", "master=mic",
                                "source_properties=device.form_factor=headset"}));
    // Output and input change in two commands, so a mixed route may be reported between them; the
    // wait is for the final pair.
    ASSERT_TRUE(server.Control({"set-default-sink", "phones"}));
    ASSERT_TRUE(server.Control({"set-default-source", "headmic"}));
    EXPECT_TRUE(changes.WaitFor({"HeadsetInOut", true}));

    // A sink's monitor only plays back its output and is no microphone, so the route loses its
    // input.
    ASSERT_TRUE(server.Control({"set-default-source", "phones.monitor"}));
    EXPECT_TRUE(changes.WaitFor({"Headphone", false}));
    EXPECT_EQ(monitor.Current(), (AudioRoute{"Headphone", false}));

    // The server going away is told as an empty route and leaves the monitor
    // disconnected, not stuck.
    server.Kill();
    // The collector starts out with an empty route too, but by now it holds the headphone route,
    // so only a new report can end this wait.
    EXPECT_TRUE(changes.WaitFor(AudioRoute{}));
    EXPECT_FALSE(monitor.IsConnected());
    EXPECT_EQ(monitor.Current(), AudioRoute{});
}

}  // namespace
