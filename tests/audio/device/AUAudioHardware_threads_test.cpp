/*
 * Runs the audio device against ALSA's null device, against no device at all and against a dummy
 * sound server, and checks what the engine hears and what the log says. Two paths lead to the
 * engine: audio pieces, which are counted and polled with a time limit, and route changes, which
 * are queued and delivered when the test runs the queue, so the test thread plays the main thread.
 * Where the machine cannot provide the setup, tests skip instead of failing.
 */
#include "audio/device/AudioHardware.h"

#include "audio/device/DeviceTestSupport.h"
#include "platform/audio/DummyPulse.h"
#include "platform/audio/NullAlsa.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The count covers the engine's whole life, so after a restart callers must pass the earlier count
// plus the number they want. Gives up after ten seconds instead of hanging.
bool WaitForPieces(audio_test::RecordingDelegate const& engine, int count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine.pieces.load() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(AUAudioHardware, RunsOnPortAudioOverAlsaNullDevice) {
    audio_test::NullAlsaHome home;
    ASSERT_TRUE(home.Ready());
    // Queue and engine are declared before the device, so they outlive it even when a skip or a
    // failed assertion leaves the test early.
    audio_test::QueuedPoster main;
    audio_test::RecordingDelegate engine;
    std::unique_ptr<AudioHardware> device = AudioHardware::Create(main.Poster());
    std::string log = device->getSystemInformations();
    if (log.find("Status of AudioSessionInitialize") != std::string::npos)
        GTEST_SKIP() << "PortAudio does not start here, even on ALSA's null device:\n" << log;

    engine.unmuteOn = device.get();
    device->Setup(128, &engine);
    device->Play();
    // The log is fetched again because the status of opening the stream is known only after Play.
    log = device->getSystemInformations();
    if (log.find("Status of AudioUnitInitialize") != std::string::npos)
        GTEST_SKIP() << "ALSA's null device cannot be opened here:\n" << log;
    ASSERT_TRUE(WaitForPieces(engine, 50)) << log;
    device->Stop();
    // Read after Stop, so the 50 further pieces asked for below must come from the second Play.
    int afterStop = engine.pieces.load();

    // Restarting builds a new stream, and the same route is reported as such.
    device->Play();
    ASSERT_TRUE(WaitForPieces(engine, afterStop + 50));
    // Destroyed while still playing, which also tests that path. The engine's results are read
    // only afterwards, when no more pieces are expected.
    device.reset();

    EXPECT_EQ(engine.badPieces.load(), 0);
    // Whether the null device offers an input decides the first route, so both are accepted; the
    // restart must then report the same one.
    EXPECT_TRUE(engine.calls == "route:SpeakerAndMicrophone;same;" || engine.calls == "route:Speaker;same;")
        << engine.calls;
    // Calls still in the queue run after the device is gone, so they must not depend on it.
    main.RunAll();
}

TEST(AUAudioHardware, SessionLogOfTheRealDeviceHasNoErrors) {
    audio_test::NullAlsaHome home;
    audio_test::QueuedPoster main;
    audio_test::RecordingDelegate engine;
    auto device = AudioHardware::Create(main.Poster());
    device->Setup(128, &engine);
    device->Play();
    std::string log = device->getSystemInformations();
    // The log was taken while playing; stopping comes before the possible skip so that both ways
    // out leave the device stopped.
    device->Stop();
    if (log.find("Status of AudioSessionInitialize") != std::string::npos)
        GTEST_SKIP() << "PortAudio does not start here:\n" << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find(" PrefSampleRateAfterSet: 44100.00000000\n"), std::string::npos) << log;
    // The buffer's length in seconds, 128 / 44100 = 0.00290249, shows that the size given to Setup
    // was taken over unchanged.
    EXPECT_NE(log.find(" PrefIOBufferDurationAfter: 0.00290249\n"), std::string::npos) << log;
}

TEST(AUAudioHardware, NoDeviceAtAllIsLoggedNotFatal) {
    audio_test::NullAlsaHome home(false);
    audio_test::QueuedPoster main;
    audio_test::RecordingDelegate engine;
    // Capture starts before Create so that errors printed during creation are caught as well.
    testing::internal::CaptureStdout();
    auto device = AudioHardware::Create(main.Poster());
    device->Setup(128, &engine);
    device->Play();
    // The result is true on failure, the reverse of what one might expect.
    bool startFailed = device->AudioUnitInitAndPlay();
    device->Stop();
    std::string out = testing::internal::GetCapturedStdout();
    std::string log = device->getSystemInformations();
    EXPECT_TRUE(startFailed);
    EXPECT_NE(log.find("ERROR: Status of AudioUnitInitialize error: "), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: Status of AudioOutputUnitStart error: "), std::string::npos) << log;
    EXPECT_NE(out.find("ERROR: Status of AudioUnitInitialize error: "), std::string::npos) << out;
    EXPECT_EQ(engine.pieces.load(), 0);
    // The route is reported even though no stream could start, and without a device there is no
    // microphone in it.
    EXPECT_EQ(engine.calls, "route:Speaker;");
}

// Runs the main thread's posted calls until the engine has heard `calls`.
bool RunUntil(audio_test::QueuedPoster& main, audio_test::RecordingDelegate const& engine, std::string const& calls) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The whole history is compared, not its end, so an unexpected extra call never matches and
    // the loop runs into its time limit.
    while (engine.calls != calls) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        main.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(AUAudioHardware, ServerRouteChangesReachTheEngineOnTheMainThread) {
    audio_test::NullAlsaHome home;
    audio_test::DummyPulseServer server;
    if (server.Absent())
        GTEST_SKIP() << "no dummy sound server: " << *server.Absent();
    audio_test::QueuedPoster main;
    audio_test::RecordingDelegate engine;
    auto device = AudioHardware::Create(main.Poster());
    engine.unmuteOn = device.get();
    device->Setup(128, &engine);
    device->Play();
    // The first route arrives during Play itself; the queue has not been run yet.
    ASSERT_EQ(engine.calls, "route:Speaker;");
    ASSERT_TRUE(WaitForPieces(engine, 10));

    // A microphone appears, then goes: the stream is rebuilt each time and
    // the interruption the switch to playback brings is not passed on.
    ASSERT_TRUE(server.Control({"load-module", "module-null-source", "source_name=mic"}));
    // The source has to be loaded first, since only an existing one can become the default.
    ASSERT_TRUE(server.Control({"set-default-source", "mic"}));
    EXPECT_TRUE(RunUntil(main, engine, "route:Speaker;route:SpeakerAndMicrophone;")) << engine.calls;
    // A monitor source only repeats what a speaker plays, so making it the default counts as
    // having no microphone.
    ASSERT_TRUE(server.Control({"set-default-source", "speaker.monitor"}));
    EXPECT_TRUE(RunUntil(main, engine, "route:Speaker;route:SpeakerAndMicrophone;route:Speaker;")) << engine.calls;
    // RunUntil returns at the first match, so a late duplicate would slip by; the pause and one
    // more run of the queue give it time to appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    main.RunAll();
    EXPECT_EQ(engine.calls, "route:Speaker;route:SpeakerAndMicrophone;route:Speaker;");

    int before = engine.pieces.load();
    ASSERT_TRUE(WaitForPieces(engine, before + 10));  // still playing
    std::string log = device->getSystemInformations();
    // The interruption stands in the log although the history above has no trace of it: it did
    // happen and was held back from the engine.
    EXPECT_NE(log.find("Interruption listener event 1\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

    // Without the server the fixed route takes over: the null device has an input.
    server.Kill();
    EXPECT_TRUE(
        RunUntil(main, engine, "route:Speaker;route:SpeakerAndMicrophone;route:Speaker;route:SpeakerAndMicrophone;"))
        << engine.calls;
    device->Stop();
}

}  // namespace
