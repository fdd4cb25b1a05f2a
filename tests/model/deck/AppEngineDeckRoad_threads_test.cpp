// A picked song travels its whole road (library copy, open under the engine
// lock, analysis, beat grid reload) while the render thread plays both
// decks and the main thread seeks, ticks and reaches the end of the track.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/engine/DspEngine.h"
#include "model/support/CenterRig.h"

using model_test::CenterRig;
using orbel::test::SongFormat;

TEST(AppEngineDeck, ASongsRoadWhileTheRenderThreadPlays) {
    CenterRig r;
    r.rig.addSong("a.flac", {SongFormat::Flac, 35.0}, {"A", "X", "", "", 1});
    r.rig.addSong("b.flac", {SongFormat::Flac, 3.0}, {"B", "X", "", "", 2});
    r.rig.scanLibrary();
    r.center->applicationDidBecomeActive();
    r.engine->setTrackEndMode(1);
    AppEngineDeck& deck = r.deckA();
    r.deckB().openDemoPath("Everybody.mp3");
    r.deckB().playbackToOn();

    std::atomic<bool> stop{false};
    std::thread render([&] {
        float in[128] = {}, out[256];
        while (!stop.load())
            r.rig.hardware->Pump(128, in, 1, out);
    });

    deck.showMediaPicker();
    r.rig.chooseSong(0);
    r.rig.panels->lastMediaSelector()->pick();
    r.rig.step(0.2);
    deck.playbackToOn();
    int ticks = 0;
    const bool analysed = r.rig.pumpUntil([&] {
        deck.displayLinkTime();
        if (++ticks % 50 == 0) {
            deck.setPlaybackPosition(static_cast<float>(ticks % 7) / 7.0f);
            deck.lowPriorityUiTime();
        }
        return deck.hasFullAnalisys();
    });
    EXPECT_TRUE(analysed);

    // The end of the track opens the next song of the list on the running engine.
    deck.setPlaybackPosition(1.0f);
    deck.engineDeck()->SetPosition(1.0);
    deck.lowPriorityUiTime();
    EXPECT_TRUE(r.rig.pumpUntil([&] { return deck.canPlay() && deck.mediaItem() && deck.mediaItem()->title == "B"; }));
    r.engine->clearAndStopDecks();
    stop = true;
    render.join();
    EXPECT_FALSE(deck.canPlay());
}
