/*
 * Runs two threads against one engine: one pumps the null device, so the whole mix is rendered,
 * while the test thread changes mixer, effects, pads and recorders 120 times. The test thread
 * takes the engine lock for mixer changes and for stopping or starting a pad, but not around pad
 * files and settings. The sound is not checked; what counts is that rendering went on and that the
 * lock ends free.
 */
#include "audio/engine/EngineTestSupport.h"

#include "pymo/ScopedLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using engine_test::NullRig;
using engine_test::SineSong;
using Orbel::Tessel::FX::Zenta::Engine::Decks;
using Orbel::Tessel::FX::Zenta::Engine::FXSection;

// The main thread works the mixer, the pads, the effects and both recorders
// the way the model does (under the engine lock where the model takes it)
// while the device's render thread runs the whole mix.
TEST(DspEngine, MainThreadChangesWhileTheRenderThreadRuns) {
    NullRig rig;
    DspEngine& engine = *rig.engine;
    engine.ApplicationDidBecomeActive();
    rig.main.RunAll();
    ASSERT_TRUE(rig.device->StreamRunning());

    // The mixer gets plain pointers to these stack objects, so the render thread has to be joined
    // before they go out of scope.
    SineSong a(440.0f, 0.3f, 441000), b(660.0f, 0.2f, 441000);
    {
        Pymo::ScopedLock lock(&engine.mLock);
        for (auto [id, song] : {std::pair{Decks::kDeckA, &a}, std::pair{Decks::kDeckB, &b}}) {
            engine.mMixer.AccessDeck(id).LoadSong(song);
            engine.mMixer.AccessDeck(id).SetPlatterSpeed(1.0f);
        }
    }
    std::string const pads[2] = {rig.Path("one.wav"), rig.Path("two.wav")};
    ASSERT_EQ(engine_test::WriteConstantWav(pads[0], 2000, 0.1f), "");
    ASSERT_EQ(engine_test::WriteConstantWav(pads[1], 6000, -0.1f), "");

    std::atomic<bool> stop{false};
    std::atomic<long long> requests{0};
    std::thread render([&] {
        std::vector<float> in(128, 0.2f), out(256);
        // Relaxed order is enough, as the flag carries no other data and the join does the
        // synchronising.
        while (!stop.load(std::memory_order_relaxed)) {
            rig.device->Pump(128, in.data(), 1, out.data());
            requests.fetch_add(1, std::memory_order_relaxed);
        }
    });

    for (int i = 0; i < 120; ++i) {
        int const pad = i % DspEngine::kNumPads;
        {
            Pymo::ScopedLock lock(&engine.mLock);
            engine.mMixer.SetCrossfade(static_cast<float>(i % 11) / 10.0f);
            engine.mMixer.SetOutputMode(static_cast<Decks::OutputMode>(i % 3));
            engine.mMixer.AccessDeck(Decks::kDeckA)
                .AccessFXSection()
                .EnableFX(static_cast<FXSection::FXType>(i % FXSection::kNumFX), i % 2 == 0);
            engine.mMixer.AccessDeck(Decks::kDeckB).AccessFXSection().GetEQ().Low(i % 2 == 0 ? -80.0f : 0.0f);
            engine.SetSamplerSamplePlay(pad, false);
        }
        // A pad's file is replaced outside the lock once the pad is stopped.
        engine.SetSamplerSampleFile(pad, i % 5 == 4 ? nullptr : pads[i % 2].c_str(), false);
        engine.SetSamplerSampleVolume(pad, static_cast<float>(i % 7) / 6.0f);
        engine.SetSamplerSamplePitch(pad, static_cast<float>(i % 5) / 4.0f);
        engine.SetSamplerMasterVolume(0.5f);
        {
            Pymo::ScopedLock lock(&engine.mLock);
            engine.SetSamplerSamplePlay(pad, true);
        }
        engine.SamplerSampleIsPlaying(pad);

        // The two recorders run on different rhythms so that their takes overlap: the mix is
        // started at 0, 30, 60 and 90 and stopped 20 rounds later, the sample at 0, 40 and 80 and
        // stopped 30 rounds later.
        if (i % 30 == 0) {
            EXPECT_TRUE(engine.RecordStart(rig.Path("mix" + std::to_string(i) + ".wav").c_str()));
        }
        if (i % 30 == 20)
            engine.RecordStop();
        if (i % 40 == 0)
            engine.StartRecordingSampleWithBpm(240.0f, rig.Path("take" + std::to_string(i) + ".wav").c_str());
        if (i % 40 == 30)
            engine.StopRecordingSample();
        engine.RecordingSeconds();
        engine.LowPriorityUiTime();
    }
    engine.RecordStop();
    engine.StopRecordingSample();
    stop = true;
    render.join();
    EXPECT_GT(requests.load(), 0);
    EXPECT_EQ(engine.mLock.load(), 0);
}

}  // namespace
