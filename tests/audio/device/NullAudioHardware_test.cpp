/*
 * Puts the device through scripted platform events and render requests and checks what the
 * delegate hears, what the log says and which samples come out. Injected events wait in the
 * QueuedPoster, so a test injects, calls RunAll and then looks at the delegate, while Play reports
 * a route within the call itself. Pump takes the place of the render thread and runs on the test's
 * own thread. The tests that want input heard call Unmute themselves or let the delegate do it
 * through unmuteOn, since a route report leaves the input muted.
 */
#include "audio/device/NullAudioHardware.h"

#include "audio/device/DeviceTestSupport.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using audio_test::QueuedPoster;
using audio_test::RecordingDelegate;
using Call = NullAudioHardware::Call;

bool Contains(std::string const& text, std::string const& part) { return text.find(part) != std::string::npos; }

// One step of what the platform or the engine does to the device.
struct Step {
    // Route uses route, input and value; Reason and Interruption use value alone; Ignore and
    // StopPlay use none of the fields.
    enum Kind { Route, Reason, Interruption, Ignore, StopPlay } kind;
    // Null is turned into an empty optional by the loop below, for a route that has no name.
    char const* route = nullptr;
    bool input = false;
    // For Route and Reason this is the reason of the change, for Interruption 1 is the beginning
    // and 0 the end.
    int value = 1;
};

// The expectations hold for the state after the last step, not after each one. The calls string
// runs on from the first Play, so it starts with the route found there.
struct SessionCase {
    char const* name;
    char const* startRoute;
    bool startInput;
    std::vector<Step> steps;
    char const* calls;  // what the engine hears, after Play's own check
    SessionCategory category;
    bool streamInput;
    // The first Play counts as one build, so 1 means that the steps rebuilt nothing.
    int builds;
};

// Each row gets a fresh device. In the row where the switch's interruption rebuilds silently, Play
// makes build 1, losing the input with reason 2 makes build 2, and the interruption that follows
// makes build 3 without an "interrupt;". The row after it adds one more interruption, which does
// reach the engine and leaves the count at 3, so a switch swallows one interruption and no more.
TEST(NullAudioHardware, SessionDecisions) {
    std::vector<SessionCase> const cases = {
        {"input present",
         "SpeakerAndMicrophone",
         true,
         {},
         "route:SpeakerAndMicrophone;",
         SessionCategory::PlayAndRecord,
         true,
         1},
        {"no input: no category at all", "Speaker", false, {}, "route:Speaker;", SessionCategory::None, false, 1},
        {"headset plugged in",
         "SpeakerAndMicrophone",
         true,
         {{Step::Route, "HeadsetInOut", true}},
         "route:SpeakerAndMicrophone;route:HeadsetInOut;",
         SessionCategory::PlayAndRecord,
         true,
         1},
        {"headphones without a microphone",
         "Speaker",
         false,
         {{Step::Route, "Headphone", false}},
         "route:Speaker;route:Headphone;",
         SessionCategory::None,
         false,
         1},
        {"input appears: rebuilt with its input",
         "Speaker",
         false,
         {{Step::Route, "HeadsetInOut", true}},
         "route:Speaker;route:HeadsetInOut;",
         SessionCategory::PlayAndRecord,
         true,
         2},
        {"input lost: playback only, rebuilt without input",
         "HeadsetInOut",
         true,
         {{Step::Route, "Speaker", false, 2}},
         "route:HeadsetInOut;route:Speaker;",
         SessionCategory::MediaPlayback,
         false,
         2},
        {"input lost, then the switch's interruption rebuilds silently",
         "HeadsetInOut",
         true,
         {{Step::Route, "Speaker", false, 2}, {Step::Interruption}},
         "route:HeadsetInOut;route:Speaker;",
         SessionCategory::MediaPlayback,
         false,
         3},
        {"input lost, a later interruption is passed on",
         "HeadsetInOut",
         true,
         {{Step::Route, "Speaker", false, 2}, {Step::Interruption}, {Step::Interruption}},
         "route:HeadsetInOut;route:Speaker;interrupt;",
         SessionCategory::MediaPlayback,
         false,
         3},
        {"ignoring wins over a pending switch",
         "HeadsetInOut",
         true,
         {{Step::Route, "Speaker", false, 2}, {Step::Ignore}, {Step::Interruption}},
         "route:HeadsetInOut;route:Speaker;interrupt;",
         SessionCategory::MediaPlayback,
         false,
         2},
        {"interruption begun",
         "Speaker",
         false,
         {{Step::Interruption}},
         "route:Speaker;interrupt;",
         SessionCategory::None,
         false,
         1},
        {"interruption ended does nothing",
         "Speaker",
         false,
         {{Step::Interruption, nullptr, false, 0}},
         "route:Speaker;",
         SessionCategory::None,
         false,
         1},
        {"category change changes nothing",
         "Speaker",
         false,
         {{Step::Reason, nullptr, false, 3}},
         "route:Speaker;",
         SessionCategory::None,
         false,
         1},
        {"same route reported again",
         "Speaker",
         false,
         {{Step::Route, "Speaker", false}},
         "route:Speaker;",
         SessionCategory::None,
         false,
         1},
        {"play after stop, same route",
         "Speaker",
         false,
         {{Step::StopPlay}},
         "route:Speaker;same;",
         SessionCategory::None,
         false,
         2},
        {"route without a name",
         "Speaker",
         false,
         {{Step::Route, nullptr, false}},
         "route:Speaker;route:NoAudioRouteDetected;",
         SessionCategory::None,
         false,
         1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the device because the poster keeps a pointer to this queue; locals go
        // in reverse order, so the queue outlives the device.
        QueuedPoster main;
        NullAudioHardware::Options options;
        options.route = std::string(c.startRoute);
        options.inputAvailable = c.startInput;
        NullAudioHardware device(main.Poster(), options);
        RecordingDelegate engine;
        engine.unmuteOn = &device;
        device.Setup(128, &engine);
        device.Play();
        for (auto const& step : c.steps) {
            switch (step.kind) {
                case Step::Route:
                    // A missing name has to arrive as nullopt, since building a std::string from a
                    // null pointer is undefined.
                    device.InjectRoute(step.route ? std::optional<std::string>(step.route) : std::nullopt, step.input,
                                       step.value);
                    break;
                case Step::Reason: device.InjectRouteChangeReason(step.value); break;
                case Step::Interruption: device.InjectInterruption(step.value); break;
                case Step::Ignore: device.SetIgnoringInterruptionListener(true); break;
                case Step::StopPlay:
                    device.Stop();
                    device.Play();
                    break;
            }
            // The queue is emptied after every step, so the device has dealt with one event before
            // the next is injected. Rows with a pending switch depend on that order.
            main.RunAll();
        }
        EXPECT_EQ(engine.calls, c.calls);
        EXPECT_EQ(device.Category(), c.category);
        EXPECT_EQ(device.StreamHasInput(), c.streamInput);
        EXPECT_EQ(device.StreamBuilds(), c.builds);
        // Holds for every row: even an interruption passed on to the engine leaves the stream
        // running here.
        EXPECT_TRUE(device.StreamRunning());
    }
}

// unmuteOn stays null in this test, so the input opens only where the test calls Unmute itself.
TEST(NullAudioHardware, HeadsetRouteChangeIsLoggedAndMutesInputUntilUnmute) {
    QueuedPoster main;
    NullAudioHardware device(main.Poster(), {std::string("SpeakerAndMicrophone"), true, {}, false});
    RecordingDelegate engine;
    device.Setup(128, &engine);
    device.Play();
    device.Unmute();

    // Two interleaved channels of 128 frames. out[1] is the right sample of frame 0, where the
    // delegate copies the input it was given, so it shows whether the input was muted.
    std::vector<float> in(2 * 128, 0.5f), out(2 * 128);
    ASSERT_TRUE(device.Pump(128, in.data(), 2, out.data()));
    EXPECT_EQ(out[1], 0.5f);  // the input reaches the engine once unmuted

    device.InjectRoute(std::string("HeadsetInOut"), true);
    main.RunAll();
    ASSERT_TRUE(device.Pump(128, in.data(), 2, out.data()));
    EXPECT_EQ(out[1], 0.0f);  // silent until the engine unmutes

    std::string log = device.getSystemInformations();
    EXPECT_TRUE(Contains(log,
                         "AudioRoute previous <SpeakerAndMicrophone>\n"
                         "HeadsetInOutConnected: 1\n"
                         "AudioRoute change to <HeadsetInOut> (forced 0)\n"))
        << log;
    // Called twice on purpose. The expected text has the success line directly followed by the
    // failure line, so an Unmute with the input already open is logged as failed. The last Pump
    // shows that it does not close the input again.
    device.Unmute();
    device.Unmute();
    log = device.getSystemInformations();
    EXPECT_TRUE(Contains(log, "User unmuted\n*!*!* Unmute failed\n")) << log;
    // The current route is appended after the log entries, so it has to be the very end of the
    // text.
    EXPECT_TRUE(log.ends_with("\nCurrent route: HeadsetInOut\n")) << log;
    ASSERT_TRUE(device.Pump(128, in.data(), 2, out.data()));
    EXPECT_EQ(out[1], 0.5f);
}

// A route event while stopped sends nothing to the engine. The next Play compares routes itself
// and logs the change as forced 1, where an event during playback is logged as forced 0.
TEST(NullAudioHardware, RouteChangesWhileStoppedAreCaughtByTheNextPlay) {
    QueuedPoster main;
    NullAudioHardware device(main.Poster());
    RecordingDelegate engine;
    device.Setup(128, &engine);
    device.Play();
    device.Stop();
    EXPECT_FALSE(device.StreamRunning());
    device.InjectRoute(std::string("Headphone"), false);
    main.RunAll();
    EXPECT_EQ(engine.calls, "route:Speaker;");
    device.Play();
    // No RunAll stands between Play and this check, so the route call must come from inside Play.
    EXPECT_EQ(engine.calls, "route:Speaker;route:Headphone;");
    EXPECT_TRUE(Contains(device.getSystemInformations(), "AudioRoute change to <Headphone> (forced 1)\n"));
}

// The delegate is attached in Setup, and that is also where the refresh first shows up in the log.
TEST(NullAudioHardware, SessionRefreshLogsWhatItReadAndSet) {
    QueuedPoster main;
    NullAudioHardware device(main.Poster());
    EXPECT_EQ(device.getSystemInformations(), "\nCurrent route: Speaker\n");  // no input: no refresh yet
    RecordingDelegate engine;
    device.Setup(128, &engine);
    EXPECT_FLOAT_EQ(device.PreferredIOBufferDuration(), 128.0f / 44100.0f);
    std::string log = device.getSystemInformations();
    // The preferred values appear twice, read before and after they are set: the sample rate goes
    // from 0 to 44100, the buffer duration from 0 to 128 / 44100 = 0.00290249. With starts_with,
    // nothing may be logged ahead of the refresh.
    EXPECT_TRUE(
        log.starts_with("Session refresh 1\n"
                        " OutputChannels: 2\n"
                        " InputChannels: 0\n"
                        " InputAvailable: 0\n"
                        " CurSampleRate: 44100.00000000\n"
                        " PrefSampleRate: 0.00000000\n"
                        " HwInputLatency: 0.00000000\n"
                        " HwOutputLatency: 0.00290000\n"
                        " CurrIOBufferDuration: 0.00000000\n"
                        " PrefIOBufferDuration: 0.00000000\n"
                        " PrefSampleRateAfterSet: 44100.00000000\n"
                        " PrefIOBufferDurationAfter: 0.00290249\n"))
        << log;
    EXPECT_FALSE(Contains(log, "ERROR"));
}

TEST(NullAudioHardware, FailuresGoToTheLogAndStandardOutput) {
    QueuedPoster main;
    NullAudioHardware::Options options;
    options.refusesPreferences = true;
    NullAudioHardware device(main.Poster(), options);
    RecordingDelegate engine;
    // Capturing starts before Setup because the refused preferences are already reported there.
    testing::internal::CaptureStdout();
    device.Setup(128, &engine);
    // The log prints the bytes from the lowest up, so 66 6D 74 3F comes out as "?tmf".
    device.SetFailure(Call::StartUnit, 0x666D743F);  // 'fmt?'
    device.SetFailure(Call::GetRoute, -1);
    device.Play();
    // True comes back although StreamRunning is false at the end, so this result does not say
    // whether the stream started.
    EXPECT_TRUE(device.AudioUnitInitAndPlay());
    std::string out = testing::internal::GetCapturedStdout();
    std::string log = device.getSystemInformations();

    // Each line must be in both the log and standard output. The bytes of -1 are FF, not
    // printable, and come out as question marks; they are escaped here because two question marks
    // and a closing parenthesis can be read as a trigraph.
    for (std::string const& line : {
             std::string(" ERROR: Could not set sample rate to 44100\n"),
             std::string(" ERROR: Could not set buffersize to 128 samples\n"),
             std::string(" ERROR: Could not set buffersize to duration 0.00290249\n"),
             std::string("ERROR: Status of AudioOutputUnitStart error: 666D743F 1718449215 (?tmf)\n"),
             std::string("ERROR: Status of GetAudioRoute error: FFFFFFFF -1 (\?\?\?\?)\n"),
         }) {
        EXPECT_TRUE(Contains(log, line)) << line << log;
        EXPECT_TRUE(Contains(out, line)) << line << out;
    }
    EXPECT_TRUE(log.ends_with("\nCurrent route: NoAudioRouteDetected\n"));
    EXPECT_FALSE(device.StreamRunning());  // a stream that failed to start plays nothing
    // A route that cannot be read still counts as a route, so the engine is told the fallback
    // name.
    EXPECT_EQ(engine.calls, "route:NoAudioRouteDetected;");
}

TEST(NullAudioHardware, LongRouteNamesAreCutAtACharacterBoundary) {
    QueuedPoster main;
    NullAudioHardware::Options options;
    // The two-byte character takes bytes 100 and 101. Cutting at 100 bytes would leave half of it,
    // so it is dropped whole and 99 bytes remain.
    options.route = std::string(99, 'a') + "\xC3\xA9" + "tail";  // é straddles byte 100
    NullAudioHardware device(main.Poster(), options);
    EXPECT_EQ(std::string(device.GetCurrentRoute()), std::string(99, 'a'));
}

TEST(NullAudioHardware, EventsPostedToADestroyedDeviceAreDropped) {
    QueuedPoster main;
    RecordingDelegate engine;
    {
        // The inner scope ends the device while both injected calls are still queued; the queue
        // and the delegate live on outside it.
        NullAudioHardware device(main.Poster());
        device.Setup(128, &engine);
        device.Play();
        device.InjectInterruption(1);
        device.InjectRoute(std::string("Headphone"), false);
    }
    // RunAll counts the calls it ran, so 2 shows that both events had been posted and that running
    // them without their device does nothing.
    EXPECT_EQ(main.RunAll(), 2);
    EXPECT_EQ(engine.calls, "route:Speaker;");
}

// The render path: pieces for the engine, every output frame written, and
// every input frame handed to the engine with the output frame it made.
struct PumpCase {
    // Frames asked for by successive Pump calls. The engine takes multiples of 4 up to 256: with
    // 3, 1, 5, 7 the first request makes no piece, then 4, 4 and 8 follow as waiting input frames
    // add up.
    std::vector<int> requests;
    // Left empty where the sizes are not compared.
    std::vector<int> pieces;  // sizes the engine sees
    int delayedAt;            // output frame where 3 frames of silence start the delay; -1 for none
};

class PieceDelegate : public RecordingDelegate {
public:
    std::vector<int> sizes;
    void OnSamples(float* in, float* outL, float* outR, int frames) override {
        // Runs inside the guarded part of the test, so it appends only within the reserved
        // capacity; a push beyond that would allocate.
        if (sizes.size() < sizes.capacity())
            sizes.push_back(frames);
        RecordingDelegate::OnSamples(in, outL, outR, frames);
    }
};

TEST(NullAudioHardware, RenderPathHandsOverPiecesAndWritesEveryFrame) {
    std::vector<PumpCase> const cases = {
        {{128, 128}, {128, 128}, -1},
        {{1024}, {256, 256, 256, 256}, -1},
        {{130}, {128}, 0},  // 2 input frames wait for the next request
        {{130, 126}, {128, 128}, 0},
        {{3, 1, 5, 7}, {4, 4, 8}, 0},
        {{128, 130, 2, 128}, {128, 128, 4, 128}, 128},
        {{600}, {256, 256, 88}, -1},
        {{5000}, {}, -1},  // more than one pass of the input buffer
        {{4099, 1}, {}, 4096},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.requests));
        QueuedPoster main;
        NullAudioHardware device(main.Poster(), {std::string("HeadsetInOut"), true, {}, false});
        PieceDelegate engine;
        engine.unmuteOn = &device;
        engine.sizes.reserve(64);
        device.Setup(128, &engine);
        device.Play();

        int total = 0;
        for (int frames : c.requests)
            total += frames;
        // Output starts at -1, a value no expectation uses, so a frame that Pump failed to write
        // is noticed.
        std::vector<float> in(2 * total), out(2 * total, -1.0f);
        for (int i = 0; i < total; ++i) {
            // The left channel numbers the input frames from 1000 and the right one holds -1, so
            // taking the wrong channel shows at once.
            in[2 * i] = static_cast<float>(1000 + i);
            in[2 * i + 1] = -1.0f;
        }
        {
            orbel::test::RealtimeGuard guard;
            float* o = out.data();
            float const* input = in.data();
            for (int frames : c.requests) {
                ASSERT_TRUE(device.Pump(frames, input, 2, o));
                o += 2 * frames;
                input += 2 * frames;
            }
        }
        if (!c.pieces.empty()) {
            EXPECT_EQ(engine.sizes, c.pieces);
        }
        EXPECT_EQ(engine.badPieces.load(), 0);
        // The engine's frame counter comes out in order, no frame lost or
        // repeated, beside the input frame it was given.
        for (int i = 0; i < total; ++i) {
            bool const silent = c.delayedAt >= 0 && i >= c.delayedAt && i < c.delayedAt + 3;
            // After the silence the engine's frames come 3 later. For the request of 130, output 0
            // to 2 is silent, output 3 holds frame 0 beside input 1000, and output 129 holds frame
            // 126.
            int const frame = c.delayedAt >= 0 && i >= c.delayedAt + 3 ? i - 3 : i;
            ASSERT_EQ(out[2 * i], silent ? 0.0f : static_cast<float>(frame)) << "frame " << i;
            ASSERT_EQ(out[2 * i + 1], silent ? 0.0f : static_cast<float>(1000 + frame)) << "frame " << i;
        }
    }
}

TEST(NullAudioHardware, RenderPathDeinterleavesTheLeftInput) {
    QueuedPoster main;
    NullAudioHardware device(main.Poster(), {std::string("HeadsetInOut"), true, {}, false});
    RecordingDelegate engine;
    engine.unmuteOn = &device;
    device.Setup(128, &engine);
    device.Play();
    std::vector<float> in(2 * 128), mono(128), out(2 * 128);
    for (int i = 0; i < 128; ++i) {
        in[2 * i] = static_cast<float>(i);
        in[2 * i + 1] = -1.0f;
        // Negated so that samples left over from the stereo pass cannot pass for the mono ones.
        mono[i] = static_cast<float>(-i);
    }
    {
        orbel::test::RealtimeGuard guard;
        ASSERT_TRUE(device.Pump(128, in.data(), 2, out.data()));
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ(out[2 * i + 1], static_cast<float>(i));
        ASSERT_TRUE(device.Pump(128, mono.data(), 1, out.data()));
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ(out[2 * i + 1], static_cast<float>(-i));
    }
}

// Setup is never called, so there is no delegate. The buffer starts at 1, and the zeros at the end
// prove that Pump wrote the silence itself.
TEST(NullAudioHardware, NoDelegateOrNoStreamMeansSilenceOrNothing) {
    QueuedPoster main;
    NullAudioHardware device(main.Poster());
    std::vector<float> out(2 * 64, 1.0f);
    EXPECT_FALSE(device.Pump(64, nullptr, 0, out.data()));  // not playing
    device.Play();
    ASSERT_TRUE(device.Pump(64, nullptr, 0, out.data()));
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

}  // namespace
