/*
 * Runs whole analyses on generated songs and compares the callback order, tempo, level, progress
 * and written files with exact expectations. A test writes a song into its own temporary folder,
 * opens it and waits for the last callback before it reads results, because the work happens on
 * another thread. Song length picks the path: below 30 seconds the tempo is computed from the
 * length, from there on the beat trackers run. Two expected event lists capture that difference.
 */
#include "audio/analysis/AnalyzeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "AnalysisSongs.h"
#include "audio/analysis/DspEnginePreanalysis.h"
#include "support/TempFolder.h"

namespace {

using orbel::test::TempFolder;
using orbel::test::analysis::ReadBytes;
using orbel::test::analysis::ReadText;
using orbel::test::analysis::RecordingDelegate;
using orbel::test::analysis::WriteSong;
using Events = std::vector<std::string>;

// The short list lacks AnalisysStarts: the end of the beat pass is still reported although no
// tracker ran.
Events const kShortSong = {"WaveformLoadStarts", "BpmAndLevelExtracted", "WaveformLoadEnds", "AnalisysEnds", "Done"};
Events const kLongSong = {"WaveformLoadStarts", "BpmAndLevelExtracted", "WaveformLoadEnds",
                          "AnalisysStarts",     "AnalisysEnds",         "Done"};

// The whole text of a beat file without beats, which is what short and empty songs produce; only
// the tempo varies.
std::string BeatFile(std::string const& bpm) {
    return "<preanalysis><version>4</version><BPM>" + bpm +
           "</BPM><beats><count>0</count><list></list></beats></preanalysis>";
}

// Member order matters: the folder is created first because the three paths are built from it, and
// the song is written once they are all set.
struct Song {
    TempFolder dir{"analysis"};
    std::filesystem::path audio = dir.path() / "song.wav";
    std::filesystem::path waveform = dir.path() / "song.w";
    std::filesystem::path beats = dir.path() / "song.b";
    explicit Song(unsigned long long frames) { WriteSong(audio, frames); }
};

// The delegate is declared before the analysis and so destroyed after it, which keeps it alive for
// callbacks until the analysis has ended.
struct Analysis {
    RecordingDelegate delegate;
    AnalyzeFile analysis;
    Analysis() { analysis.SetDelegate(&delegate); }
    void Start(Song const& s) { analysis.Open(s.audio.c_str(), s.waveform.c_str(), s.beats.c_str()); }
};

TEST(AnalyzeFile, ShortSongsTakeTheirTempoFromTheirLength) {
    struct Case {
        unsigned long long frames;
        float bpm;
        char const* bpmText;
    };
    // 2 s: 240 / 2; 10 s: 24 doubled twice; 1 s: 240 halved once; one frame
    // short of 30 s: 8 doubled four times, a hair above 128.
    for (Case c : {Case{88200, 120.0f, "120.000000"}, Case{441000, 96.0f, "96.000000"},
                   Case{44100, 120.0f, "120.000000"}, Case{1322999, 128.0001f, "128.000092"}}) {
        SCOPED_TRACE(c.frames);
        Song song(c.frames);
        Analysis a;
        a.Start(song);
        ASSERT_TRUE(a.delegate.WaitFinished());

        EXPECT_EQ(a.delegate.Events(), kShortSong);
        float bpm = 0, level = -1;
        // In the last case 240 / 29.99998 s doubled four times is about 128.0000968. The nearest
        // float is six steps of 1/65536 above 128, which prints as 128.000092.
        ASSERT_TRUE(a.analysis.GetDetectedBpmAndLevel(bpm, level));
        EXPECT_NEAR(bpm, c.bpm, 1e-3);
        EXPECT_EQ(ReadText(song.beats), BeatFile(c.bpmText));
        // One byte stands for 440 frames, rounded up: 88200 frames give 88639 / 440 = 201 bytes.
        EXPECT_EQ(ReadBytes(song.waveform).size(), (c.frames + 439) / 440);
        EXPECT_FLOAT_EQ(a.analysis.GetProgress(), 1.0f);
        // A song of one chunk: that chunk starts at the window's start, so nothing is measured.
        if (c.frames <= AnalyzeFile::kChunkFrames)
            EXPECT_EQ(level, 0.0f);
        else
            EXPECT_GT(level, 0.0f);
    }
}

TEST(AnalyzeFile, ThirtySecondSongUsesTheBeatTrackers) {
    // Exactly 30 seconds, one frame more than the longest short case, so this pins the boundary to
    // the tracker side.
    Song song(1323000);
    Analysis a;
    a.Start(song);
    ASSERT_TRUE(a.delegate.WaitFinished());
    EXPECT_EQ(a.delegate.Events(), kLongSong);

    float bpm = 0, level = 0;
    ASSERT_TRUE(a.analysis.GetDetectedBpmAndLevel(bpm, level));
    EXPECT_NEAR(bpm, 120.0f, 1.0f);
    DspEnginePreanalysis grid;
    ASSERT_TRUE(grid.Load(song.beats.c_str()));
    EXPECT_NEAR(grid.mBPM, 120.0f, 1.0f);
    // Half a minute at 120 BPM holds about 60 beats, so this is a loose floor that only rules out
    // an almost empty grid.
    ASSERT_GT(grid.mBeats.size(), 10u);
    EXPECT_TRUE(std::is_sorted(grid.mBeats.begin(), grid.mBeats.end()));
    EXPECT_FLOAT_EQ(a.analysis.GetProgress(), 1.0f);

    // The waveform file holds the bytes the analysis collected.
    std::vector<std::uint8_t> collected;
    ASSERT_TRUE(a.analysis.GetWaveform()->CopyBuffer(collected));
    auto const file = ReadBytes(song.waveform);
    // 1323000 / 440 is 3006.8, so the last byte covers a window that is not full.
    EXPECT_EQ(file.size(), 3007u);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), collected.begin(), collected.end()));
}

TEST(AnalyzeFile, LongSongMeasuresTheSecondThirtySeconds) {
    // 90 s: chunks from 1400000 to 2600000 are measured; the tempo comes
    // while the chunk at 2700000 is handled, after its waveform step.
    Song song(3969000);
    // The second thirty seconds run from frame 1323000 to 2646000. Of the chunk starts at
    // multiples of 100000, 1400000 is the first inside and 2600000 the last.
    Analysis a;
    unsigned long long collectedAtTempo = 0;
    float progressAtTempo = -1;
    a.delegate.hookEvent = "BpmAndLevelExtracted";
    // The hook runs on the analysis thread, so the position and progress cannot move while it
    // reads them. The test looks at the two captured values only after WaitFinished, whose mutex
    // orders them after the hook's writes.
    a.delegate.hook = [&] {
        collectedAtTempo = a.analysis.mWaveform.mPosition;
        progressAtTempo = a.analysis.GetProgress();
    };
    a.Start(song);
    ASSERT_TRUE(a.delegate.WaitFinished());
    EXPECT_EQ(a.delegate.Events(), kLongSong);
    // The waveform step has already taken in the chunk at 2700000, so the position is that chunk's
    // end, while progress still stands at its start.
    EXPECT_EQ(collectedAtTempo, 2800000u);
    EXPECT_FLOAT_EQ(progressAtTempo, static_cast<float>(2700000.0 / 3969000.0));
    float bpm = 0, level = 0;
    ASSERT_TRUE(a.analysis.GetDetectedBpmAndLevel(bpm, level));
    EXPECT_NEAR(bpm, 120.0f, 1.0f);
}

TEST(AnalyzeFile, EmptySongIsAnalysedToEmptyFiles) {
    Song song(0);
    Analysis a;
    a.Start(song);
    ASSERT_TRUE(a.delegate.WaitFinished());
    EXPECT_EQ(a.delegate.Events(), kShortSong);
    // The starting values of -1 could not come from an analysis, so finding the tempo unchanged
    // shows that a refused query leaves it alone.
    float bpm = -1, level = -1;
    EXPECT_FALSE(a.analysis.GetDetectedBpmAndLevel(bpm, level));
    EXPECT_EQ(bpm, -1.0f);
    ASSERT_TRUE(std::filesystem::exists(song.waveform));
    EXPECT_EQ(std::filesystem::file_size(song.waveform), 0u);
    EXPECT_EQ(ReadText(song.beats), BeatFile("0.000000"));
}

TEST(AnalyzeFile, SongThatCannotBeOpenedReportsOnlyTheError) {
    TempFolder dir{"analysis"};
    // The temporary stream closes at the end of this statement, so the text is on disk before Open
    // reads it.
    std::ofstream(dir.path() / "song.mp3") << "not audio at all";
    Analysis a;
    // Capture begins before Open and ends after the last callback, so the message printed during
    // the analysis falls inside it.
    testing::internal::CaptureStdout();
    auto const path = [&](char const* name) { return (dir.path() / name).string(); };
    // These strings end with the statement while the analysis may still be running, so the test
    // depends on Open keeping no pointer into them.
    a.analysis.Open(path("song.mp3").c_str(), path("song.w").c_str(), path("song.b").c_str());
    ASSERT_TRUE(a.delegate.WaitFinished());
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Errors opening file\n"), std::string::npos);
    EXPECT_EQ(a.delegate.Events(), Events{"Error"});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "song.w"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "song.b"));
}

TEST(AnalyzeFile, PassWithoutAPathIsLeftOut) {
    Song song(88200);
    {
        Analysis a;
        a.analysis.Open(song.audio.c_str(), nullptr, song.beats.c_str());
        // Checked straight after Open without waiting: whether there is a waveform is settled
        // before Open returns.
        EXPECT_EQ(a.analysis.GetWaveform(), nullptr);
        ASSERT_TRUE(a.delegate.WaitFinished());
        // BpmAndLevelExtracted belongs to the waveform pass, so it is missing here along with the
        // load events.
        EXPECT_EQ(a.delegate.Events(), (Events{"AnalisysEnds", "Done"}));
        EXPECT_FALSE(std::filesystem::exists(song.waveform));
        EXPECT_TRUE(std::filesystem::exists(song.beats));
    }
    // The first block left a beat file behind; without removing it the last check of the second
    // block would fail.
    std::filesystem::remove(song.beats);
    {
        Analysis a;
        a.analysis.Open(song.audio.c_str(), song.waveform.c_str(), "");
        EXPECT_NE(a.analysis.GetWaveform(), nullptr);
        ASSERT_TRUE(a.delegate.WaitFinished());
        EXPECT_EQ(a.delegate.Events(),
                  (Events{"WaveformLoadStarts", "BpmAndLevelExtracted", "WaveformLoadEnds", "Done"}));
        EXPECT_TRUE(std::filesystem::exists(song.waveform));
        EXPECT_FALSE(std::filesystem::exists(song.beats));
    }
}

}  // namespace

namespace {

// With both passes the song is decoded once, the beat tracker fed from the
// waveform pass: its beat file is byte for byte the one the beat pass alone
// writes.
TEST(AnalyzeFile, BeatFileIsTheSameWithOrWithoutTheWaveformPass) {
    Song song(1323000 + 250001);  // chunks that do not fill the last one
    std::string beatsOnly;
    {
        // The inner scope ends this analysis before its beat file is deleted and the second one
        // starts on the same paths.
        Analysis a;
        a.analysis.Open(song.audio.c_str(), nullptr, song.beats.c_str());
        ASSERT_TRUE(a.delegate.WaitFinished());
        EXPECT_EQ(a.delegate.Events(), (Events{"AnalisysStarts", "AnalisysEnds", "Done"}));
        beatsOnly = ReadText(song.beats);
    }
    std::filesystem::remove(song.beats);
    Analysis a;
    a.Start(song);
    ASSERT_TRUE(a.delegate.WaitFinished());
    EXPECT_EQ(a.delegate.Events(), kLongSong);
    EXPECT_EQ(ReadText(song.beats), beatsOnly);
    // A file without beats is about 112 characters long, so this rules out two files that match
    // only because neither holds any beats.
    EXPECT_GT(beatsOnly.size(), 200u);
}

}  // namespace
