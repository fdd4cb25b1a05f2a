// The render thread runs both decks' effect chains while the screens switch
// effects, modes and the chained filter and move the pads: every group of
// effect calls is made under the engine lock, which ThreadSanitizer checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/engine/DspEngine.h"
#include "model/support/CenterRig.h"
#include "model/support/RenderThread.h"
#include "pymo/ScopedLock.h"
#include "tessel/zenta/engine/Deck.h"

using model_test::CenterRig;
using model_test::RenderThread;

namespace {

// A sine the engine deck plays, so its effect section runs on every piece.
class SineSong final : public Orbel::Tessel::FX::Zenta::Engine::Streamer {
public:
    // An hour: however long a busy machine keeps the loop below going, the
    // song has not ended when the sound is checked.
    int GetNumFrames() const override { return 3600 * 44100; }
    int GetNumChannels() const override { return 2; }
    int GetFrames(float** out, int startFrame, int frames, bool) override {
        for (int j = 0; j < frames; ++j) {
            const float v = 0.5f * std::sin(0.0627f * static_cast<float>(startFrame + j));
            out[0][j] = v;
            out[1][j] = -v;
        }
        return frames;
    }
};

void loadSong(AppEngineDeck& deck, SineSong* song) {
    Pymo::ScopedLock lock(deck.dspEngineLock());
    deck.engineDeck()->mpDspDeck->LoadSong(song);
}

}  // namespace

TEST(AppEngineDeckEffects, PadsAndSwitchesMoveWhileTheRenderThreadRuns) {
    CenterRig r;
    r.center->applicationDidBecomeActive();
    SineSong song;
    loadSong(r.deckA(), &song);
    loadSong(r.deckB(), &song);
    r.deckA().deckSpeedChanged(1.0f);
    r.deckB().deckSpeedChanged(1.0f);
    ASSERT_TRUE(r.pump(128));

    RenderThread render(r);
    for (int i = 0; render.pieces() < 2000 || i < 600; ++i) {
        const float v = static_cast<float>(i % 13) / 12.0f;
        for (AppEngineDeck* deck : {&r.deckA(), &r.deckB()}) {
            const int index = (i + deck->index() * 5) % AppEngineDeck::kNumEffects;
            if (i % 7 == 0)
                deck->setEffectSelected(index);
            if (i % 11 == 0)
                deck->setEffectEnabled(i % 22 == 0 || deck->index() == 1);
            if (i % 17 == 0)
                deck->setEffectFilterOn(!deck->effectFilterOn());
            if (i % 5 == 0)
                deck->setEffectParameterMode(i % 3);
            deck->setEffectParameterXAndY(v, 1.0f - v);
            deck->accelerometerUpdate(v);
        }
        r.engine->onTiltAccelerometerChangedValue(1.0f - v);
    }
    render.stop();
    EXPECT_GE(render.pieces(), 2000);
    // The song still comes through once the effects are off: where the moves
    // stopped depends on the machine's speed, and a gate or filter could be shut.
    for (AppEngineDeck* deck : {&r.deckA(), &r.deckB()}) {
        deck->setEffectEnabled(false);
        if (deck->effectFilterOn())
            deck->setEffectFilterOn(false);
    }
    float in[128] = {}, out[256];
    float peak = 0.0f;
    for (int piece = 0; piece < 40; ++piece) {
        ASSERT_TRUE(r.rig.hardware->Pump(128, in, 1, out));
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.0f);
    loadSong(r.deckA(), nullptr);
    loadSong(r.deckB(), nullptr);
}
