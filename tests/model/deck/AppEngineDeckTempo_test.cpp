// Tempo, sync, tap tempo, the ×2/×0.5 correction, the bend, the automatic
// level, and the loops and cues of a deck.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/engine/DspEngine.h"
#include "model/deck/AppEngineDeck.h"
#include "model/physics/DeckPhisic.h"
#include "model/songs/DJSong.h"
#include "model/songs/DJSongsDatabase.h"
#include "model/support/BeatSongs.h"
#include "model/support/CenterRig.h"
#include "tessel/zenta/engine/Deck.h"

using model_test::CenterRig;
using Lines = std::vector<std::string>;

namespace {

// Turns deck callbacks into text lines in the rig's shared log, so a test can compare exactly
// which callbacks ran and in what order. It keeps only a reference, so the log has to outlive it.
class LoopCueDelegate : public AppEngineDeckDelegate {
public:
    explicit LoopCueDelegate(model_test::CallLog& log) : log_(log) {}
    void onAppEngineDeckUpdateLoop(AppEngineDeck& deck) override {
        // The index is read back from the deck during the callback, so the line shows what the
        // deck already holds at that moment, not a passed value.
        log_.add("updateLoop " + std::to_string(deck.loopIndex()));
    }
    void onAppEngineDeckPositionOnStartLoop(AppEngineDeck&) override { log_.add("startLoop"); }
    void onAppEngineDeckCueUpdatedIndex(AppEngineDeck&, int cue) override { log_.add("cue " + std::to_string(cue)); }
    void onAppEngineDeckUpdateVolume(AppEngineDeck&) override { log_.add("updateVolume"); }

private:
    model_test::CallLog& log_;
};

// Beat songs in the library, listed by title in the order given.
void beatSongs(CenterRig& r, const std::vector<model_test::BeatSong>& songs) {
    // Entry 0 becomes s0.wav, titled "Song 0" with track number 1. The audio is written before the
    // tags because tagging needs an existing file, and the scan waits until every file is
    // complete.
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const auto path = r.rig.musicFolder() / ("s" + std::to_string(i) + ".wav");
        model_test::writeBeatSong(path, songs[i]);
        orbel::test::tagSong(path, {"Song " + std::to_string(i), "X", "Album", "", static_cast<unsigned>(i + 1)});
    }
    r.rig.scanLibrary();
}

// Uses the amplitude rule of 20 dB per factor of ten: -10 dB gives about 0.316 and -16 dB about
// 0.158.
float dBToLinear(float dB) { return std::pow(10.0f, dB / 20.0f); }

}  // namespace

// A tempo first appears on the fourth tap, when three intervals exist: a mean of 0.5 s gives 60 /
// 0.5 = 120. The series begun by the fifth tap leaves 120 standing until its own third interval
// arrives on the eighth.
TEST(AppEngineDeckTempo, TapsGiveTheMeanOfTheLastThreeIntervalsWithinItsBounds) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    struct Tap {
        double after;
        float bpm;
    };
    // The fifth tap comes after a pause and starts a new series; 300 is held at 240.
    const Tap taps[] = {{0.5, 0}, {0.5, 0}, {0.5, 0}, {0.5, 120}, {2.0, 120}, {0.2, 120}, {0.2, 120}, {0.2, 240}};
    int n = 0;
    for (const Tap& tap : taps) {
        r.rig.step(tap.after);
        deck.adjustTapTempoTap();
        EXPECT_NEAR(deck.tapTempoBpm(), tap.bpm, 0.01) << "tap " << ++n;
    }
}

// Taps 0.4 s apart mean 60 / 0.4 = 150 BPM on a song of 120. With the setting at 0 the pitch rises
// to 150 / 120 = 1.25; at 1 the pitch stays at 1 and the song's own tempo becomes 150. The running
// tempo is 150 both ways.
TEST(AppEngineDeckTempo, TapsSyncTheDeckOrCorrectTheSongsTempo) {
    struct Case {
        int tapCorrectBpm;
        float pitch;
    };
    for (const Case c : {Case{0, 150.0f / 120.0f}, Case{1, 1.0f}}) {
        CenterRig r;
        r.engine->setTapCorrectBpm(c.tapCorrectBpm);
        AppEngineDeck& deck = r.deckA();
        deck.openDemoPath("Fool.mp3");
        EXPECT_FALSE(deck.dontSetWorkingBpmTouchedByUser());
        // Four taps are the fewest that give the three intervals a tap tempo needs.
        for (int i = 0; i < 4; ++i) {
            r.rig.step(0.4);
            deck.adjustTapTempoTap();
        }
        EXPECT_NEAR(deck.pitch(), c.pitch, 0.01) << c.tapCorrectBpm;
        EXPECT_NEAR(deck.getRunningBPM(), 150.0f, 0.5f) << c.tapCorrectBpm;
        EXPECT_TRUE(deck.dontSetWorkingBpmTouchedByUser());
    }
}

TEST(AppEngineDeckTempo, FactorScalesTheDatabaseTempoWithinHalfAndDouble) {
    CenterRig r;
    beatSongs(r, {{10.0, 120.0}});
    AppEngineDeck& deck = r.deckA();
    ASSERT_TRUE(r.pickAndAnalyse(deck, 0));
    // Read before any factor is applied, so each expected tempo is this base times the total
    // factor and not a product of earlier results.
    const float bpm = deck.databaseBpmForMediaItem(deck.mediaItem());
    ASSERT_GT(bpm, 0.0f);
    struct Case {
        std::vector<float> factors;
        float expected;
    };
    // The cases share one deck, and each starts from the factor the last one left. Two doublings
    // stop at 2; three halvings then go 1, 0.5 and stay at 0.5; the last case goes 1, 2, 1.
    for (const Case& c : {Case{{2, 2}, 2}, Case{{0.5f, 0.5f, 0.5f}, 0.5f}, Case{{2, 2, 0.5f}, 1}}) {
        for (const float f : c.factors)
            deck.adjustBpmFactor(f);
        EXPECT_FLOAT_EQ(deck.adjustFactor(), c.expected);
        EXPECT_NEAR(deck.getRunningBPM(), bpm * c.expected, 0.01f);
        EXPECT_TRUE(deck.dontSetWorkingBpmTouchedByUser());
    }

    // A demo song has no database tempo.
    AppEngineDeck& other = r.deckB();
    other.openDemoPath("Fool.mp3");
    const float before = other.getRunningBPM();
    other.adjustBpmFactor(2.0f);
    EXPECT_FLOAT_EQ(other.adjustFactor(), 1.0f);
    EXPECT_FLOAT_EQ(other.getRunningBPM(), before);
    EXPECT_FALSE(other.dontSetWorkingBpmTouchedByUser());
}

// Ten ticks at full amount move the pitch by 0.10, or 0.01 a tick. From 1.95 the upper bound of
// 2.0 is reached after five ticks and held; from 0.05 downwards the pitch stops at 0.
TEST(AppEngineDeckTempo, BendMovesThePitchTenPercentASecondAndRestoresIt) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    deck.openDemoPath("Fool.mp3");
    struct Case {
        float from, amount, held;
    };
    for (const Case c :
         {Case{1.0f, 1.0f, 1.10f}, Case{1.0f, -1.0f, 0.90f}, Case{1.95f, 1.0f, 2.0f}, Case{0.05f, -1.0f, 0.0f}}) {
        deck.setPitch(c.from);
        deck.adjustBpmAmount(c.amount);
        for (int tick = 0; tick < 10; ++tick)
            deck.lowPriorityUiTime();
        EXPECT_NEAR(deck.pitch(), c.held, 1e-4) << c.from << " " << c.amount;
        EXPECT_NEAR(deck.engineDeck()->GetPitchSliderValue(), c.held, 1e-4);
        // An amount of zero brings back the pitch from before the bend at once, without waiting
        // for a tick. The tick after it shows that no movement is left over.
        deck.adjustBpmAmount(0.0f);
        EXPECT_FLOAT_EQ(deck.pitch(), c.from);
        deck.lowPriorityUiTime();
        EXPECT_FLOAT_EQ(deck.pitch(), c.from) << "no bend after the release";
    }
}

TEST(AppEngineDeckTempo, AutoLevelMatchesTheOtherDecksLoudnessWithinTwelveDB) {
    CenterRig r;
    // Automatic tempo stays off for the whole test, and automatic level is switched on only after
    // both songs are open, so the table alone sets the levels and faders being compared.
    r.engine->setAutoBPM(0);
    r.engine->setAutoLevel(0);
    AppEngineDeck& deck = r.deckA();
    AppEngineDeck& other = r.deckB();
    LoopCueDelegate delegate(r.rig.log);
    deck.setDelegate(&delegate);
    deck.openDemoPath("Fool.mp3");
    other.openDemoPath("Everybody.mp3");
    r.engine->setAutoLevel(1);
    struct Case {
        float thisDB, otherDB, otherFaderDB, expected;
    };
    // The expected fader is the other song's level plus its fader, minus this song's level, held
    // within 12 dB either way. Thus -10 + 3 + 16 = 9, while -10 + 30 = 20 is cut to 12.
    for (const Case c : {Case{-10, -16, 0, -6}, Case{-16, -10, 3, 9}, Case{-30, -10, 0, 12}, Case{-10, -30, 0, -12}}) {
        deck.songForMedia()->setLevel(dBToLinear(c.thisDB));
        other.songForMedia()->setLevel(dBToLinear(c.otherDB));
        other.setVolumeDB(c.otherFaderDB);
        deck.setVolumeDB(0.0f);
        // Drops whatever the setup above logged, so the single "updateVolume" expected below
        // belongs to the check itself.
        r.take();
        deck.checkAutoLevelAndAutoBpm();
        EXPECT_NEAR(deck.getVolumeDB(), c.expected, 1e-3) << c.thisDB << " " << c.otherDB;
        EXPECT_EQ(r.take(), Lines{"updateVolume"});
    }

    // Nothing without the other deck's tempo.
    other.clear();
    // The last case left this fader at -12, so it is set back to 0 for an unchanged value to prove
    // that nothing moved.
    deck.setVolumeDB(0.0f);
    deck.checkAutoLevelAndAutoBpm();
    EXPECT_FLOAT_EQ(deck.getVolumeDB(), 0.0f);
}

TEST(AppEngineDeckTempo, BeatDriftInInputTempoModeFollowsTheTempoGap) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    deck.openDemoPath("Fool.mp3");
    const float nominal = deck.getRunningBPM();
    // The loop divides by this tempo, so a zero has to end the test here.
    ASSERT_GT(nominal, 0.0f);
    r.engine->setInputXSyncMode(1);
    struct Case {
        float deckBpm, inputBpm, drift;
    };
    // The drift is the size of the gap over 20, capped at 0.49: 125 against 120 gives 5 / 20 =
    // 0.25, and a gap of 10 would give 0.5. A slower deck gives a positive drift too, and an input
    // tempo of 0 gives -1.
    for (const Case c : {Case{125, 120, 0.25f}, Case{130, 120, 0.49f}, Case{100, 140, 0.49f}, Case{125, 0, -1}}) {
        // The nominal tempo was read before any pitch change, so this ratio makes the deck run at
        // exactly deckBpm.
        deck.setPitch(c.deckBpm / nominal);
        r.engine->getDspEngine()->mInputBpm.store(c.inputBpm);
        EXPECT_NEAR(deck.beatDrift(), c.drift, 1e-3) << c.deckBpm << " " << c.inputBpm;
    }
}

TEST(AppEngineDeckTempo, SyncFollowsTheOtherDeckAndWidensBothRanges) {
    CenterRig r;
    r.engine->setAutoBPM(0);
    AppEngineDeck& a = r.deckA();
    AppEngineDeck& b = r.deckB();
    a.openDemoPath("Everybody.mp3");
    b.openDemoPath("Fool.mp3");
    ASSERT_TRUE(b.syncIsAvailable());
    EXPECT_FALSE(b.syncIsCalculating());
    // Brings the first deck to 132 BPM whatever its song's tempo is. The second deck's song runs
    // at 120, so matching it takes a pitch of 132 / 120 = 1.10.
    a.setPitch(132.0f / a.getRunningBPM());
    a.setLoopIndex(5);
    b.setLoopIndex(5);
    b.syncToOtherDeck();
    EXPECT_NEAR(b.pitch(), 1.10f, 1e-3);
    EXPECT_NEAR(b.getBPM(), a.getBPM(), 1e-2);
    EXPECT_TRUE(b.syncIsSynced());
    EXPECT_EQ(b.loopIndex(), 0) << "a sync ends the loop";
    EXPECT_EQ(a.loopIndex(), 5);
    // The range widens on both decks, although only one of them was asked to sync.
    EXPECT_NEAR(b.pitchRange(), 0.20f, 1e-3);
    EXPECT_NEAR(a.pitchRange(), 0.20f, 1e-3);
    EXPECT_FALSE(b.syncOverlapStatus()) << "both decks are fully analysed";
}

TEST(AppEngineDeckTempo, ASyncBeforeTheAnalysesEndShowsAnEstimateUntilTheyDo) {
    CenterRig r;
    r.engine->setAutoBPM(0);
    beatSongs(r, {{40.0, 126.0}});
    AppEngineDeck& a = r.deckA();
    AppEngineDeck& b = r.deckB();
    a.openDemoPath("Fool.mp3");
    ASSERT_TRUE(r.pickAndLoad(b, 0));
    // Holds the analysis back so that the sync is sure to happen while it is unfinished; the
    // assertion after it ends the test if the analysis was already complete.
    b.preanalisysPause(true);
    ASSERT_FALSE(b.hasFullAnalisys());
    b.syncToOtherDeck();
    // Both decks report the estimate although only one of them still lacks its analysis. Meanwhile
    // the drift reads a fixed 0.25, which must give way to another value once the analysis ends.
    EXPECT_TRUE(a.syncOverlapStatus());
    EXPECT_TRUE(b.syncOverlapStatus());
    EXPECT_FLOAT_EQ(b.beatDrift(), 0.25f);
    b.preanalisysPause(false);
    ASSERT_TRUE(r.rig.pumpUntil([&] { return b.hasFullAnalisys(); }));
    EXPECT_FALSE(a.syncOverlapStatus());
    EXPECT_FALSE(b.syncOverlapStatus());
    EXPECT_NE(b.beatDrift(), 0.25f);
}

// Without a song there is no position to measure a loop from, so the index is kept and reported
// while all three bounds stay at 0.
TEST(AppEngineDeckLoops, ALoopSetWhileTheDeckCannotPlayOnlyStoresItsIndex) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    LoopCueDelegate delegate(r.rig.log);
    deck.setDelegate(&delegate);
    r.take();
    deck.setLoopIndex(4);
    EXPECT_EQ(deck.loopIndex(), 4);
    EXPECT_EQ(r.take(), Lines{"updateLoop 4"});
    EXPECT_EQ(deck.loopFrom(), 0.0);
    EXPECT_EQ(deck.loopTo(), 0.0);
    EXPECT_EQ(deck.loopLongestEnd(), 0.0);
}

TEST(AppEngineDeckLoops, ANewLengthKeepsTheFirstStartAndASeekEndsTheLoop) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    deck.openDemoPath("Fool.mp3");
    deck.setPlaybackPosition(0.3f);
    deck.deckPhisic()->setDegrees(30.0f);
    deck.setLoopIndex(5);
    EXPECT_TRUE(deck.loopIsActive());
    const double from = deck.loopFrom();
    EXPECT_GT(deck.loopTo(), from);
    EXPECT_GE(deck.loopLongestEnd(), deck.loopTo());
    // The platter is turned away before the length changes, so a start angle taken again at this
    // point would read 90 and not the first loop's 30.
    deck.deckPhisic()->setDegrees(90.0f);
    deck.setLoopIndex(3);
    EXPECT_DOUBLE_EQ(deck.degreesForLoopBegin(), 30.0);
    EXPECT_DOUBLE_EQ(deck.loopFrom(), from);

    // The seek both resets the index to 0 and clears the loop's end, so no old bounds remain for
    // the next loop.
    deck.setPlaybackPosition(0.6f);
    EXPECT_EQ(deck.loopIndex(), 0);
    EXPECT_FALSE(deck.loopIsActive());
    EXPECT_EQ(deck.loopTo(), 0.0);
}

TEST(AppEngineDeckCues, ACueLandsOnTheNearestBeatOnlyWithCueToTheBeat) {
    for (const int toTheBeat : {1, 0}) {
        CenterRig r;
        r.engine->setCueToTheBeat(toTheBeat);
        AppEngineDeck& deck = r.deckA();
        LoopCueDelegate delegate(r.rig.log);
        deck.setDelegate(&delegate);
        deck.openDemoPath("Fool.mp3");
        const auto beats = deck.beatsList();
        ASSERT_GT(beats.size(), 20u);
        // Lies 30 percent of the way from beat 10 to beat 11, so beat 10 is clearly the nearest
        // one.
        const double between = (beats[10] * 0.7 + beats[11] * 0.3);
        deck.trackPositionChanged(between);
        deck.deckPhisic()->setDegrees(45.0f);
        r.take();
        deck.storeCuePosition(2);
        EXPECT_EQ(r.take(), Lines{"cue 2"});
        ASSERT_TRUE(deck.isCueReady(2));
        const DJSongCue& cue = deck.songForMedia()->cues()[2];
        const double frames = static_cast<double>(deck.engineDeck()->mDuration);
        // A snapped cue is the beat's listed position scaled by frames / (frames - 1), for example
        // 1000 / 999 for a track of 1000 frames. Without snapping, the cue is simply where the
        // engine stands.
        const double expected = toTheBeat ? beats[10] * frames / (frames - 1) : deck.engineDeck()->GetPosition();
        EXPECT_NEAR(cue.position(), expected, 1e-5) << toTheBeat;
        EXPECT_FLOAT_EQ(cue.angle(), 45.0f);

        // Moves both position and platter away from the cue, so the values checked next can only
        // come from the jump. It ends on beat 10 in both modes, even when the cue was stored
        // between beats.
        deck.trackPositionChanged(0.9);
        deck.deckPhisic()->setDegrees(0.0f);
        deck.goToCuePosition(2);  // and on to the nearest beat
        EXPECT_NEAR(deck.engineDeck()->GetPosition(), beats[10], 0.002);
        EXPECT_FLOAT_EQ(deck.deckPhisic()->getDegrees(), 45.0f);
    }
}

TEST(AppEngineDeckCues, EmptyAndOutsideCuesDoNothingAndStoredOnesSurviveAReload) {
    CenterRig r;
    beatSongs(r, {{10.0, 120.0}});
    AppEngineDeck& deck = r.deckA();
    LoopCueDelegate delegate(r.rig.log);
    deck.setDelegate(&delegate);
    ASSERT_TRUE(r.pickAndAnalyse(deck, 0));

    deck.trackPositionChanged(0.5);
    r.take();
    // 4 is the first index past the last cue, so the valid ones run from 0 to 3. Storing, jumping
    // and resetting outside them must neither log a callback nor move the position.
    for (const int outside : {-1, 4, 1000}) {
        EXPECT_FALSE(deck.isCueReady(outside));
        deck.storeCuePosition(outside);
        deck.goToCuePosition(outside);
        deck.resetCue(outside);
    }
    // This index is valid but its cue is still empty, and a jump to it has to be just as silent.
    deck.goToCuePosition(1);
    EXPECT_EQ(r.take(), Lines{});
    EXPECT_NEAR(deck.engineDeck()->GetPosition(), 0.5, 1e-5);

    deck.storeCuePosition(1);
    const float stored = deck.songForMedia()->cues()[1].position();
    const auto item = deck.mediaItem();
    deck.clear();
    ASSERT_TRUE(r.pickAndLoad(deck, 0));
    ASSERT_TRUE(deck.isCueReady(1));
    EXPECT_FLOAT_EQ(deck.songForMedia()->cues()[1].position(), stored);
    // Asks the database itself, so the cue is shown to be kept there and not just in the deck's
    // loaded song.
    const auto record = r.center->songsDatabase()->findSongByMediaItem(*item);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->cues()[1].ready());

    r.take();
    deck.resetCue(1);
    EXPECT_EQ(r.take(), Lines{"cue 1"});
    EXPECT_FALSE(deck.isCueReady(1));
    // Looks the song up again after the reset, since the deck's cue and the stored record must
    // both be emptied.
    EXPECT_FALSE(r.center->songsDatabase()->findSongByMediaItem(*item)->cues()[1].ready());
}
