/*
 * Scans three hundred short songs in the background while the test thread keeps querying the same
 * library, then checks the final counts and the completion callback.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "SongMaker.h"
#include "platform/media/MediaLibrary.h"

using namespace platform::media;
namespace fs = std::filesystem;

TEST(MediaLibrary, ScansInTheBackgroundWhileQueriesGoOn) {
    orbel::test::TempFolder home("media-threads");
    fs::path const music = home.path() / "Music";
    fs::create_directories(music);
    orbel::test::makeSong(music / "song.wav", {orbel::test::SongFormat::Wav, 0.1});
    constexpr int kSongs = 300;
    // Starts at 1 because song.wav itself is the first of the three hundred; copying is far
    // quicker than encoding each one.
    for (int i = 1; i < kSongs; ++i) {
        fs::copy_file(music / "song.wav", music / ("song" + std::to_string(i) + ".wav"));
    }

    MediaLibrary library(music, home.path() / "index.sqlite");
    // Atomic because the callback runs on another thread than the one that reads them.
    std::atomic<int> finishedCalls{0};
    std::atomic<bool> finishedOnMainThread{false};
    auto const mainThread = std::this_thread::get_id();
    ASSERT_TRUE(library.beginScan([&] {
        finishedOnMainThread = std::this_thread::get_id() == mainThread;
        ++finishedCalls;
    }));
    EXPECT_FALSE(library.beginScan()) << "one scan at a time";

    std::size_t seen = 0;
    while (library.scanProgress().scanning) {
        auto const now = MediaQuery::songsQuery(library).items().size();
        EXPECT_GE(now, seen) << "the library only grows during a first scan";
        seen = now;
    }
    // Joins up with the scan before the callback's results are read; the loop above only saw the
    // scanning flag drop.
    library.waitForScan();
    EXPECT_EQ(finishedCalls.load(), 1);
    EXPECT_FALSE(finishedOnMainThread.load());
    auto const progress = library.scanProgress();
    EXPECT_EQ(progress.filesTotal, std::size_t{kSongs});
    EXPECT_EQ(progress.filesDone, progress.filesTotal);
    EXPECT_EQ(MediaQuery::songsQuery(library).items().size(), std::size_t{kSongs});
}
