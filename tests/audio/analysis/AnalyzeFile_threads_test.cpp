/*
 * Checks stopping, pausing, reopening and reading an analysis while its thread is at work. To
 * avoid depending on timing, most tests pause the analysis from a hook inside a named callback, so
 * the thread stops at a known point. The test thread waits for that callback's name, which is
 * recorded only after the hook has returned, and then acts. The last test does without a pause and
 * samples the waveform as it grows.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AnalysisSongs.h"
#include "audio/analysis/AnalyzeFile.h"
#include "support/TempFolder.h"

namespace {

using orbel::test::TempFolder;
using orbel::test::analysis::RecordingDelegate;
using orbel::test::analysis::WriteSong;
using Events = std::vector<std::string>;

// Being in an unnamed namespace, this does not clash with the struct of the same name in the other
// test of this class.
struct Song {
    TempFolder dir{"analysis"};
    std::filesystem::path audio = dir.path() / "song.wav";
    std::filesystem::path waveform = dir.path() / "song.w";
    std::filesystem::path beats = dir.path() / "song.b";
    explicit Song(unsigned long long frames) { WriteSong(audio, frames); }
};

TEST(AnalyzeFile, DeletingStopsTheAnalysisWithoutFurtherCallbacksOrFiles) {
    // About 31.7 seconds, long enough for the trackers to run and so for AnalisysStarts to come.
    Song song(1400000);
    RecordingDelegate delegate;
    auto analysis = std::make_unique<AnalyzeFile>();
    analysis->SetDelegate(&delegate);
    // Held before the first chunk of pass 2, so the stop surely comes mid-pass.
    delegate.hookEvent = "AnalisysStarts";
    // The hook reaches the analysis through the unique_ptr by reference, so it must not run after
    // the reset below.
    delegate.hook = [&] { analysis->Pause(); };
    analysis->Open(song.audio.c_str(), song.waveform.c_str(), song.beats.c_str());
    ASSERT_TRUE(delegate.WaitFor("AnalisysStarts"));
    analysis.reset();  // ends the pause and joins the thread: nothing can follow

    // Neither Done nor Error is recorded for a stopped analysis, so WaitFinished would only time
    // out here.
    EXPECT_EQ(delegate.Events(),
              (Events{"WaveformLoadStarts", "BpmAndLevelExtracted", "WaveformLoadEnds", "AnalisysStarts"}));
    EXPECT_TRUE(std::filesystem::exists(song.waveform));  // written before the stop, so it stays
    EXPECT_FALSE(std::filesystem::exists(song.beats));
}

TEST(AnalyzeFile, PauseHoldsTheAnalysisBeforeItsNextChunk) {
    Song song(300000);
    RecordingDelegate delegate;
    AnalyzeFile analysis;
    analysis.SetDelegate(&delegate);
    delegate.hookEvent = "WaveformLoadStarts";
    delegate.hook = [&] { analysis.Pause(); };
    analysis.Open(song.audio.c_str(), song.waveform.c_str(), song.beats.c_str());
    ASSERT_TRUE(delegate.WaitFor("WaveformLoadStarts"));

    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // past one pause poll
    // The start callback has come but no chunk has been handled, so progress is still exactly
    // zero.
    EXPECT_EQ(analysis.GetProgress(), 0.0f);
    EXPECT_EQ(delegate.Events(), Events{"WaveformLoadStarts"});

    // The hook answers only to WaveformLoadStarts, which is already past, so the analysis is not
    // paused again and runs to its end.
    analysis.Unpause();
    ASSERT_TRUE(delegate.WaitFinished());
    EXPECT_EQ(delegate.Events().back(), "Done");
    EXPECT_TRUE(std::filesystem::exists(song.beats));
}

TEST(AnalyzeFile, OpenWhileRunningStopsTheFirstAnalysisBeforeTheSecondStarts) {
    // The lengths differ so that the final tempo shows which song it came from.
    Song first(300000), second(88200);
    RecordingDelegate delegate;
    AnalyzeFile analysis;
    analysis.SetDelegate(&delegate);
    // The first run waits paused inside pass 1, so the second Open must end the wait.
    delegate.hookEvent = "WaveformLoadStarts";
    delegate.hook = [&] { analysis.Pause(); };
    analysis.Open(first.audio.c_str(), first.waveform.c_str(), first.beats.c_str());
    ASSERT_TRUE(delegate.WaitFor("WaveformLoadStarts"));
    // Clearing the hook here is in order because the first run is held after its callback and no
    // longer reads it. Were it left set, the second run would pause itself as well and the wait
    // below would time out.
    delegate.hook = nullptr;

    analysis.Open(second.audio.c_str(), second.waveform.c_str(), second.beats.c_str());
    ASSERT_TRUE(delegate.WaitFinished());
    // The first run adds only its start, so the single Done belongs to the second run and
    // WaitFinished cannot have returned for the first.
    EXPECT_EQ(delegate.Events(), (Events{"WaveformLoadStarts", "WaveformLoadStarts", "BpmAndLevelExtracted",
                                         "WaveformLoadEnds", "AnalisysEnds", "Done"}));
    EXPECT_FALSE(std::filesystem::exists(first.waveform));
    EXPECT_FALSE(std::filesystem::exists(first.beats));
    EXPECT_TRUE(std::filesystem::exists(second.beats));
    float bpm = 0, level = 0;
    ASSERT_TRUE(analysis.GetDetectedBpmAndLevel(bpm, level));
    EXPECT_FLOAT_EQ(bpm, 120.0f);  // the 2-second song's, not the first one's
}

TEST(AnalyzeFile, WaveformReadWhileCollectedShowsOnlyFinishedBytes) {
    Song song(1000000);
    RecordingDelegate delegate;
    AnalyzeFile analysis;
    analysis.SetDelegate(&delegate);
    analysis.Open(song.audio.c_str(), song.waveform.c_str(), "");
    std::vector<std::vector<std::uint8_t>> copies;
    // With a time limit of zero WaitFor does not block, it only asks whether Done has been
    // recorded yet.
    while (!delegate.WaitFor("Done", 0.0)) {
        std::vector<std::uint8_t> copy;
        // A copy that is refused is left out; the loop simply tries again.
        if (analysis.GetWaveform()->CopyBuffer(copy))
            copies.push_back(std::move(copy));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::vector<std::uint8_t> final;
    ASSERT_TRUE(analysis.GetWaveform()->CopyBuffer(final));
    // 1000000 / 440 is 2272.7, rounded up to 2273.
    ASSERT_EQ(final.size(), 2273u);
    for (auto const& copy : copies) {
        ASSERT_EQ(copy.size(), final.size());
        // A zero may be a window not yet finished, but any other value must already be final. A
        // byte stored from a half-read window could hold a smaller peak and would show up here as
        // a difference.
        for (std::size_t i = 0; i < copy.size(); ++i)
            if (copy[i] != 0) {
                ASSERT_EQ(copy[i], final[i]) << i;
            }
    }
}

}  // namespace
