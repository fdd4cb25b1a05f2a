/*
 * Opens generated songs on a real deck and checks the messages, the state of the voice and the
 * cache files that result. Open sends the ready message before it returns; the analysis messages
 * come later through the run loop, so tests pump it before they compare. After Done the model has
 * to answer with ReloadPreanalisys, which hands the beat grid to the voice, and most analysing
 * tests do this in onDone. Numbers such as waveform sizes and block indexes follow from the
 * lengths of the songs.
 */
#include "audio/engine/DspEngineDeck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "DeckBindingRig.h"
#include "audio/analysis/DspEnginePreanalysis.h"
#include "pymo/ThreadAudioStream.h"

namespace {

using deck_test::Message;
using deck_test::Rig;
using deck_test::Sequence;
using orbel::test::analysis::ReadText;
using orbel::test::analysis::WriteSong;

// What a song without cache files sends, in order. The 2-second songs further down never send
// AnalisysStarts.
std::vector<std::string> const kFullAnalysis = {
    "doReadyToPlay", "WaveformLoadStarts", "BpmAndLevelExtracted", "WaveformLoadEnds", "AnalisysStarts", "AnalisysEnds",
    "Done"};

// Peak of the first deck's output over a few pieces.
float Render(Rig& rig, int pieces) {
    // Feeds silence and measures the left channel only. Nothing else pulls audio from the engine
    // in these tests, so the play position moves just by the 256 frames of each piece.
    std::vector<float> in(256, 0.0f), left(256), right(256);
    float peak = 0.0f;
    for (int i = 0; i < pieces; ++i) {
        rig.engine.OnSamples(in.data(), left.data(), right.data(), 256);
        for (float v : left)
            peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

TEST(DspEngineDeck, OpensPlaysAnalysesAndReopensFromTheCache) {
    Rig rig;
    auto const song = rig.dir.path() / "song.wav";
    // 1323000 frames at 44100 per second make the 30 seconds checked below.
    WriteSong(song, 1323000);
    // Starts as true, so the later check for false also proves that the callback ran.
    bool beatsBeforeReload = true;
    rig.model.onDone = [&] {
        // Read before the reload, which is the call that sets the pointer.
        beatsBeforeReload = rig.voice.mpBeats != nullptr;
        rig.deck.ReloadPreanalisys(false);
    };

    ASSERT_TRUE(rig.Open(song));
    std::uint64_t const load = rig.deck.GetLoadNumber();
    ASSERT_EQ(rig.model.messages, Sequence({"doReadyToPlay"}, load));  // synchronous
    EXPECT_TRUE(rig.deck.IsFastCalculating());
    EXPECT_TRUE(rig.deck.IsDeepCalculating());
    EXPECT_EQ(rig.voice.mpStreamer, &rig.deck);
    EXPECT_EQ(rig.voice.mpBeats, nullptr);
    EXPECT_EQ(rig.deck.GetDurationSeconds(), 30.0f);
    // The voice is given normal speed before rendering; 40 pieces are 10240 frames, about 0.23 s
    // of sound.
    rig.voice.SetPlatterSpeed(1.0f);
    EXPECT_GT(Render(rig, 40), 0.01f);

    ASSERT_TRUE(rig.PumpUntilGot("Done"));
    EXPECT_EQ(rig.model.messages, Sequence(kFullAnalysis, load));
    for (auto id : rig.model.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_FALSE(beatsBeforeReload);  // the grid waits for the model's answer
    EXPECT_EQ(rig.voice.mpBeats, &rig.deck.mPreanalisys);
    EXPECT_GT(rig.deck.mPreanalisys.mBeats.size(), 10u);
    EXPECT_NEAR(rig.deck.GetAnalisysDetectedBPM(), 120.0f, 1.0f);
    EXPECT_NEAR(rig.voice.mDetectedBPM.load(), 120.0f, 1.0f);
    EXPECT_GT(rig.deck.GetDetectedLevel(), 0.0f);
    EXPECT_TRUE(rig.deck.IsFastBpmAvailable());
    EXPECT_TRUE(rig.deck.IsDeepBeatsAvailable());
    EXPECT_FALSE(rig.deck.IsFastCalculating());
    EXPECT_FALSE(rig.deck.IsDeepCalculating());
    std::vector<std::uint8_t> drawn;
    ASSERT_TRUE(rig.deck.GetWaveform()->CopyBuffer(drawn));
    // The sizes in these tests fit one byte per 440 frames, rounded up: 1323000 / 440 = 3006.8, so
    // 3007.
    EXPECT_EQ(drawn.size(), 3007u);

    // Again: everything comes from the files, and no analysis starts.
    rig.model.messages.clear();
    ASSERT_TRUE(rig.Open(song));
    // A new number for the same song lets a receiver tell late messages of the first load from
    // those of the second.
    EXPECT_NE(rig.deck.GetLoadNumber(), load);
    EXPECT_EQ(rig.model.messages, Sequence({"doReadyToPlayWithFullAnalisys"}, rig.deck.GetLoadNumber()));
    EXPECT_EQ(rig.deck.GetAnalyzeFile(), nullptr);
    EXPECT_EQ(rig.voice.mpBeats, &rig.deck.mPreanalisys);
    EXPECT_NEAR(rig.voice.mDetectedBPM.load(), 120.0f, 1.0f);
    std::vector<std::uint8_t> cached;
    ASSERT_TRUE(rig.deck.GetWaveform()->CopyBuffer(cached));
    EXPECT_EQ(cached, drawn);
    // Nothing is waited for here; 0.2 s of delivery gives an unwanted analysis the time to show
    // itself.
    rig.PumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(rig.model.messages.size(), 1u);
}

TEST(DspEngineDeck, WhatIsCachedDecidesTheReadyMessageAndThePasses) {
    auto const shortGrid =
        "<preanalysis><version>4</version><BPM>120.000000</BPM><beats><count>0</count>"
        "<list></list></beats></preanalysis>";
    // 99 BPM is not what the song gives, so finding 120 afterwards proves that the cached grid was
    // replaced.
    auto const otherGrid =
        "<preanalysis><version>4</version><BPM>99.000000</BPM><beats><count>2</count>"
        "<list>10 20 </list></beats></preanalysis>";
    // Announces 5 beats and lists 2. Such a file is treated like a missing one, not read in part.
    auto const badGrid =
        "<preanalysis><version>4</version><BPM>99.000000</BPM><beats><count>5</count>"
        "<list>10 20 </list></beats></preanalysis>";
    struct Case {
        char const* why;
        // 88200 frames / 440 = 200.45, rounded up to 201. A file of 200 bytes is one short, and
        // the waveform is made again.
        int waveformBytes;  // -1: no file; the song needs 201
        char const* grid;   // null: no file
        std::vector<std::string> messages;
    };
    Case const cases[] = {
        {"both files, a grid without beats", 201, shortGrid, {"doReadyToPlayWithFullAnalisys"}},
        {"beat file only",
         -1,
         otherGrid,
         {"doReadyToPlay", "WaveformLoadStarts", "BpmAndLevelExtracted", "WaveformLoadEnds", "AnalisysEnds", "Done"}},
        {"waveform only", 201, nullptr, {"doReadyToPlayWithWaveform", "AnalisysEnds", "Done"}},
        {"a beat file whose count is wrong", 201, badGrid, {"doReadyToPlayWithWaveform", "AnalisysEnds", "Done"}},
        {"a short waveform file",
         200,
         shortGrid,
         {"doReadyToPlay", "WaveformLoadStarts", "BpmAndLevelExtracted", "WaveformLoadEnds", "AnalisysEnds", "Done"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.why);
        Rig rig;
        auto const song = rig.dir.path() / "song.wav";
        WriteSong(song, 88200);
        if (c.waveformBytes >= 0)
            std::ofstream(rig.dir.path() / "song.w", std::ios::binary) << std::string(c.waveformBytes, '\x07');
        if (c.grid)
            std::ofstream(rig.dir.path() / "song.b", std::ios::binary) << c.grid;
        rig.model.onDone = [&] { rig.deck.ReloadPreanalisys(false); };

        ASSERT_TRUE(rig.Open(song));
        // A single message means that the cache had everything. Longer sequences end with Done, so
        // waiting for that is enough.
        bool const analyses = c.messages.size() > 1;
        EXPECT_EQ(rig.deck.GetAnalyzeFile() != nullptr, analyses);
        if (analyses) {
            ASSERT_TRUE(rig.PumpUntilGot("Done"));
        }
        EXPECT_EQ(rig.model.messages, Sequence(c.messages, rig.deck.GetLoadNumber()));
        // The 2-second song's grid, read or written: no beats, 120 BPM.
        EXPECT_EQ(rig.voice.mpBeats, nullptr);
        EXPECT_FLOAT_EQ(rig.voice.mDetectedBPM.load(), 120.0f);
        EXPECT_FLOAT_EQ(rig.deck.GetAnalisysDetectedBPM(), 120.0f);
        // The file is compared as text, so the analysis must write exactly the layout of
        // shortGrid. Where the cache was complete, it must be left as it was.
        EXPECT_EQ(ReadText(rig.dir.path() / "song.b"), shortGrid);
        // Available means that a grid is known, even one with no beats, for which the voice gets
        // no beats pointer.
        EXPECT_TRUE(rig.deck.IsDeepBeatsAvailable());
    }
}

// A failed Open must not leave the previous song playing. Each case loads a good song with a grid
// first, so there is state to remove.
TEST(DspEngineDeck, UnplayableFilesUnloadThePreviousSongAndSendNothing) {
    struct Case {
        char const* why;
        std::function<void(std::filesystem::path const&)> make;
    };
    Case const cases[] = {
        {"not audio", [](auto const& p) { std::ofstream(p) << "no audio here"; }},
        {"missing", [](auto const&) {}},
        {"no frames", [](auto const& p) { WriteSong(p, 0); }},
        {"one frame", [](auto const& p) { WriteSong(p, 1); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.why);
        Rig rig;
        auto const good = rig.dir.path() / "good.wav";
        WriteSong(good, 88200);
        // Complete cache files give the good song 97 BPM and one beat, both different from the
        // empty state of 120 BPM and no grid. The bad file is opened with the same stem, so these
        // files are there for it too and must not be taken up.
        std::ofstream(rig.dir.path() / "song.w", std::ios::binary) << std::string(201, '\x07');
        std::ofstream(rig.dir.path() / "song.b", std::ios::binary)
            << "<preanalysis><version>4</version><BPM>97.000000</BPM><beats><count>1</count>"
               "<list>100 </list></beats></preanalysis>";
        ASSERT_TRUE(rig.Open(good));
        ASSERT_EQ(rig.voice.mpBeats, &rig.deck.mPreanalisys);
        rig.model.messages.clear();

        auto const bad = rig.dir.path() / "bad.wav";
        c.make(bad);
        EXPECT_FALSE(rig.Open(bad));
        EXPECT_TRUE(rig.model.messages.empty());
        EXPECT_EQ(rig.voice.mpStreamer, nullptr);
        EXPECT_EQ(rig.voice.mpBeats, nullptr);
        EXPECT_FLOAT_EQ(rig.voice.mDetectedBPM.load(), 120.0f);
        EXPECT_EQ(rig.deck.mpThreadStream, nullptr);
        EXPECT_FALSE(rig.deck.IsFastBpmAvailable() || rig.deck.IsDeepBeatsAvailable());
        // Without a song the position getters give plain zeros. Positions are fractions of the
        // last frame's index, which would be 0 for a song of one frame.
        EXPECT_EQ(rig.deck.GetPosition(), 0.0);
        EXPECT_EQ(rig.deck.GetNearestBeatPosition(), 0.0);
        EXPECT_EQ(rig.deck.GetDurationSeconds(), 0.0f);
    }
}

TEST(DspEngineDeck, PositionsAreFractionsOfTheSong) {
    Rig rig;
    auto const song = rig.dir.path() / "song.wav";
    // With 100001 frames the last index is 100000, so position fractions turn into round frame
    // numbers.
    WriteSong(song, 100001);
    // Cached grid with beats at 1/4 and 1/2 of the song.
    std::ofstream(rig.dir.path() / "song.w", std::ios::binary) << std::string(228, '\x07');
    std::ofstream(rig.dir.path() / "song.b", std::ios::binary)
        << "<preanalysis><version>4</version><BPM>120.000000</BPM><beats><count>2</count>"
           "<list>25000 50000 </list></beats></preanalysis>";

    rig.deck.SetPosition(0.5);  // no song: nothing moves
    EXPECT_EQ(rig.voice.GetFrame(), 0);
    ASSERT_TRUE(rig.Open(song));

    struct Seek {
        double fraction;
        int frame;
    };
    // Values outside 0 to 1 are clamped, NaN goes to the start, and fractions of a frame are cut
    // off: 0.333333 of 100000 is 33333.3, so frame 33333.
    for (Seek s : {Seek{-0.5, 0}, Seek{2.0, 100000}, Seek{0.5, 50000}, Seek{0.333333, 33333}, Seek{std::nan(""), 0}}) {
        SCOPED_TRACE(s.fraction);
        rig.deck.SetPosition(s.fraction);
        EXPECT_EQ(rig.voice.GetFrame(), s.frame);
        EXPECT_DOUBLE_EQ(rig.deck.GetPosition(), s.frame / 100000.0);
    }
    // 0.3 is frame 30000, which is 5000 from the first beat and 20000 from the second.
    rig.deck.SetPosition(0.3);  // nearest beat: the one at 25000
    EXPECT_DOUBLE_EQ(rig.deck.GetNearestBeatPosition(), 25000.0 / 100000.0);

    std::vector<float> beats;
    rig.deck.ReadPreanalisysBeats(beats);
    // Beats, like the loop points below, are divided by the frame count 100001, while positions
    // are divided by the last index 100000. Mixing up the two shifts values slightly.
    EXPECT_EQ(beats,
              (std::vector<float>{static_cast<float>(25000.0 / 100001.0), static_cast<float>(50000.0 / 100001.0)}));

    // Set to -1 so that a value MakeLoop did not write would fail the comparisons.
    double start = -1, end = -1, longest = -1;
    rig.deck.MakeLoop(Orbel::Tessel::FX::Zenta::Engine::Deck::kLoop1, &start, &end, &longest);
    int s = 0, e = 0, l = 0;
    ASSERT_TRUE(rig.voice.GetLoopFrames(s, e, l));
    EXPECT_DOUBLE_EQ(start, s / 100001.0);
    EXPECT_DOUBLE_EQ(end, e / 100001.0);
    EXPECT_DOUBLE_EQ(longest, l / 100001.0);
    EXPECT_GT(end, start);
    // Index 0 takes the loop away and writes zeros to the three results.
    rig.deck.MakeLoop(0, &start, &end, &longest);
    EXPECT_EQ(rig.deck.mCurrentLoopIndex, 0);
    EXPECT_EQ(start + end + longest, 0.0);

    // Whole seconds by integer division; no grid: the nearest beat is the play position.
    Rig tiny;
    auto const hundred = tiny.dir.path() / "tiny.wav";
    WriteSong(hundred, 100);
    ASSERT_TRUE(tiny.deck.Open(hundred.c_str(), "", ""));
    EXPECT_EQ(tiny.deck.GetDurationSeconds(), 0.0f);
    // The end of 100 frames is frame 99, and 99 / 99 gives exactly 1.
    tiny.deck.SetPosition(1.0);
    EXPECT_DOUBLE_EQ(tiny.deck.GetNearestBeatPosition(), 1.0);
}

TEST(DspEngineDeck, PinsTheBlocksOfTheLoopStartAndTheCues) {
    Rig rig;
    auto const song = rig.dir.path() / "song.wav";
    WriteSong(song, 200000);
    ASSERT_TRUE(rig.deck.Open(song.c_str(), "", ""));
    // The stream belongs to the loaded song, so the reference can be taken only after Open.
    auto& stream = rig.deck.mpThreadStream->mStream;
    ASSERT_EQ(stream.mBlockFrames, 40960);  // the large blocks with hot positions

    // A cue uses the hot position one above its own index, because position 0 is kept for the loop
    // start. 100000 / 40960 = 2.4 gives block 2, and 200000 / 40960 = 4.9 gives block 4.
    rig.deck.CuePlaybackPreload(0.5, 2);  // frame 100000, block 2, as hot position 3
    rig.deck.CuePlaybackPreload(1.0, 0);  // frame 200000, block 4
    EXPECT_EQ(stream.mHotBlocks[3].load(), 2);
    EXPECT_EQ(stream.mHotBlocks[1].load(), 4);

    // 0.45 of the last index 199999 is 89999.55, cut to 89999, and 89999 / 40960 = 2.2 lies in
    // block 2.
    rig.deck.SetPosition(0.45);  // frame 89999, block 2
    double start = 0, end = 0, longest = 0;
    rig.deck.MakeLoop(Orbel::Tessel::FX::Zenta::Engine::Deck::kLoop4, &start, &end, &longest);
    EXPECT_EQ(stream.mHotBlocks[0].load(), 2);
    rig.deck.MakeLoop(0, &start, &end, &longest);
    // -1 marks a hot position that pins nothing. Ending the loop clears the loop's own entry.
    EXPECT_EQ(stream.mHotBlocks[0].load(), -1);
    EXPECT_EQ(stream.mHotBlocks[3].load(), 2);  // cues stay pinned
}

TEST(DspEngineDeck, CleanupOnAnEmptyDeckOnlyClearsTheCounters) {
    Rig rig;
    // A value other than the default, to show that Cleanup keeps the level when no song is loaded.
    // The rig's destructor runs Cleanup once more, so repeating it has to work.
    rig.deck.mDetectedLevel = 0.25f;
    auto const before = rig.deck.GetLoadNumber();
    rig.deck.Cleanup();
    EXPECT_EQ(rig.deck.mDuration, 0u);
    EXPECT_FALSE(rig.deck.IsFastCalculating() || rig.deck.IsDeepCalculating());
    EXPECT_FLOAT_EQ(rig.deck.GetDetectedLevel(), 0.25f);
    EXPECT_NE(rig.deck.GetLoadNumber(), before);
    EXPECT_EQ(rig.voice.mpStreamer, nullptr);
}

TEST(DspEngineDeck, EngineGoesWithASongLoadedAndItsAnalysisRunning) {
    Rig rig;  // for its folder and run loop
    auto const song = rig.dir.path() / "song.wav";
    WriteSong(song, 300000);
    // A second engine, apart from the rig's, so that the test can destroy it early. Its poster
    // throws calls away.
    auto engine = std::make_unique<DspEngine>(std::make_unique<NullAudioHardware>([](std::function<void()>) {}));
    DspEngineDeck& deck = engine->mEngineDecks[1];
    ASSERT_TRUE(deck.Open(song.c_str(), (rig.dir.path() / "b.w").c_str(), (rig.dir.path() / "b.b").c_str()));
    // Makes sure that there is an analysis to stop when the engine goes.
    ASSERT_NE(deck.GetAnalyzeFile(), nullptr);
    // The deck reference above dangles from here on.
    engine.reset();  // unbinds the song before the deck voices go, and joins the analysis
    // Runs the main loop after the engine is gone, so that a message left behind by the analysis
    // would be delivered now and not stay unnoticed.
    rig.PumpUntil([] { return false; }, 0.1);
    EXPECT_TRUE(rig.model.messages.empty());
}

}  // namespace
