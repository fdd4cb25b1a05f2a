#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeckBindingRig.h"
#include "pymo/Thread.h"

namespace {

using deck_test::Rig;
using deck_test::Sequence;
using orbel::test::analysis::WriteSong;

TEST(DspEngineDeck, NoEventOfTheFirstSongReachesTheModelAfterTheSecondOpened) {
    Rig rig;
    auto const first = rig.dir.path() / "first.wav";
    auto const second = rig.dir.path() / "second.wav";
    WriteSong(first, 3 * 60 * 44100);  // its analysis lasts long enough for the second open to land in it
    WriteSong(second, 88200);

    // Some of the first song's events delivered, more on their way while its
    // analysis runs, the render thread pulling the song meanwhile.
    std::atomic<bool> rendering{true};
    std::thread render([&] {
        std::vector<float> in(256), left(256), right(256);
        while (rendering) {
            rig.engine.OnSamples(in.data(), left.data(), right.data(), 256);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    rig.voice.SetPlatterSpeed(1.0f);
    ASSERT_TRUE(rig.Open(first, "first"));
    ASSERT_TRUE(rig.PumpUntilGot("WaveformLoadStarts"));
    std::uint64_t const firstLoad = rig.deck.GetLoadNumber();

    std::size_t const before = rig.model.messages.size();
    ASSERT_TRUE(rig.Open(second, "second"));
    std::uint64_t const secondLoad = rig.deck.GetLoadNumber();
    ASSERT_TRUE(rig.PumpUntilGot("Done"));
    rendering = false;
    render.join();

    for (std::size_t i = 0; i < before; ++i)
        EXPECT_EQ(rig.model.messages[i].load, firstLoad);
    std::vector<deck_test::Message> const after(rig.model.messages.begin() + static_cast<long>(before),
                                                rig.model.messages.end());
    EXPECT_EQ(after, Sequence({"doReadyToPlay", "WaveformLoadStarts", "BpmAndLevelExtracted", "WaveformLoadEnds",
                               "AnalisysEnds", "Done"},
                              secondLoad));
    EXPECT_FALSE(std::filesystem::exists(rig.dir.path() / "first.b"));
}

TEST(DspEngineDeck, QuickSuccessiveOpensDeliverOnlyTheLastSongsEvents) {
    Rig rig;
    auto const song = rig.dir.path() / "song.wav";
    WriteSong(song, 300000);
    // Each open with files of its own: an earlier analysis that finishes
    // between two opens would leave the later ones its files, and so less or
    // nothing to analyse.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(rig.Open(song, "song" + std::to_string(i)));  // nothing delivered in between
    std::uint64_t const last = rig.deck.GetLoadNumber();
    rig.model.messages.clear();
    ASSERT_TRUE(rig.PumpUntilGot("Done"));
    EXPECT_EQ(
        rig.model.messages,
        Sequence({"WaveformLoadStarts", "BpmAndLevelExtracted", "WaveformLoadEnds", "AnalisysEnds", "Done"}, last));
}

// What the opens above risk when they share the files: an analysis that
// finished before the next open, none of its events delivered yet.
TEST(DspEngineDeck, ReopeningOnceAnUndeliveredAnalysisFinishedTakesItsFilesAndDropsItsEvents) {
    Rig rig;
    auto const song = rig.dir.path() / "song.wav";
    WriteSong(song, 300000);
    ASSERT_TRUE(rig.Open(song));
    std::uint64_t const first = rig.deck.GetLoadNumber();
    Pymo::Thread const& analysis = *rig.deck.GetAnalyzeFile()->mpThread;
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!analysis.mExitted.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(analysis.mExitted.load());  // its Done is posted, not delivered

    ASSERT_TRUE(rig.Open(song));
    std::uint64_t const second = rig.deck.GetLoadNumber();
    EXPECT_EQ(rig.deck.GetAnalyzeFile(), nullptr);
    EXPECT_TRUE(rig.deck.IsDeepBeatsAvailable());
    rig.PumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(rig.model.messages, (std::vector<deck_test::Message>{{"doReadyToPlay", first},
                                                                    {"doReadyToPlayWithFullAnalisys", second}}));
}

}  // namespace
