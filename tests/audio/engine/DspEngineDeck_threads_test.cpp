#include <gtest/gtest.h>

#include "DeckBindingRig.h"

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
    auto const open = [&](std::filesystem::path const& song, char const* stem) {
        return rig.deck.Open(song.c_str(), (rig.dir.path() / (std::string(stem) + ".w")).c_str(),
                             (rig.dir.path() / (std::string(stem) + ".b")).c_str());
    };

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
    ASSERT_TRUE(open(first, "first"));
    ASSERT_TRUE(rig.PumpUntilGot("WaveformLoadStarts"));
    std::uint64_t const firstLoad = rig.deck.GetLoadNumber();

    std::size_t const before = rig.model.messages.size();
    ASSERT_TRUE(open(second, "second"));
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
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(rig.Open(song));  // nothing delivered in between
    std::uint64_t const last = rig.deck.GetLoadNumber();
    rig.model.messages.clear();
    ASSERT_TRUE(rig.PumpUntilGot("Done"));
    EXPECT_EQ(
        rig.model.messages,
        Sequence({"WaveformLoadStarts", "BpmAndLevelExtracted", "WaveformLoadEnds", "AnalisysEnds", "Done"}, last));
}

}  // namespace
