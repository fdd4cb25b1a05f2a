/*
 * Builds the whole model on a test rig, moves the engine's controls and checks both the model's
 * getters and the fields of the DspEngine underneath. What the delegates hear lands in the rig's
 * log, and r.take() hands over the lines so far and empties it, so tests call it before the step
 * they measure. Tests that need sound make the center active first, then pump frames by hand and
 * call the display and low-priority ticks themselves. Nothing therefore depends on real time.
 */
#include "model/engine/AppEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "audio/engine/DspEngine.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "model/support/CenterRig.h"
#include "pymo/AudioFile.h"
#include "support/RealtimeGuard.h"

using model_test::CenterRig;
using model_test::DeckDelegateDouble;
using model_test::EngineDelegateDouble;
using Lines = std::vector<std::string>;

namespace {

// Keeps the last levels and counts the calls. The -1 start values lie outside what a meter can
// show, so a level that was never delivered stands out.
struct MetersDouble : AppEngineMetersDelegate {
    void onAppEngineMetersUpdatedMicLevelOutLevelHpLevel(float m, float o, float h) override {
        mic = m;
        out = o;
        hp = h;
        ++calls;
    }
    float mic = -1, out = -1, hp = -1;
    int calls = 0;
};

// A 20 ms 1 kHz burst on every beat, as a click track reaches the input.
struct ClickTrack {
    // The period is in frames: 120 BPM gives 60 * 44100 / 120 = 22050.
    explicit ClickTrack(double bpm) : period(60.0 * 44100.0 / bpm) {}
    float operator()() {
        // The frame counter runs on between calls, so the beats stay evenly spaced across pumps as
        // long as the same object is used. The 882 frames of the burst are 20 ms at 44100 Hz.
        const double inBeat = std::fmod(static_cast<double>(frame++), period);
        return inBeat < 882 ? static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * inBeat / 44100)) : 0.0f;
    }
    double period;
    long frame = 0;
};

// Creates the performance folder on every call, so the path it returns has an existing parent.
std::string recordingPath(const std::string& name) {
    const std::string folder = SomeFileManagerUtils::pathInAppPrivate("performance");
    SomeFileManagerUtils::createDirectoryAtPath(folder);
    return folder + "/" + name;
}

}  // namespace

TEST(AppEngine, DefaultsReachTheEngine) {
    CenterRig r;
    const AppEngine& e = *r.engine;
    const auto& mixer = e.getDspEngine()->mMixer;
    EXPECT_EQ(e.outputMode(), 1);
    EXPECT_EQ(mixer.mOutputMode, 1);
    EXPECT_EQ(mixer.mCrossfadeCurve, 0);
    EXPECT_EQ(mixer.mCutType, 0);
    EXPECT_EQ(e.crossfade(), 0.5f);
    EXPECT_EQ(mixer.mCrossfade, 0.5f);
    // The range is in percent: 8 here is the 0.08 that both decks report below.
    EXPECT_EQ(e.BPMRange(), 8);
    EXPECT_FLOAT_EQ(r.deckA().pitchRange(), 0.08f);
    EXPECT_FLOAT_EQ(r.deckB().pitchRangeMax(), 0.08f);
    EXPECT_EQ(e.cueToTheBeat(), 1);
    EXPECT_EQ(e.autoPlay(), 1);
    EXPECT_EQ(e.songSwitchWarning(), 0);
    EXPECT_EQ(e.tapCorrectBpm(), 0);
    EXPECT_EQ(e.nestedPreanalisysPause(), 1);
    EXPECT_EQ(e.tracks(), (std::vector{e.trackA(), e.trackB()}));
    // Each deck model is its engine deck's owner.
    EXPECT_EQ(e.getDspEngine()->mEngineDecks[1].mpAppEngineDeck, &r.deckB());
}

TEST(AppEngine, OutputModeTwoCentresTheCrossfaderAndTheOthersLeaveIt) {
    CenterRig r;
    AppEngine& e = *r.engine;
    EngineDelegateDouble delegate(r.rig.log);
    e.setDelegate(&delegate);
    for (auto [mode, crossfade] : {std::pair{0, 0.2f}, {1, 0.2f}, {2, 0.5f}}) {
        // Set again on each pass, so every mode starts from 0.2 and no pass inherits the crossfade
        // of the one before. The take() that follows drops whatever this logs.
        e.setCrossfade(0.2f);
        r.take();
        e.setOutputMode(mode);
        EXPECT_EQ(e.crossfade(), crossfade) << mode;
        EXPECT_EQ(e.getDspEngine()->mMixer.mCrossfade, crossfade) << mode;
        EXPECT_EQ(e.getDspEngine()->mMixer.mOutputMode, mode);
        // Exactly one line, also in mode 2, where the crossfade moves from 0.2 to 0.5 as well.
        EXPECT_EQ(r.take(), (Lines{"engine.outputModeChanged"}));
    }
}

TEST(AppEngine, NestedAnalysisPauseActsOnlyWhenTheCountLeavesOrReachesZero) {
    CenterRig r;
    AppEngine& e = *r.engine;
    // An analysis that never ran shows the pause state the decks give it.
    for (DspEngineDeck& deck : e.getDspEngine()->mEngineDecks)
        deck.mpAnalyzeFile = std::make_unique<AnalyzeFile>();
    const auto paused = [&] { return e.getDspEngine()->mEngineDecks[0].mpAnalyzeFile->mPaused.load(); };
    // The count starts at 1, which means paused. Setting the flag to match lets the first resume
    // show a visible change.
    e.getDspEngine()->mEngineDecks[0].mpAnalyzeFile->mPaused = true;

    e.preanalisysPause(false);  // the first activation
    EXPECT_EQ(e.nestedPreanalisysPause(), 0);
    EXPECT_FALSE(paused());
    // The count goes 1, 2 and back to 1. Only the first step crosses from zero, and the single
    // resume is not enough to restart the analysis.
    e.preanalisysPause(true);
    e.preanalisysPause(true);
    e.preanalisysPause(false);
    EXPECT_TRUE(paused());
    EXPECT_TRUE(e.getDspEngine()->mEngineDecks[1].mpAnalyzeFile->mPaused.load());
    e.preanalisysPause(false);
    EXPECT_FALSE(paused());

    // An unbalanced resume: the next pause only brings the count back.
    e.preanalisysPause(false);
    EXPECT_EQ(e.nestedPreanalisysPause(), -1);
    // From -1 this pause reaches 0, and zero means running, so the flag must stay false.
    e.preanalisysPause(true);
    EXPECT_EQ(e.nestedPreanalisysPause(), 0);
    EXPECT_FALSE(paused());
}

TEST(AppEngine, ClickTrackInputIsCalculatingThenValidAndTheDecksHearOfEachChangeOnce) {
    CenterRig r(true, [](model_test::ModelRig& rig) { rig.hardwareOptions.inputAvailable = true; });
    AppEngine& e = *r.engine;
    // Both doubles write to the same log, and the letter in front tells the decks apart.
    DeckDelegateDouble a(r.rig.log, "A"), b(r.rig.log, "B");
    r.deckA().setDelegate(&a);
    r.deckB().setDelegate(&b);
    e.setEnableBuiltInMic(1);
    e.setInputXSyncMode(1);
    r.center->applicationDidBecomeActive();
    // Drops the lines from the setup, so the counts at the end cover the ticks alone.
    r.take();

    ClickTrack clicks(120);
    std::vector<std::pair<bool, bool>> states;  // calculating, valid
    // Twenty pumps of 4408 frames are 88160 frames, about two seconds or four beats at 120 BPM.
    for (int tick = 0; tick < 20; ++tick) {
        // Passed by reference because a copy would restart the click track at frame 0 with each
        // pump and break the beat spacing.
        ASSERT_TRUE(r.pump(4408, std::ref(clicks)));
        e.lowPriorityUiTime();
        // Stores a pair only when it differs from the last one, so the list shows the order of the
        // states and not how many ticks each lasted.
        if (states.empty() || states.back() != std::pair{e.calculatingXSync(), e.detectedValidXSync()})
            states.emplace_back(e.calculatingXSync(), e.detectedValidXSync());
    }
    EXPECT_EQ(states, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
    EXPECT_GT(e.getXSyncBpm(), 60.0f);
    const Lines told = r.take();
    // Two states were seen, so each deck hears twice in twenty ticks; a message per tick would
    // give far more.
    EXPECT_EQ(std::count(told.begin(), told.end(), "A.syncInfoChanged"), 2);
    EXPECT_EQ(std::count(told.begin(), told.end(), "B.syncInfoChanged"), 2);
}

TEST(AppEngine, BeatDriftShowsOnlyWhileBothDecksPlayLoadedWithFinishedGrids) {
    // Each row after the first changes one condition of the qualifying row, so a failure points at
    // that condition. A drift of -1 stands for nothing to show.
    struct Case {
        const char* name;
        bool inputMode, aPlaying, bLoaded, aGrid, aComputing;
        float drift;
    } cases[] = {
        {"both qualify", false, true, true, true, false, 0.3f},
        {"input tempo mode", true, true, true, true, false, -1.0f},
        {"A stopped", false, false, true, true, false, -1.0f},
        {"B empty", false, true, false, true, false, -1.0f},
        {"A without a grid", false, true, true, false, false, -1.0f},
        {"A computing its grid", false, true, true, true, true, -1.0f},
    };
    for (const Case& c : cases) {
        CenterRig r;
        AppEngine& e = *r.engine;
        DspEngine& dsp = *e.getDspEngine();
        // Written straight into the mixer. No audio is pumped here, so the result depends on the
        // conditions alone.
        dsp.mMixer.mDecksBeatDrift = 0.3f;
        dsp.mEngineDecks[0].mDeepBeatsAvailable = c.aGrid;
        dsp.mEngineDecks[0].mDeepCalculating = c.aComputing;
        dsp.mEngineDecks[1].mDeepBeatsAvailable = true;
        r.deckA().setCanPlay(true);
        r.deckB().setCanPlay(c.bLoaded);
        r.deckB().playbackToOn();
        if (c.aPlaying)
            r.deckA().playbackToOn();
        e.setInputXSyncMode(c.inputMode ? 1 : 0);
        EXPECT_EQ(e.decksBeatDrift(), c.drift) << c.name;
    }
}

TEST(AppEngine, MetersAreCubeRootsOfTheLevels) {
    CenterRig r;
    AppEngine& e = *r.engine;
    DspEngine& dsp = *e.getDspEngine();
    // 0.5 cubed is 0.125 and 0.2 cubed is 0.008, which gives the round meter values expected
    // below.
    dsp.mInputLevel.mPeak = 0.125f;
    dsp.mMixer.mLevelAdjustMain.mPeak = 0.125f;
    dsp.mMixer.mLevelAdjustHP.mPeak = 0.008f;
    MetersDouble meters;
    e.displayLinkTime();  // no meters delegate: nothing to tell
    e.setMetersDelegate(&meters);
    e.displayLinkTime();
    EXPECT_EQ(meters.calls, 1);
    EXPECT_FLOAT_EQ(meters.mic, 0.5f);
    EXPECT_FLOAT_EQ(meters.out, 0.5f);
    EXPECT_FLOAT_EQ(meters.hp, 0.2f);
    // Read after the tick, the getters still give the same level: the tick does not use up the
    // peak.
    EXPECT_FLOAT_EQ(e.masterInMeter(), 0.5f);
    EXPECT_FLOAT_EQ(e.masterOutMeter(), 0.5f);
}

TEST(AppEngine, RecordingTheMixRunsOnceAndItsStopStopsBothDecks) {
    CenterRig r;
    AppEngine& e = *r.engine;
    r.center->applicationDidBecomeActive();
    const std::string path = recordingPath("Mix 1.wav");
    ASSERT_TRUE(e.recordStart(path));
    EXPECT_TRUE(e.isRecording());
    // The refused start must neither disturb the running recording nor leave an empty file behind.
    EXPECT_FALSE(e.recordStart(recordingPath("Mix 2.wav"))) << "already recording";
    EXPECT_FALSE(std::filesystem::exists(recordingPath("Mix 2.wav")));
    r.deckA().playbackToOn();
    r.deckB().playbackToOn();
    // 88200 frames at 44100 Hz are the two seconds expected next.
    ASSERT_TRUE(r.pump(2 * 44100));
    EXPECT_EQ(e.recordedSeconds(), 2.0f);

    // Attached only now, and only to deck A, so the log holds the effect of the stop and a single
    // line although both decks stop.
    DeckDelegateDouble a(r.rig.log, "A");
    r.deckA().setDelegate(&a);
    r.take();
    e.recordStop();
    EXPECT_FALSE(e.isRecording());
    EXPECT_FALSE(r.deckA().frictionOn());
    EXPECT_FALSE(r.deckB().frictionOn());
    EXPECT_EQ(r.take(), (Lines{"A.updatePlayStatus"}));
    e.recordStop();
    EXPECT_TRUE(r.take().empty()) << "a second stop does nothing";

    // Opened after the stop. The length must match the pumped frames exactly, with nothing lost at
    // the end.
    Pymo::AudioFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.DurationFrames(), 2u * 44100);
}

// The browser names the file from what the user typed.
TEST(AppEngine, RecordStartRefusesPathsOutsideTheFoldersAndBadNames) {
    CenterRig r;
    const std::string home = r.rig.home.path().string();
    const std::string inPrivate = SomeFileManagerUtils::appPrivatePath();
    // Called for its side effect: with the folder in place, a refusal cannot come from a missing
    // parent.
    recordingPath("x");
    // In order: outside the private folder, climbing out through "..", a hidden name, a control
    // character, a byte that UTF-8 never uses, and a relative path.
    for (const std::string& path :
         {home + "/mix.wav", inPrivate + "/performance/../../mix.wav", inPrivate + "/performance/.hidden.wav",
          inPrivate + "/performance/a\x01.wav", inPrivate + "/performance/bad\xff.wav", std::string("mix.wav")}) {
        EXPECT_FALSE(r.engine->recordStart(path)) << path;
        EXPECT_FALSE(r.engine->isRecording());
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
}

TEST(AppEngine, TheTicksAllocateNothingOnceWarm) {
    CenterRig r(true, [](model_test::ModelRig& rig) { rig.hardwareOptions.inputAvailable = true; });
    AppEngine& e = *r.engine;
    // Stores the position and nothing else, since a double that logs would build strings during
    // the guarded ticks.
    struct QuietDeckDelegate : AppEngineDeckDelegate {
        void onAppEngineDeckUpdatePosition(AppEngineDeck&, double p) override { position = p; }
        double position = -1;
    } quiet;
    MetersDouble meters;
    r.deckA().setDelegate(&quiet);
    e.setMetersDelegate(&meters);
    e.setEnableBuiltInMic(1);
    e.setInputXSyncMode(1);
    r.center->applicationDidBecomeActive();
    r.deckA().playbackToOn();
    ClickTrack clicks(120);
    // Three unguarded rounds let the buffers and first-time work settle before anything is
    // measured.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(r.pump(4408, std::ref(clicks)));
        e.displayLinkTime();
        e.lowPriorityUiTime();
    }
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(r.pump(4408, std::ref(clicks)));
        // Created after the pump and gone at the end of the round, so it covers the ticks but not
        // the rendering. Six display ticks to 4408 frames is about 60 a second.
        orbel::test::RealtimeGuard guard;
        for (int frame = 0; frame < 6; ++frame)
            e.displayLinkTime();
        e.lowPriorityUiTime();
    }
    // It began at -1, so 0.0 proves that the ticks did reach the deck's delegate.
    EXPECT_EQ(quiet.position, 0.0);
    EXPECT_GT(meters.calls, 0);
}
