// The batch's progress ticks read the analysis thread's progress and pass
// flag while it runs, and "Stop" during an analysis joins its thread.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "model/analysis/BatchAnalyzer.h"
#include "model/songs/DJSongsDatabase.h"
#include "model/support/CenterRig.h"
#include "model/support/CountingDelegates.h"

using model_test::CenterRig;
using orbel::test::SongFormat;

namespace {

// Steps the test clock, so the panel ticks, until done() holds.
bool stepUntil(CenterRig& r, const std::function<bool()>& done, double seconds = 120.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        r.rig.step(0.1);
        const float shown = r.rig.progress->progress();
        EXPECT_GE(shown, 0.0f);
        EXPECT_LE(shown, 1.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(BatchAnalyzer, TicksReadTheRunningAnalysisAndStopJoinsIt) {
    CenterRig r;
    r.rig.addSong("long.flac", {SongFormat::Flac, 32.0}, {"Long", "", "", "", 0});
    r.rig.scanLibrary();
    const auto item = r.rig.chooseSong(0);
    const platform::media::MediaItemCollection collection({item});
    const auto analyzer = r.center->batchAnalyzer();
    DJSongsDatabase& songs = *r.center->songsDatabase();
    model_test::CountingBatchDelegate delegate;
    analyzer->setDelegate(&delegate);

    analyzer->runInViewWithCollection({}, collection);
    ASSERT_TRUE(stepUntil(r, [&] { return delegate.closed == 1; }));
    auto record = songs.findSongByMediaItem(*item);
    EXPECT_TRUE(record->haveWaveform());
    EXPECT_GT(record->bpm(), 0.0f);

    // Again, stopped as soon as the analysis runs.
    record->setHaveWaveform(false);
    songs.saveSongElement(*record);
    analyzer->runInViewWithCollection({}, collection);
    ASSERT_TRUE(stepUntil(r, [&] { return analyzer->analyzeFile() != nullptr || delegate.closed > 1; }));
    r.rig.progress->pressButton();
    EXPECT_FALSE(analyzer->analyzeFile());
    EXPECT_EQ(delegate.closed, 2);
    EXPECT_FALSE(stepUntil(
        r, [&] { return delegate.closed > 2; }, 0.5));
    analyzer->setDelegate(nullptr);
}
