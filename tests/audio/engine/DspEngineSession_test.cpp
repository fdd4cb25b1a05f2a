/*
 * Checks how DspEngine ties itself to its device, the machine type and the app's life cycle.
 * Activation sets the device up once and starts it, while resigning, an interruption or
 * destruction stops it; the fake device writes these calls into a string, so their order is
 * compared too. Route changes set the headset flag, which the input tempo then depends on. The
 * last test runs the cycle on a null device, where posted work has to be run before its effects
 * are read.
 */
#include "audio/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine_test::FakeDevice;
using engine_test::FakeHardware;
using Orbel::Tessel::FX::Zenta::Engine::Decks;

TEST(DspEngine, KillEqSlopeFollowsPlatformType) {
    struct Case {
        char const* machine;
        int type;
        bool steep;  // type -1: a simulator, whatever its screen
    };
    Case const cases[] = {
        {"iPhone1,1", 4, false}, {"iPhone1,2", 5, false}, {"iPhone2,1", 6, false}, {"iPod1,1", 9, false},
        {"iPod2,1", 10, false},  {"iPod3,1", 11, false},  {"", 0, true},           {"x86_64", -1, true},
        {"iPhone3,1", 7, true},  {"iPhone4,1", 8, true},  {"iPod4,1", 12, true},   {"iPad2,1", 14, true},
        {"iFPGA", 21, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.machine);
        FakeDevice device(c.machine);
        // A simulator's type is not compared, because only the slope is fixed for it; the other
        // rows first prove that the model string gives the type they name.
        if (c.type >= 0) {
            ASSERT_EQ(Hardware::getPlatformType(device), c.type);
        }
        std::string calls;
        DspEngine engine(std::make_unique<FakeHardware>(&calls), device);
        for (int deck = 0; deck < 2; ++deck) {
            auto& eq = engine.mMixer.AccessDeck(static_cast<Decks::DeckID>(deck)).AccessFXSection().GetEQ();
            EXPECT_EQ(eq.mFilters[0].mSteep, c.steep);
            EXPECT_EQ(eq.mFilters[1].mSteep, c.steep);
        }
    }
}

TEST(DspEngine, DeckBindings) {
    std::string calls;
    DspEngine engine(std::make_unique<FakeHardware>(&calls));
    for (int deck = 0; deck < 2; ++deck) {
        DspEngineDeck const& binding = engine.mEngineDecks[deck];
        EXPECT_EQ(binding.mDeckIndex, deck);
        EXPECT_EQ(binding.mpEngine, &engine);
        // The binding points into the engine's own mixer, so addresses are compared; with no song
        // loaded it reports 0 frames.
        EXPECT_EQ(binding.mpDspDeck, &engine.mMixer.AccessDeck(static_cast<Decks::DeckID>(deck)));
        EXPECT_EQ(binding.GetNumFrames(), 0);
    }
    // Construction alone neither sets up nor starts the device.
    EXPECT_EQ(calls, "");
    EXPECT_TRUE(engine.mNeedsSetup);
    EXPECT_FALSE(engine.mRunning);
}

TEST(DspEngine, ActivationResignationAndInterruption) {
    // A: become active; R0/R1: resign without/with background audio;
    // I: interruption begins.
    struct Case {
        char const* name;
        std::vector<std::string> steps;
        // Traced for A, R0, A: the first activation gives setup and play, resigning gives stop and
        // ignore, and the second activation only play, because the set-up is done once. A
        // resignation without background audio sends ignore even when nothing runs, but stop only
        // when something does.
        char const* calls;
        bool running;
    };
    Case const cases[] = {
        {"active twice sets up and starts once", {"A", "A"}, "setup:128;play;", true},
        {"resigning stops; the next activation starts without a second set-up",
         {"A", "R0", "A"},
         "setup:128;play;stop;ignore:1;play;",
         true},
        {"background audio keeps playing and leaves interruptions alone", {"A", "R1"}, "setup:128;play;", true},
        {"resigning while stopped still ignores interruptions",
         {"A", "R0", "R0"},
         "setup:128;play;stop;ignore:1;ignore:1;",
         false},
        {"resigning before the first activation", {"R0", "A"}, "ignore:1;setup:128;play;", true},
        {"an interruption stops; activation restarts", {"A", "I", "A"}, "setup:128;play;stop;play;", true},
        {"an interruption while stopped does nothing", {"I"}, "", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The log must outlive the engine, whose destructor still writes to it.
        std::string calls;
        auto engine = std::make_unique<DspEngine>(std::make_unique<FakeHardware>(&calls));
        for (auto const& step : c.steps) {
            if (step == "A")
                engine->ApplicationDidBecomeActive();
            else if (step == "R0")
                engine->ApplicationWillResignWithBackgroundAudio(0);
            else if (step == "R1")
                engine->ApplicationWillResignWithBackgroundAudio(1);
            else
                engine->OnSessionBeginInterruption();
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(engine->mRunning, c.running);
        // Cleared so that only the destructor's call is left. It stops the device in every case,
        // also when the engine had already stopped.
        calls.clear();
        engine.reset();
        EXPECT_EQ(calls, "stop;") << "the destructor stops the device";
    }
}

TEST(DspEngine, SetupMakesTheEngineTheDevicesDelegate) {
    std::string calls;
    auto hardware = std::make_unique<FakeHardware>(&calls);
    FakeHardware* device = hardware.get();
    DspEngine engine(std::move(hardware));
    engine.ApplicationDidBecomeActive();
    EXPECT_EQ(device->mDelegate, &engine);
    EXPECT_FALSE(engine.mNeedsSetup);
}

TEST(DspEngine, InputTempoIsLiveWithAnInputAndSyncOn) {
    struct Case {
        char const* name;
        char const* route;
        bool builtInMic;
        bool sync;
        bool signal;
        bool present;
        float bpm;
    };
    Case const cases[] = {
        {"headset with sync, built-in microphone off", "HeadsetInOut", false, true, true, true, 128.0f},
        {"built-in microphone with sync", "Speaker", true, true, true, true, 128.0f},
        {"live but no signal", "HeadsetInOut", false, true, false, false, 0.0f},
        {"sync off", "HeadsetInOut", true, false, true, false, 0.0f},
        {"no headset, microphone off", "Speaker", false, true, true, false, 0.0f},
        {"a headset without a microphone is no headset", "Headphone", false, true, true, false, 0.0f},
    };
    // The input is live when sync is on and there is either a headset input or the built-in
    // microphone; a signal is present only if the input is live and mXSync is not idle. Without a
    // signal the tempo is 0, not the 128 that mXSync still holds.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string calls;
        DspEngine engine(std::make_unique<FakeHardware>(&calls));
        engine.OnAudioRouteChange(c.route);
        EXPECT_EQ(calls, "unmute;");
        engine.mEnableBuiltInMic = c.builtInMic;
        engine.mInputXSyncMode = c.sync;
        engine.mXSync.mIdle = !c.signal;
        engine.mXSync.mBPM = 128.0f;
        // Both outputs start out wrong, so a row passes only if LowPriorityUiTime writes them.
        engine.mInputBpm = 99.0f;
        engine.mInputSignalPresent = !c.present;
        engine.LowPriorityUiTime();
        EXPECT_EQ(engine.mInputSignalPresent.load(), c.present);
        EXPECT_EQ(engine.mInputBpm.load(), c.bpm);
    }
}

TEST(DspEngine, RoutesSetTheHeadsetFlagAndUnmute) {
    std::string calls;
    DspEngine engine(std::make_unique<FakeHardware>(&calls));
    engine.OnAudioRouteChange("HeadsetInOut");
    EXPECT_TRUE(engine.mHeadsetInput.load());
    engine.OnAudioRouteChange("SpeakerAndMicrophone");
    EXPECT_FALSE(engine.mHeadsetInput.load());
    engine.OnAudioRouteChange("HeadsetInOut");
    // Only unmutes: the flag keeps what the last route set. A null route below clears it, and all
    // five calls in this test unmute.
    engine.OnAudioPlayWithoutRouteChange();
    EXPECT_TRUE(engine.mHeadsetInput.load());
    engine.OnAudioRouteChange(nullptr);
    EXPECT_FALSE(engine.mHeadsetInput.load());
    EXPECT_EQ(calls, "unmute;unmute;unmute;unmute;unmute;");
}

TEST(DspEngine, DrivesANullDeviceThroughItsLifeCycle) {
    engine_test::NullRig rig;
    rig.engine->ApplicationDidBecomeActive();
    rig.main.RunAll();
    EXPECT_TRUE(rig.device->StreamRunning());
    // 128 frames at 44100 Hz are about 2.9 ms.
    EXPECT_NEAR(rig.device->PreferredIOBufferDuration(), 128 / 44100.0, 1e-6);
    rig.engine->ApplicationWillResignWithBackgroundAudio(0);  // the window is minimised
    EXPECT_FALSE(rig.device->StreamRunning());
    rig.engine->ApplicationDidBecomeActive();  // and restored
    rig.main.RunAll();
    EXPECT_TRUE(rig.device->StreamRunning());
    // Each activation builds a stream, so a resumed engine does not reuse the one it stopped,
    // though the engine's set-up is done once.
    EXPECT_EQ(rig.device->StreamBuilds(), 2);
    rig.device->InjectInterruption(1);
    rig.main.RunAll();
    EXPECT_FALSE(rig.device->StreamRunning());
    EXPECT_FALSE(rig.engine->mRunning);
}

}  // namespace
