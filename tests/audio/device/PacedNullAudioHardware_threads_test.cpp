#include "audio/device/NullAudioHardware.h"

#include "audio/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(PacedNullAudioHardware, PumpsInRealTimeWhilePlaying) {
    audio_test::QueuedPoster main;
    audio_test::RecordingDelegate engine;
    PacedNullAudioHardware device(main.Poster(), {std::string("HeadsetInOut"), true, {}, false});
    engine.unmuteOn = &device;
    device.Setup(128, &engine);
    auto start = std::chrono::steady_clock::now();
    device.Play();
    while (device.PumpedFrames() < 4410 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto elapsed = std::chrono::steady_clock::now() - start;
    // A route event while the pacer runs rebuilds nothing and stops nothing.
    device.InjectRoute(std::string("SpeakerAndMicrophone"), true);
    main.RunAll();
    device.Stop();
    long long pumped = device.PumpedFrames();
    EXPECT_GE(pumped, 4410);
    // 4410 frames are 0.1 s of audio: the pacer does not run ahead of time.
    EXPECT_GE(elapsed, std::chrono::milliseconds(90));
    EXPECT_EQ(engine.badPieces.load(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(device.PumpedFrames(), pumped);  // nothing after Stop
    EXPECT_EQ(engine.calls, "route:HeadsetInOut;route:SpeakerAndMicrophone;");
}

}  // namespace
