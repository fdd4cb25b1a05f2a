// The render thread runs while the screens move every mixer and deck
// control: each change is either one atomic value or made under the engine
// lock, which ThreadSanitizer checks here.

#include <gtest/gtest.h>

#include "model/support/CenterRig.h"
#include "model/support/RenderThread.h"

using model_test::CenterRig;
using model_test::RenderThread;

TEST(AppEngine, ControlsMoveWhileTheRenderThreadRuns) {
    CenterRig r;
    AppEngine& e = *r.engine;
    r.center->applicationDidBecomeActive();
    ASSERT_TRUE(r.pump(128));

    RenderThread render(r);
    for (int i = 0; render.pieces() < 2000 || i < 500; ++i) {
        const float v = static_cast<float>(i % 11) / 10.0f;
        e.setCrossfade(v);
        e.setCrossFaderCurve(i % 3);
        e.setCrossFaderCut(i % 3);
        e.setOutputMode(i % 3);
        e.setLevelOut(v * 6.0f);
        e.setLevelHP(-v * 6.0f);
        e.setLevelMic(v);
        for (AppEngineDeck* deck : {&r.deckA(), &r.deckB()}) {
            deck->setVolume(v);
            deck->setEqLow(v);
            deck->setEqMid(1.0f - v);
            deck->setEqHigh(v);
            deck->setPitchInRange(v * 2.0f - 1.0f);
            deck->incHeadphoneSend();
            deck->setMute(i % 2 == 0);
            deck->deckSpeedChanged(v);
            (void)deck->outLevelMeter();
        }
        e.displayLinkTime();
        e.lowPriorityUiTime();
        (void)e.masterOutMeter();
        (void)e.decksBeatDrift();
    }
    render.stop();
    EXPECT_GE(render.pieces(), 2000);
}
