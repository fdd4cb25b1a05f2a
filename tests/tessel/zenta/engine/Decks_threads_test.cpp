/*
 * Runs the mixer from two threads at once: one renders 3000 blocks while the main thread keeps
 * writing levels, sends and sampler settings and reading meters, drift and flags. Beyond being
 * finite, the results are not checked, since the interleaving differs from run to run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "MixRig.h"

using namespace mix_test;

// The mixer and sampler models set and read single values from the main
// thread without the engine lock while the render thread mixes.
TEST(Decks, SingleValuesCrossThreadsWhileMixing) {
    // The sample has only 5000 frames, so its loop wraps many times during the run, while the
    // songs are long enough not to end.
    MixRig rig(ValueSong(0.5f, 0.5f, true), ValueSong(0.25f, 0.25f, true), ValueSong(0.1f, 0.2f, true, 5000));
    rig.mix.SetOutputMode(Decks::kOutputMasterAndCue);
    rig.mix.AccessSampler().MetronomeStart();
    std::atomic<bool> done{false};
    std::thread render([&] {
        for (int b = 0; b < 3000; ++b)
            rig.Render();
        done.store(true);
    });
    auto& sampler = rig.mix.AccessSampler();
    float sink = 0.0f;
    for (int i = 0; !done.load(); ++i) {
        rig.mix.SetDeckHeadphoneSend(Decks::kDeckA, i % 2 == 0);
        rig.mix.SetDeckHeadphoneSend(Decks::kDeckB, i % 3 == 0);
        rig.mix.SetSamplerHeadphoneSend(static_cast<Decks::SamplerSend>(i % 3));
        rig.mix.AdjustMainLevel(static_cast<float>(i % 30) - 15.0f);
        rig.mix.AdjustHeadphonesLevel(static_cast<float>(i % 30) - 15.0f);
        sampler.SampleVolume(0, static_cast<float>(i % 20) - 10.0f);
        // Runs from 0.01 to 2.0 and never reaches zero.
        sampler.SampleSpeed(0, 0.01f + static_cast<float>(i % 200) * 0.01f);
        sampler.MasterVolume(static_cast<float>(i % 12) - 6.0f);
        sampler.SetMetronomeBPM(90.0f + static_cast<float>(i % 60));
        sink += rig.mix.GetMainLevel() + rig.mix.GetHeadphonesLevel() + rig.mix.GetDecksBeatDrift();
        sink += static_cast<float>(sampler.IsPlaying(0) + sampler.IsBeatLedOn() + sampler.IsRecordStarted());
    }
    // The output buffers belong to the render thread until this join; only then may Out read them.
    render.join();
    EXPECT_TRUE(std::isfinite(sink));
    EXPECT_TRUE(std::isfinite(rig.Out(0, 0)));
}
