/*
 * Checks the two-deck mixer against values worked out by hand, and the level and peak meter stage
 * on its own. The routing and cut tests build a MixRig whose decks and sampler play known
 * constants or noise, set the mixer up, render blocks of 256 frames and read the four outputs: 0
 * and 1 are the outputs to listen to, 2 and 3 the recording pair. The cut test runs a second
 * filter chain beside the mixer, and the two stay equal only while both see the same samples and
 * the same resets. Crossfader gains and the cut side are read straight from the mixer's fields.
 */
#include "tessel/zenta/engine/Decks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "DeckRig.h"
#include "MixRig.h"
#include "support/RealtimeGuard.h"
#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Filters.h"
#include "tessel/tk/Utils.h"
#include "tessel/zenta/engine/LevelAdjustNimbo.h"

using namespace mix_test;
using Orbel::Tessel::TK::dB2Linear;
namespace Filter = Orbel::Tessel::TK::Filter;
namespace LevelAdjustNimbo = Orbel::Tessel::FX::LevelAdjustNimbo;

// Deck A plays (1, 3), deck B (10, 30), the sampler (100, 300); main level
// -6 dB, headphone level +3 dB; linear crossfader.
TEST(Decks, OutputModesRouteDecksCueAndSampler) {
    // About 0.501 and 1.413. The two differ so that a channel sent through the wrong level stage
    // gives a wrong value.
    float const gm = dB2Linear(-6.0f), gh = dB2Linear(3.0f);
    constexpr float kUntouched = -7.0f;
    struct Case {
        char const* name;
        int mode;
        float x;
        bool cueA, cueB;
        int send;
        float out0, out1, rec0, rec1;  // outputs before the level stages
        float meterMain, meterHP;      // before the level stages too
    };
    // At 0.25 deck A keeps gain 1 and B gets 0.5, so left is 1 + 5 + 100 = 106, right is 3 + 15 +
    // 300 = 318, and the meter reads their mean, 212. Master and cue folds each bus to mono by
    // that mean, master on output 0 and cue on output 1. A cued sampler leaves the master, (6 +
    // 18) / 2 = 12, while a cued deck stays in it. The cue takes the decks before the fader, so B
    // counts 20 there even at gain 0.
    Case const cases[] = {
        {"stereo", 1, 0.25f, false, false, 0, 106, 318, 106, 318, 212, 0},
        {"stereo ignores the cue sends", 1, 0.25f, true, true, 2, 106, 318, 106, 318, 212, 0},
        {"master and cue, nothing cued", 0, 0.25f, false, false, 0, 212, 0, 106, 318, 212, 0},
        {"deck B cued, fader at A: no B in the master", 0, 0.0f, false, true, 0, 202, 20, 101, 303, 202, 20},
        {"both decks and the sampler cued", 0, 0.25f, true, true, 1, 12, 222, 6, 18, 12, 222},
        {"sampler cued from side B", 0, 0.25f, false, false, 2, 12, 200, 6, 18, 12, 200},
        {"deck split, sampler in stereo", 2, 0.25f, true, false, 0, 102, 320, 102, 320, 211, 0},
        {"deck split, sampler on A's side", 2, 0.25f, false, false, 1, 202, 20, 202, 20, 111, 0},
        {"deck split, sampler on B's side", 2, 0.25f, false, true, 2, 2, 220, 2, 220, 111, 0},
        {"deck split, unknown send", 2, 0.25f, false, false, 3, 2, 20, 2, 20, 11, 0},
        {"unknown mode", 3, 0.25f, true, true, 0, 0, 0, kUntouched, kUntouched, 0, 0},
    };
    // Deck split puts A's mono value 2 on output 0 and B's 20 on output 1, without the fader
    // gains. The sampler adds 100 and 300 in stereo, or its mono 200 to one side, as in 2 + 200 =
    // 202. An unknown send drops it.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        MixRig rig(ValueSong(1, 3), ValueSong(10, 30), ValueSong(100, 300));
        rig.mix.SetCrossfade(c.x);
        rig.mix.SetOutputMode(static_cast<Decks::OutputMode>(c.mode));
        rig.mix.SetDeckHeadphoneSend(Decks::kDeckA, c.cueA);
        rig.mix.SetDeckHeadphoneSend(Decks::kDeckB, c.cueB);
        rig.mix.SetSamplerHeadphoneSend(static_cast<Decks::SamplerSend>(c.send));
        rig.mix.AdjustMainLevel(-6.0f);
        rig.mix.AdjustHeadphonesLevel(3.0f);
        // Marks the last recording sample to show whether a mode writes that pair at all: the
        // unknown mode must leave the mark, although it clears outputs 0 and 1.
        rig.io[2].mpBuffer[kBlock - 1] = rig.io[3].mpBuffer[kBlock - 1] = kUntouched;
        rig.Render();
        // Output 1 is the headphone cue only in master and cue; otherwise it belongs to the main
        // output and takes the main level. The recording pair passes through no level stage.
        float const out1Gain = c.mode == 0 ? gh : gm;
        EXPECT_FLOAT_EQ(rig.Out(0, kBlock - 1), c.out0 * gm);
        EXPECT_FLOAT_EQ(rig.Out(1, kBlock - 1), c.out1 * out1Gain);
        EXPECT_FLOAT_EQ(rig.Out(2, kBlock - 1), c.rec0);
        EXPECT_FLOAT_EQ(rig.Out(3, kBlock - 1), c.rec1);
        EXPECT_FLOAT_EQ(rig.mix.GetMainLevel(), c.meterMain * gm);
        EXPECT_FLOAT_EQ(rig.mix.GetHeadphonesLevel(), c.meterHP * gh);
    }
}

// The nearer deck stays at 1 and only the farther one fades. Curve 0 fades over half the travel,
// so B at 0.25 gets 0.25 / 0.5 = 0.5. Curve 1 fades within a fifth of the travel at each end, so A
// at 0.9 gets 0.1 / 0.2 = 0.5. Curve 2 agrees with curve 0 at the points tested here.
TEST(Decks, CrossfaderCurves) {
    struct Case {
        int curve;
        float x, gA, gB;
    };
    Case const cases[] = {
        {0, 0.5f, 1, 1},     {0, 0.25f, 1, 0.5f}, {0, 0.0f, 1, 0}, {0, 0.75f, 0.5f, 1}, {0, 1.0f, 0, 1},
        {1, 0.9f, 0.5f, 1},  {1, 0.1f, 1, 0.5f},  {1, 0.5f, 1, 1}, {1, 0.2f, 1, 1},     {1, 1.0f, 0, 1},
        {2, 0.25f, 1, 0.5f}, {2, 0.75f, 0.5f, 1}, {2, 0.0f, 1, 0}, {2, 0.5f, 1, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " at " << c.x);
        Decks mix;
        mix.Initialize(10);
        mix.SetSampleRate(44100.0f);
        mix.SetCrossfadeCurve(static_cast<Decks::CrossfadeCurve>(c.curve));
        mix.SetCrossfade(c.x);
        EXPECT_NEAR(mix.mCrossfadeFactors[0], c.gA, 1e-6f);
        EXPECT_NEAR(mix.mCrossfadeFactors[1], c.gB, 1e-6f);
    }
    Decks mix;
    EXPECT_EQ(mix.mCrossfadeFactors[0], 0.5f);  // until the first crossfade change
    EXPECT_EQ(mix.mCrossfadeFactors[1], 0.5f);
    mix.Initialize(10);
    mix.SetCrossfade(0.1f);
    mix.SetCrossfadeCurve(static_cast<Decks::CrossfadeCurve>(7));
    mix.SetCrossfade(0.9f);  // an unknown curve keeps the gains
    // The 0.2 is left from the fader at 0.1, 0.1 / 0.5 on the starting curve. A fallback to one of
    // the known curves would have put B at 1.
    EXPECT_EQ(mix.mCrossfadeFactors[1], 0.2f);
}

namespace {

// Four cascaded biquads of the cut's design, fed what the deck gave.
struct CutReference {
    // Indexed by channel, then by stage. There is no index for the deck: one set of filters serves
    // whichever deck is cut, so its history carries over when the side changes.
    Filter::FilterOrder2 stages[2][4];
    // d is the fader's distance from the centre, 0 to 1. At 0.9 it is 0.8, giving a low-pass at
    // 20000 - 15984 = 4016 Hz; at 0.1 the high-pass sits at 20 + 15984 = 16004 Hz. Only
    // coefficients are set here, because a fader move must not restart the filters.
    void Design(int type, float x) {
        float const d = x < 0.5f ? (0.5f - x) * 2.0f : (x - 0.5f) * 2.0f;
        float b[3], a[2];
        if (type == 1)
            Filter::MakeRBJLowPass(b, a, 1.0f, 20000.0f - 19980.0f * d, 1.2f, 44100.0f);
        else
            Filter::MakeRBJHighPass(b, a, 1.0f, 20.0f + 19980.0f * d, 1.2f, 44100.0f);
        for (auto& channel : stages)
            for (auto& s : channel)
                s.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    }
    void Reset() {
        for (auto& channel : stages)
            for (auto& s : channel)
                s.Reset();
    }
    // Each call advances the state of that channel, so every sample the mixer cuts has to pass
    // through here once and in order.
    float Run(int c, float v) {
        for (auto& s : stages[c])
            s.Process(&v, &v, 1);
        return v;
    }
};

// What the decks play: noise of amplitude 0.5 on A and 0.25 on B, with the
// first block's first output at song frame 1.
float SongA(int frame) { return 0.5f * ValueSong::Noise(frame); }
float SongB(int frame) { return 0.25f * ValueSong::Noise(frame); }

// Compares one rendered block of the recording pair with A and B through the
// reference on the cut side.
void ExpectCutBlock(MixRig& rig, CutReference& ref, int block, int side, float gA, float gB) {
    // Block 0 covers song frames 1 to 256 and block 1 goes on at 257. Side 1 cuts A, side 2 cuts
    // B, and 0 leaves the reference unused and its state as it was.
    for (int j = 0; j < kBlock; ++j) {
        int const frame = block * kBlock + j + 1;
        for (int c = 0; c < 2; ++c) {
            // Both songs are built with the right channel at twice the left.
            float a = SongA(frame) * (c == 0 ? 1.0f : 2.0f);
            float b = SongB(frame) * (c == 0 ? 1.0f : 2.0f);
            if (side == 1)
                a = ref.Run(c, a);
            if (side == 2)
                b = ref.Run(c, b);
            // The comparison is exact, so the reference has to follow the mixer's filter
            // arithmetic and not just its response.
            ASSERT_EQ(rig.Out(2 + c, j), a * gA + b * gB) << "block " << block << " channel " << c << " frame " << j;
        }
    }
}

}  // namespace

// The songs play on through every render, so block has to advance with each one, even where the
// reference is not used; otherwise the expected frames slip.
TEST(Decks, CutFilterActsOnTheDeckBeingFadedOut) {
    MixRig rig(ValueSong(0.5f, 1.0f, true), ValueSong(0.25f, 0.5f, true), ValueSong(0, 0));
    CutReference ref;
    rig.mix.SetCrossfadeCurve(Decks::kCurveSharp);
    rig.mix.SetCrossFadeCut(Decks::kCutLowPass);
    rig.mix.SetCrossfade(0.9f);  // deck A at 0.5 through a 4016 Hz low-pass
    EXPECT_EQ(rig.mix.mCutSide, 1);
    ref.Design(1, 0.9f);
    int block = 0;
    // The second block shows that the filter state survives a block boundary.
    for (; block < 2; ++block) {
        rig.Render();
        ExpectCutBlock(rig, ref, block, 1, 0.5f, 1.0f);
    }

    // Across the centre the cut moves to deck B and keeps its state.
    rig.mix.SetCrossfade(0.1f);
    EXPECT_EQ(rig.mix.mCutSide, 2);
    // New coefficients without a Reset: B's first samples meet the state that A left behind.
    ref.Design(1, 0.1f);
    rig.Render();
    ExpectCutBlock(rig, ref, block++, 2, 1.0f, 0.5f);

    // Off: identity and a cleared state, so it starts afresh when back on.
    rig.mix.SetCrossFadeCut(Decks::kCutOff);
    EXPECT_EQ(rig.mix.mCutSide, 0);
    rig.Render();
    ExpectCutBlock(rig, ref, block++, 0, 1.0f, 0.5f);
    rig.mix.SetCrossFadeCut(Decks::kCutHighPass);
    ref.Reset();
    ref.Design(2, 0.1f);
    rig.Render();
    ExpectCutBlock(rig, ref, block++, 2, 1.0f, 0.5f);

    // A change of output mode clears the state too.
    rig.mix.SetOutputMode(Decks::kOutputMasterAndCue);
    ref.Reset();
    // In this mode the recording pair still holds the stereo mix, so the same comparison applies.
    rig.Render();
    ExpectCutBlock(rig, ref, block++, 2, 1.0f, 0.5f);

    // At the end of the travel the low-pass sits at 20 Hz on deck A, whose
    // gain is then 0; deck B is untouched.
    rig.mix.SetOutputMode(Decks::kOutputStereo);
    rig.mix.SetCrossFadeCut(Decks::kCutLowPass);
    rig.mix.SetCrossfade(1.0f);
    EXPECT_EQ(rig.mix.mCutSide, 1);
    rig.Render();
    for (int j = 0; j < kBlock; ++j)
        ASSERT_EQ(rig.Out(2, j), SongB(block * kBlock + j + 1)) << j;

    // Deck split ignores fader and cut.
    rig.mix.SetOutputMode(Decks::kOutputDeckSplit);
    ++block;
    rig.Render();
    for (int j = 0; j < kBlock; ++j) {
        int const frame = block * kBlock + j + 1;
        // With right at twice left, A's mono value is 1.5 times its left sample, at full gain
        // although the fader stands at B's end.
        ASSERT_FLOAT_EQ(rig.Out(2, j), 0.5f * (SongA(frame) + 2.0f * SongA(frame))) << j;
    }
}

TEST(Decks, OutputModeChangeClearsTheMeters) {
    MixRig rig(ValueSong(1, 1), ValueSong(1, 1), ValueSong(0, 0));
    rig.mix.SetOutputMode(Decks::kOutputMasterAndCue);
    rig.mix.SetDeckHeadphoneSend(Decks::kDeckA, true);
    rig.Render();
    EXPECT_GT(rig.mix.GetMainLevel(), 0.0f);
    EXPECT_GT(rig.mix.GetHeadphonesLevel(), 0.0f);
    rig.mix.SetOutputMode(Decks::kOutputMasterAndCue);  // the same mode: nothing changes
    EXPECT_GT(rig.mix.GetMainLevel(), 0.0f);
    rig.mix.SetOutputMode(Decks::kOutputStereo);
    // No block is rendered after the change, so these zeros come from the change itself and not
    // from the meters' decay.
    EXPECT_EQ(rig.mix.GetMainLevel(), 0.0f);
    EXPECT_EQ(rig.mix.GetHeadphonesLevel(), 0.0f);
}

// The drift is twice the shorter way round the beat, from 0 when aligned to 1 at half a beat.
// Positions 0.1 and 0.9 are 0.8 apart, 0.2 the short way round, which gives 0.4.
TEST(Decks, BeatDriftBetweenTheDecks) {
    struct Case {
        float a, b, drift;
    };
    Case const cases[] = {
        {0.1f, 0.9f, 0.4f}, {0.05f, 0.95f, 0.2f}, {0.25f, 0.75f, 1.0f}, {0.3f, 0.3f, 0.0f}, {0.0f, 0.5f, 1.0f}};
    Orbel::Tessel::FX::Zenta::Engine::DetectedBeats grid;
    deck_test::MakeGrid(grid, 100);
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        MixRig rig(ValueSong(0, 0), ValueSong(0, 0), ValueSong(0, 0));
        // After one block the decks stand at beat 10 plus the wanted position.
        rig.mix.AccessDeck(Decks::kDeckA).SetBeats(&grid);
        rig.mix.AccessDeck(Decks::kDeckB).SetBeats(&grid);
        // A beat is 22050 frames, so beat 10 is at 220500; one block is taken off because Render
        // moves the deck on by that much. Cutting to whole frames shifts a deck by less than 1 /
        // 22050 of a beat, which stays within the tolerance even when doubled.
        rig.mix.AccessDeck(Decks::kDeckA).SetFrame(220500 + static_cast<int>(c.a * 22050.0f) - kBlock);
        rig.mix.AccessDeck(Decks::kDeckB).SetFrame(220500 + static_cast<int>(c.b * 22050.0f) - kBlock);
        rig.Render();
        EXPECT_NEAR(rig.mix.GetDecksBeatDrift(), c.drift, 1e-4f);
    }
}

TEST(Decks, SyncMovesTheNamedDeckToTheOther) {
    MixRig rig(ValueSong(0, 0), ValueSong(0, 0), ValueSong(0, 0));
    Deck& a = rig.mix.AccessDeck(Decks::kDeckA);
    Deck& b = rig.mix.AccessDeck(Decks::kDeckB);
    a.SetDetectedBPM(120.0f);
    a.SetPitchSliderValue(1.1f);
    b.SetDetectedBPM(100.0f);
    // A plays at 120 x 1.1 = 132 BPM, so B needs 132 / 100 = 1.32. Syncing A back to B then gives
    // 132 / 120 = 1.1, the value it already had.
    rig.mix.Sync(Decks::kDeckB);
    EXPECT_FLOAT_EQ(b.GetPitchSliderValue(), 1.32f);
    EXPECT_FLOAT_EQ(a.GetPitchSliderValue(), 1.1f);
    rig.mix.Sync(Decks::kDeckA);
    EXPECT_FLOAT_EQ(a.GetPitchSliderValue(), 1.1f);
}

TEST(Decks, BlockLargerThanTheSetSizeIsSilent) {
    MixRig rig(ValueSong(1, 1), ValueSong(1, 1), ValueSong(1, 1));
    Orbel::Tessel::TK::AlignedBuffer<float> big[4];
    for (auto& b : big) {
        b.Allocate(512);
        // Index 300 lies beyond the 256 frames set in the rig, so a zero there shows that the
        // clearing covers the block asked for and not just the set size.
        b.mpBuffer[300] = 5.0f;
    }
    float* p[4] = {big[0].mpBuffer, big[1].mpBuffer, big[2].mpBuffer, big[3].mpBuffer};
    {
        orbel::test::RealtimeGuard guard;
        rig.mix.Process(p, 512);
    }
    for (auto& b : big)
        EXPECT_EQ(b.mpBuffer[300], 0.0f);
}

TEST(LevelAdjustNimbo, GainAndPeakMeterWithItsDecay) {
    LevelAdjustNimbo::Module level;
    level.Initialize();
    level.SetSampleRate(44100.0f);
    level.SetMaxBufferSize(256);
    // The meter falls to a tenth over 13230 samples, 0.3 seconds at this rate. One block of 256
    // therefore multiplies it by about 0.956.
    float const release = std::pow(0.1f, 256.0f / 13230.0f);
    EXPECT_FLOAT_EQ(level.mPeakReleaseCoeff, release);

    Orbel::Tessel::TK::AlignedBuffer<float> l(256), r(256);
    float* io[2] = {l.mpBuffer, r.mpBuffer};
    float const* in[2] = {l.mpBuffer, r.mpBuffer};
    orbel::test::RealtimeGuard guard;
    // A full-scale stereo sine at 0 dB: the meter reads about 1.
    for (int j = 0; j < 256; ++j)
        l.mpBuffer[j] = r.mpBuffer[j] = std::sin(2.0f * 3.1415927f * 1000.0f * j / 44100.0f);
    level.Process(in, io, 256);
    EXPECT_NEAR(level.GetPeak(), 1.0f, 1e-3f);
    float const peak = level.GetPeak();
    l.Clear();
    r.Clear();
    level.Process(in, io, 256);
    // A silent block takes exactly one decay step, since the coefficient is per block and not per
    // sample.
    EXPECT_FLOAT_EQ(level.GetPeak(), peak * release);

    // Mono at -6 dB: the gain, and the meter of what leaves.
    level.Reset();
    level.Level(-6.0f);
    // Without the Reset above, the sine's peak would still stand near 0.91 after another decay
    // step and hide this smaller one. The negative sample shows that the meter takes magnitudes.
    l.mpBuffer[7] = -0.8f;
    level.Process(l.mpBuffer, l.mpBuffer, 256);
    EXPECT_FLOAT_EQ(l.mpBuffer[7], -0.8f * dB2Linear(-6.0f));
    EXPECT_FLOAT_EQ(level.GetPeak(), 0.8f * dB2Linear(-6.0f));

    // Stereo: the mean of both sides, left and right of different sizes.
    level.Reset();
    level.Level(0.0f);
    l.Clear();
    r.Clear();
    l.mpBuffer[3] = 0.5f;
    r.mpBuffer[3] = -0.1f;
    r.mpBuffer[9] = 0.9f;
    // Sample 9 gives (0 + 0.9) / 2 = 0.45 and beats sample 3 at no more than 0.3. The sides are
    // averaged sample by sample before the peak is taken; averaging two separate peaks would give
    // 0.7.
    level.Process(in, io, 256);
    EXPECT_FLOAT_EQ(level.GetPeak(), 0.45f);
}
