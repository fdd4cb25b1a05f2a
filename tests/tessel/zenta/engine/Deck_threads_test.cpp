#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "DeckRig.h"

using namespace deck_test;

// The deck model sets and reads single values from the main thread without
// the engine lock while the render thread plays.
TEST(Deck, SingleValuesCrossThreadsWhilePlaying) {
    DeckRig rig(1 << 22, false, false);
    std::atomic<bool> done{false};
    std::thread render([&] {
        for (int b = 0; b < 2000; ++b)
            rig.Render();
        done.store(true);
    });
    float sink = 0.0f;
    for (int i = 0; !done.load(); ++i) {
        rig.deck.SetPlatterSpeed(static_cast<float>(i % 7) - 3.0f);
        rig.deck.SetPitchSliderValue(1.0f + static_cast<float>(i % 3) * 0.1f);
        rig.deck.SetVolume(static_cast<float>(i % 24) - 12.0f);
        rig.deck.Mute(i % 5 == 0);
        rig.deck.SetDetectedBPM(120.0f + static_cast<float>(i % 10));
        rig.deck.SyncTo(125.0f);
        sink += static_cast<float>(rig.deck.GetFrame()) + rig.deck.GetMeterValue() + rig.deck.GetNominalBPM();
    }
    render.join();
    EXPECT_TRUE(std::isfinite(sink));
    EXPECT_EQ(rig.song.outside, 0);
}
