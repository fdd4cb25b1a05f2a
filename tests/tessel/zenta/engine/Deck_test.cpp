/*
 * Drives a deck through its public calls and checks positions, reads, gain, loops, sync and
 * effects against values worked out by hand. Most tests build a DeckRig, set frame, speed and
 * pitch, render blocks of 256 frames and read the left channel as a position and the right as the
 * gain. The rig bypasses speed smoothing and DC blocking unless told otherwise, so settings act in
 * full from the first sample. Tests that need beats hand the deck a grid before seeking, because
 * loops, sync and measure positions start from the frame set last. A probe effect placed in the
 * chain reports what the deck passes on.
 */
#include "tessel/zenta/engine/Deck.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "DeckRig.h"
#include "support/RealtimeGuard.h"
#include "tessel/tk/Filters.h"
#include "tessel/tk/Utils.h"

using namespace deck_test;
using Orbel::Tessel::FX::Zenta::Engine::FXSection;
using Orbel::Tessel::FX::Zenta::Engine::ProxyImpl;
using Orbel::Tessel::FX::Zenta::Engine::TesselWrapperImplBPM;
using Orbel::Tessel::TK::dB2Linear;

namespace {

float const kNaN = std::numeric_limits<float>::quiet_NaN();
float const kInf = std::numeric_limits<float>::infinity();

// Records what the deck tells its effects; adds `add` to the signal.
struct Probe {
    // A known offset shows where the effect sits in the signal path: before the gain it is scaled
    // too, after it it would not be.
    float add = 0.0f;
    // The -1 defaults differ from what the tests expect, so a SetBPM that is never called shows
    // up.
    float bpm = -1.0f;
    int frame = -1;
    float measure = -1.0f;
    int processes = 0;
    void Initialize() {}
    void Deinitialize() {}
    void SetSampleRate(float) {}
    void SetMaxBufferSize(int) {}
    void Reset() {}
    void SetBPM(float b, int f, float m) {
        bpm = b;
        frame = f;
        measure = m;
    }
    void Process(float const** in, float** out, int n) {
        ++processes;
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < n; ++j)
                out[c][j] = in[c][j] + add;
    }
};

// The returned pointer is borrowed: the wrapper takes over the probe, so it may be used only while
// the rig and this chain entry live. The slot number serves as both chain index and effect type.
Probe* InstallProbe(Deck& deck, int slot = FXSection::kFXStutter) {
    auto probe = std::make_unique<Probe>();
    Probe* raw = probe.get();
    auto& s = deck.AccessFXSection().mChain[slot];
    s.pProxy = std::make_unique<ProxyImpl<Probe>>(raw);
    s.pWrapper = std::make_unique<TesselWrapperImplBPM<Probe>>(std::move(probe));
    deck.AccessFXSection().EnableFX(static_cast<FXSection::FXType>(slot), true);
    return raw;
}

}  // namespace

// Expected positions are exact because the steps used here are sums a float holds without
// rounding. The limit applies to the product of speed and pitch: 8 * 1.5 = 12 becomes 10.
TEST(Deck, SpeedAndPitchStepThePositionExactly) {
    struct Case {
        char const* name;
        float speed, pitch, step;
    };
    Case const cases[] = {
        {"normal", 1.0f, 1.0f, 1.0f},
        {"within 0.001 of 1 snaps", 0.9995f, 1.0f, 1.0f},
        {"pitch", 1.0f, 1.5f, 1.5f},
        {"limited to 10", 8.0f, 1.5f, 10.0f},
        {"limited to -10", -20.0f, 1.0f, -10.0f},
        {"reverse", -1.0f, 1.0f, -1.0f},
        {"reverse, half speed", -0.5f, 1.0f, -0.5f},
        {"stopped", 0.0f, 1.0f, 0.0f},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        DeckRig rig;
        rig.deck.SetFrame(5000);
        rig.deck.SetPlatterSpeed(c.speed);
        rig.deck.SetPitchSliderValue(c.pitch);
        rig.Render();
        // The gain depends on the size of the step, not its sign, so reverse cases share the
        // forward curve.
        float const level = rig.deck.mPiezoSensFunc.Evaluate(std::fabs(c.step));
        for (int j = 0; j < kBlock; ++j) {
            // The position moves before it is read, hence j + 1: from 5000 at speed 1 the first
            // output is frame 5001.
            float const position = 5000.0f + c.step * static_cast<float>(j + 1);
            ASSERT_EQ(rig.r.mpBuffer[j], level) << "sample " << j;  // every read inside the song
            ASSERT_EQ(rig.l.mpBuffer[j], position * level) << "sample " << j;
        }
        // Floor matters for fractional and reverse steps; at -0.5 the block ends on 5000 - 128 =
        // 4872.
        EXPECT_EQ(rig.deck.GetFrame(), static_cast<int>(std::floor(5000.0f + c.step * kBlock)));
        // A block without a loop wrap reads the song once. This is an assertion that stops the
        // test, as the next check relies on that first call.
        ASSERT_EQ(rig.song.numCalls, 1);
        EXPECT_EQ(rig.song.calls[0].reverse, c.step < 0.0f);
        EXPECT_EQ(rig.song.outside, 0);
    }
}

// The margins hold the four-point interpolation's neighbours. At speed 1 the nearest position is
// one frame ahead and the farthest 256, so the window runs from 4999 to 5259, which is 261 frames.
TEST(Deck, ReadWindowSpansTheBlockReachWithMargins) {
    DeckRig stopped;
    stopped.deck.SetFrame(5000);
    stopped.Render();
    EXPECT_EQ(stopped.song.calls[0].start, 4998);  // frame - 2 .. frame + 3
    EXPECT_EQ(stopped.song.calls[0].frames, 6);

    DeckRig playing;
    playing.deck.SetFrame(5000);
    playing.deck.SetPlatterSpeed(1.0f);
    playing.Render();
    EXPECT_EQ(playing.song.calls[0].start, 4999);  // frame - 2 + 1 .. frame + 3 + 256
    EXPECT_EQ(playing.song.calls[0].frames, 261);
}

TEST(Deck, FourPointInterpolationInBothDirections) {
    // Catmull-Rom reproduces a quadratic exactly: the left channel reads back
    // ((position - 5000) / 4)^2 at every fractional position.
    for (float speed : {1.5f, 0.25f, -1.5f, -0.25f}) {
        // From 5200 the block ends at 5584, 5264, 4816 or 5136, so the fastest reverse case also
        // crosses the parabola's lowest point at 5000.
        SCOPED_TRACE(speed);
        DeckRig rig(1 << 16, true, true, FrameSong::Left::kSquare);
        rig.deck.SetFrame(5200);
        rig.deck.SetPlatterSpeed(speed);
        rig.Render();
        for (int j = 0; j < kBlock; ++j) {
            float const d = (5200.0f + speed * static_cast<float>(j + 1) - 5000.0f) / 4.0f;
            // Dividing by the right channel, which holds 1 in the song, cancels the
            // speed-dependent gain.
            ASSERT_FLOAT_EQ(rig.l.mpBuffer[j] / rig.r.mpBuffer[j], d * d) << "sample " << j;
        }
    }
}

// A filter only approaches its target, so without the snap near 1 the playback would keep a small
// fraction and interpolate forever. The whole-frame count per block shows that the snap took hold.
TEST(Deck, SmoothedSpeedSettlesOnExactFramesAndIsLimited) {
    DeckRig normal(1 << 22, false, true);
    normal.deck.SetPlatterSpeed(1.0f);
    int previous = 0, step = 0;
    for (int b = 0; b < 20; ++b) {
        normal.Render();
        step = normal.deck.GetFrame() - previous;
        previous = normal.deck.GetFrame();
        if (b == 0) {
            EXPECT_LT(step, kBlock);  // starts from rest
        }
    }
    EXPECT_EQ(step, kBlock);
    // Snapped to exactly 1: after a seek every output is a source frame.
    normal.deck.SetFrame(300000);
    // The gain at speed 1 is exactly 1 and these indices are exact in a float, so equality is a
    // fair demand.
    normal.Render();
    for (int j = 0; j < kBlock; ++j)
        ASSERT_EQ(normal.l.mpBuffer[j], static_cast<float>(300001 + j));

    DeckRig fast(1 << 22, false, false);
    fast.deck.SetPlatterSpeed(8.0f);
    fast.deck.SetPitchSliderValue(1.5f);
    for (int b = 0; b < 20; ++b) {
        previous = fast.deck.GetFrame();
        fast.Render();
    }
    // The request of 8 * 1.5 = 12 settles at the limit, 10 frames per output frame or 2560 per
    // block.
    EXPECT_EQ(fast.deck.GetFrame() - previous, 10 * kBlock);
}

TEST(Deck, PickupGainFollowsTheSpeedAndTheVolume) {
    struct Case {
        float speed, volumeDb, gainDb, tolerance;
    };
    // The curve starts at -30 dB for a stopped platter, reaches 0 dB at speed 1 and stays there
    // above it, as -4 shows. Volume adds in dB on top. Zero tolerance is possible at 0 dB because
    // the gain is exactly 1.
    Case const cases[] = {
        {0.0f, 0.0f, -30.0f, 0.01f},    {0.25f, 0.0f, -9.0f, 0.2f}, {0.53f, 0.0f, -3.0f, 0.2f},
        {1.0f, 0.0f, 0.0f, 0.0f},       {-4.0f, 0.0f, 0.0f, 0.0f},  {1.0f, 6.0f, 6.0f, 0.001f},
        {1.0f, -12.0f, -12.0f, 0.001f},
    };
    for (auto const& c : cases) {
        DeckRig rig;
        rig.deck.SetFrame(100000);
        rig.deck.SetPlatterSpeed(c.speed);
        rig.deck.SetVolume(c.volumeDb);
        rig.Render();
        // The right channel is a constant 1 in the song, so a single sample of it is the gain.
        EXPECT_NEAR(Orbel::Tessel::TK::Linear2dB(rig.r.mpBuffer[100]), c.gainDb, c.tolerance)
            << "speed " << c.speed << " volume " << c.volumeDb;
    }
}

TEST(Deck, SongEndsHoldThePosition) {
    struct Case {
        int from;
        float speed;
        int held;
    };
    // The last frame of 1000 is 999. From 900 at speed 1 the first block would reach 1156 and is
    // held; at speed 10 this happens within ten samples.
    Case const cases[] = {{900, 1.0f, 999}, {100, -1.0f, 0}, {900, 10.0f, 999}};
    for (auto const& c : cases) {
        DeckRig rig(1000);
        rig.deck.SetFrame(c.from);
        rig.deck.SetPlatterSpeed(c.speed);
        rig.Render();
        // The second block starts already held, which checks that the window is still limited to
        // the song when there is nowhere left to move.
        rig.Render();
        EXPECT_EQ(rig.deck.GetFrame(), c.held);
        EXPECT_EQ(rig.l.mpBuffer[kBlock - 1], static_cast<float>(c.held));
        EXPECT_EQ(rig.r.mpBuffer[kBlock - 1], 1.0f);
        EXPECT_EQ(rig.song.outside, 0);
    }
}

TEST(Deck, NoSongAndEmptySongAreSilent) {
    for (int frames : {-1, 0}) {
        DeckRig rig(frames);
        if (frames < 0)
            rig.deck.LoadSong(nullptr);
        rig.deck.SetPlatterSpeed(1.0f);
        // Leftover sound in the buffers proves that silence is written and not merely left
        // untouched.
        rig.l.mpBuffer[0] = rig.r.mpBuffer[7] = 5.0f;
        rig.Render();
        for (int j = 0; j < kBlock; ++j)
            ASSERT_EQ(rig.l.mpBuffer[j] + rig.r.mpBuffer[j], 0.0f);
        EXPECT_EQ(rig.song.numCalls, 0);  // an empty song is never asked for frame -1
        // The platter turns at speed 1, yet with nothing to play the position must not advance.
        EXPECT_EQ(rig.deck.GetFrame(), 0);
        EXPECT_EQ(rig.deck.GetMeterValue(), 0.0f);
    }
}

TEST(Deck, DCBlockerRemovesOffsets) {
    DeckRig rig(1 << 20, true, false);
    rig.deck.SetFrame(1000);
    rig.deck.SetPlatterSpeed(1.0f);
    // 200 blocks are 51200 frames, about 1.16 seconds, long enough for the constant 1 to decay
    // below a thousandth.
    for (int b = 0; b < 200; ++b)
        rig.Render();
    EXPECT_LT(std::fabs(rig.r.mpBuffer[kBlock - 1]), 1e-3f);  // the constant channel
}

TEST(Deck, NearestBeatOfAFrame) {
    DetectedBeats grid;
    grid.SetNumBeats(4);
    for (unsigned i = 0; i < 4; ++i)
        grid.SetBeatPosition(i, 1000 * (i + 1));
    grid.SetDetectedBPM(120.0f);
    struct Case {
        int frame, beat;
    };
    // Beats lie at 1000, 2000, 3000 and 4000. Frames before the first or after the last take the
    // end beat, however far away it is.
    Case const cases[] = {{0, 1000},    {1499, 1000}, {1500, 1000} /* a tie keeps the earlier */,
                          {1501, 2000}, {3499, 3000}, {3600, 4000},
                          {99999, 4000}};
    DeckRig rig;
    rig.deck.SetBeats(&grid);
    for (auto const& c : cases) {
        rig.deck.SetFrame(c.frame);
        EXPECT_EQ(rig.deck.GetFrameOfNearestBeat(), c.beat) << c.frame;
    }
    // After the midpoint between the last two beats, every block ends nearest the last one.
    rig.deck.SetFrame(3600);
    rig.deck.SetPlatterSpeed(1.0f);
    // Four blocks move from 3600 to 4624, past the last beat, so the search must neither run off
    // the grid nor stick to an earlier beat.
    for (int b = 0; b < 4; ++b) {
        rig.Render();
        EXPECT_EQ(rig.deck.GetFrameOfNearestBeat(), 4000);
    }
    rig.deck.SetFrame(1400);
    rig.deck.JumpToNearestBeat();
    EXPECT_EQ(rig.deck.GetFrame(), 1000);
}

TEST(Deck, PositionsBetweenBeatsAndInTheMeasure) {
    DetectedBeats grid;
    MakeGrid(grid, 32, 120.0f, 10000);
    struct Case {
        int frame;
        float interBeat, measure;
    };
    // Beats lie at 10000 + i * 22050 and a measure is four beats, 88200 frames, counted from beats
    // 0, 4 and so on. Frame 0 is placed by extending the grid one beat back: 0 - 10000 + 22050 =
    // 12050. Its measure position would be negative and is limited to 0.
    Case const cases[] = {
        {0, 12050.0f / 22050.0f, 0.0f},                                       // before the first beat
        {10000 + 11025, 0.5f, 11025.0f / 88200.0f},                           // a tie stays on beat 0
        {27050, 17050.0f / 22050.0f, 17050.0f / 88200.0f},                    // beat 1 lies ahead
        {10000 + 5 * 22050 + 100, 100.0f / 22050.0f, 22150.0f / 88200.0f},    // beat 5: measure from beat 4
        {10000 + 5 * 22050 - 100, 21950.0f / 22050.0f, 21950.0f / 88200.0f},  // just before beat 5
        {10000 + 3 * 22050 + 100, 100.0f / 22050.0f, 66250.0f / 88200.0f},    // beat 3: measure from beat 0
    };
    DeckRig rig;
    rig.deck.SetBeats(&grid);
    for (auto const& c : cases) {
        rig.deck.SetFrame(c.frame);
        EXPECT_NEAR(rig.deck.GetInterBeatPos(), c.interBeat, 1e-6) << c.frame;
        EXPECT_NEAR(rig.deck.GetMeasurePos(), c.measure, 1e-6) << c.frame;
    }

    DetectedBeats late;
    MakeGrid(late, 8, 120.0f, 50000);
    rig.deck.SetBeats(&late);
    // One beat back from 50000 is 27950, still ahead of frame 0, so the fraction would be
    // negative.
    rig.deck.SetFrame(0);
    EXPECT_EQ(rig.deck.GetInterBeatPos(), 0.0f);  // limited to 0
}

TEST(Deck, PositionsWithoutAGridAssumeBeatsFromFrameZero) {
    struct Case {
        float bpm;
        int frame;
        float interBeat, measure;
    };
    // A beat is 44100 * 60 / bpm frames. Negative frames wrap upward: -11025 lies half a beat
    // before frame 0 and 77175 frames into the measure before it. A tempo that is zero, negative
    // or NaN, or whose beat is shorter than a frame, gives 0 and not a division by nothing.
    Case const cases[] = {
        {120.0f, 3 * 22050 + 11025, 0.5f, 77175.0f / 88200.0f},
        {120.0f, -11025, 0.5f, 77175.0f / 88200.0f},
        {120.0f, INT_MAX, static_cast<float>(INT_MAX % 22050) / 22050.0f,
         static_cast<float>(INT_MAX % 88200) / 88200.0f},
        {0.0f, 5000, 0.0f, 0.0f},
        {-120.0f, 5000, 0.0f, 0.0f},
        {kNaN, 5000, 0.0f, 0.0f},
        {1e30f, 5000, 0.0f, 0.0f},  // a period below one frame
        {1e-30f, 5000, 5000.0f / (44100.0f * 60.0f / 1e-30f), 0.0f},
    };
    for (auto const& c : cases) {
        DeckRig rig;
        rig.deck.SetDetectedBPM(c.bpm);
        rig.deck.SetFrame(c.frame);
        EXPECT_NEAR(rig.deck.GetInterBeatPos(), c.interBeat, 1e-6) << c.bpm << " " << c.frame;
        EXPECT_NEAR(rig.deck.GetMeasurePos(), c.measure, 1e-6) << c.bpm << " " << c.frame;
    }
}

TEST(Deck, BeatLoopsOnAGrid) {
    DetectedBeats grid;
    MakeGrid(grid, 40);
    DeckRig rig;
    rig.deck.SetBeats(&grid);
    // Deliberately different from the grid's 120, so each loop length below reveals which tempo it
    // came from: 22050 frames a beat from the grid, 21168 from the deck.
    rig.deck.SetDetectedBPM(125.0f);  // the deck's own idea of the tempo
    int s, e, e16;

    rig.deck.SetFrame(2 * 22050 + 100);
    rig.deck.MakeLoop(Deck::kLoop4);
    ASSERT_TRUE(rig.deck.GetLoopFrames(s, e, e16));
    EXPECT_EQ(s, 2 * 22050);  // on the nearest beat
    EXPECT_EQ(e, 6 * 22050);  // the fourth beat after it
    // The third value is where a loop of 16 beats from the same start would end, whatever length
    // is running.
    EXPECT_EQ(e16, 18 * 22050);

    // The start is kept and only the length changes: 44100 * 60 / 125 = 21168 for one beat, 338688
    // for sixteen.
    rig.deck.MakeLoop(Deck::kLoop1);  // resized while running: from the deck's tempo, unsnapped
    ASSERT_TRUE(rig.deck.GetLoopFrames(s, e, e16));
    EXPECT_EQ(s, 2 * 22050);
    EXPECT_EQ(e, 2 * 22050 + 21168);
    EXPECT_EQ(e16, 2 * 22050 + 338688);

    rig.deck.MakeLoop(Deck::kLoopOff);
    EXPECT_FALSE(rig.deck.GetLoopFrames(s, e, e16));
    EXPECT_EQ(s, -1);
    rig.deck.MakeLoop(Deck::kLoop1_2);  // shorter than a beat: from the grid's tempo
    rig.deck.GetLoopFrames(s, e, e16);
    EXPECT_EQ(e, s + 11025);

    // Near the end of the grid the snapped end would not lie after the start.
    rig.deck.SetFrame(39 * 22050);
    // Beat 39 is the last of 40, so there is no fourth beat after it to snap to; the length falls
    // back to 4 * 22050 = 88200.
    rig.deck.MakeLoop(Deck::kLoop4);
    rig.deck.GetLoopFrames(s, e, e16);
    EXPECT_EQ(s, 39 * 22050);
    EXPECT_EQ(e, s + 88200);
    EXPECT_EQ(e16, s + 16 * 22050);

    rig.deck.SetFrame(1000);  // a seek ends the loop
    EXPECT_FALSE(rig.deck.GetLoopFrames(s, e, e16));

    rig.deck.SetDetectedBPM(0.0f);
    // Even with a usable grid, a deck whose own tempo is 0 makes no loop.
    rig.deck.MakeLoop(Deck::kLoop4);
    EXPECT_FALSE(rig.deck.GetLoopFrames(s, e, e16));
}

TEST(Deck, LoopWrapsBackByItsLengthWithoutAGap) {
    // At full speed the refetched window spans more than ten blocks of frames.
    for (float speed : {1.0f, 10.0f}) {
        SCOPED_TRACE(speed);
        DetectedBeats grid;
        MakeGrid(grid, 40);
        DeckRig rig;
        rig.deck.SetBeats(&grid);
        rig.deck.SetFrame(2 * 22050 + 5000);
        // At speed 10 the short loop would be crossed about once per block, so the long one is
        // used there; 60 blocks cover 153600 frames, more than its 88200.
        rig.deck.MakeLoop(speed > 1.0f ? Deck::kLoop4 : Deck::kLoop1_8);
        int s, e, e16;
        rig.deck.GetLoopFrames(s, e, e16);
        rig.deck.SetPlatterSpeed(speed);
        long long position = 2 * 22050 + 5000;
        int wraps = 0;
        for (int b = 0; b < 60; ++b) {
            rig.Render();
            for (int j = 0; j < kBlock; ++j) {
                // The expected position is kept in integers, since both speeds are whole, and
                // follows the rule that the end frame plays before the wrap.
                position += static_cast<long long>(speed);
                if (position > e) {
                    position -= e - s;
                    ++wraps;
                }
                // A right channel below 1 would mean that part of the interpolation read the zeros
                // around the window, which is the gap the test looks for.
                ASSERT_EQ(rig.r.mpBuffer[j], 1.0f) << "block " << b << " sample " << j;
                ASSERT_EQ(rig.l.mpBuffer[j], static_cast<float>(position)) << "block " << b << " sample " << j;
            }
        }
        EXPECT_GE(wraps, 1);
        EXPECT_EQ(rig.song.outside, 0);
    }
}

TEST(Deck, LoopWrapAfterAChangeOfDirectionKeepsThePosition) {
    // The platter swings from -10 to +10 inside one block: the deck first
    // moves back, then forward across the loop end. Compared with the same
    // motion without a loop, the looped deck must be exactly one loop behind.
    DetectedBeats grid;
    MakeGrid(grid, 40);
    DeckRig looped(1 << 20, false, true), free(1 << 20, false, true);
    for (DeckRig* rig : {&looped, &free}) {
        rig->deck.SetBeats(&grid);
        rig->deck.SetFrame(22050 + 2656);
        // Presetting the smoother's last input and output to -10 makes it behave as if the platter
        // had long run backwards, so the new target of +10 sweeps the speed through zero within
        // the block.
        float* m = rig->deck.mSpeedSmoother.mMem.mpBuffer;
        m[Orbel::Tessel::TK::Filter::FilterOrder1_NEON::kX1] = -10.0f;
        m[Orbel::Tessel::TK::Filter::FilterOrder1_NEON::kY1] = -10.0f;
        rig->deck.SetPlatterSpeed(10.0f);
    }
    looped.deck.MakeLoop(Deck::kLoop1_8);
    int s, e, e16;
    looped.deck.GetLoopFrames(s, e, e16);
    // An eighth of a beat is 22050 / 8 = 2756.25, cut to whole frames.
    ASSERT_EQ(e - s, 2756);
    looped.Render();
    free.Render();

    float lowest = 1e9f;
    int wrapAt = -1;
    for (int j = 0; j < kBlock; ++j) {
        // Left over right removes the gain, which changes with the speed here, and leaves the
        // position.
        float const p = free.l.mpBuffer[j] / free.r.mpBuffer[j];
        lowest = std::min(lowest, p);
        // The deck wraps once the whole frame passes e, which means a position of e + 1 or more.
        // The quotient is rounded, so the sample found may be off by one, and the checks below
        // skip wrapAt and the sample before it.
        if (wrapAt < 0 && p > static_cast<float>(e) + 1.0f)
            wrapAt = j;
    }
    ASSERT_LT(lowest, 22050.0f + 2600.0f);  // it did move back first
    ASSERT_GT(wrapAt, 0);                   // and crossed the loop end in this block
    for (int j = 0; j < kBlock; ++j) {
        // Gain depends on speed alone, so both decks must agree here even while their positions
        // differ.
        ASSERT_EQ(looped.r.mpBuffer[j], free.r.mpBuffer[j]) << j;
        if (j < wrapAt - 1) {
            ASSERT_EQ(looped.l.mpBuffer[j], free.l.mpBuffer[j]) << j;
        }
        if (j > wrapAt) {
            ASSERT_NEAR(looped.l.mpBuffer[j] / looped.r.mpBuffer[j], free.l.mpBuffer[j] / free.r.mpBuffer[j] - 2756.0f,
                        0.01f)
                << j;
        }
    }
    // Whole frames, unlike the quotients, can be compared exactly.
    EXPECT_EQ(looped.deck.GetFrame(), free.deck.GetFrame() - 2756);
    EXPECT_EQ(looped.song.outside, 0);
}

TEST(Deck, SyncMatchesTempoAndBeatPhase) {
    DetectedBeats grid;
    MakeGrid(grid, 40);
    DeckRig a, b;
    a.deck.SetBeats(&grid);
    a.deck.SetFrame(2 * 22050 + 100);
    a.deck.MakeLoop(Deck::kLoop4);
    b.deck.SetDetectedBPM(125.0f);
    b.deck.SetPitchSliderValue(1.2f);
    // At 125 BPM a beat is 21168 frames, so 5292 is a phase of 0.25.
    b.deck.SetFrame(5292);  // a quarter beat at 125 BPM, no grid

    a.deck.SyncTo(b.deck);
    // The leader runs at 125 * 1.2 = 150 BPM, so the follower's pitch is 150 / 120. Its position
    // becomes the nearest beat, 44100, plus a quarter of 22050, cut to 5512. That move is a seek,
    // so its loop ends.
    EXPECT_FLOAT_EQ(a.deck.GetPitchSliderValue(), 1.25f);
    EXPECT_FLOAT_EQ(a.deck.GetNominalBPM(), 150.0f);
    EXPECT_EQ(a.deck.GetFrame(), 2 * 22050 + 5512);
    int s, e, e16;
    EXPECT_FALSE(a.deck.GetLoopFrames(s, e, e16));

    // Without a grid only the tempo follows.
    b.deck.SyncTo(a.deck);
    EXPECT_FLOAT_EQ(b.deck.GetPitchSliderValue(), 1.2f);
    EXPECT_EQ(b.deck.GetFrame(), 5292);

    a.deck.SyncTo(130.0f);
    EXPECT_FLOAT_EQ(a.deck.GetNominalBPM(), 130.0f);

    // Nothing to follow, or no tempo of its own: nothing changes.
    DeckRig none;
    // A tempo of 0 makes this deck useless as a leader and unable to follow, since the pitch would
    // need a division by it.
    none.deck.SetDetectedBPM(0.0f);
    a.deck.SyncTo(none.deck);
    none.deck.SyncTo(a.deck);
    none.deck.SyncTo(140.0f);
    a.deck.SyncTo(kNaN);
    EXPECT_FLOAT_EQ(a.deck.GetNominalBPM(), 130.0f);
    EXPECT_EQ(a.deck.GetFrame(), 2 * 22050 + 5512);
    EXPECT_EQ(none.deck.GetPitchSliderValue(), 1.0f);
}

TEST(Deck, GridWithoutAUsableTempoIsNoGrid) {
    struct Case {
        float gridBpm, deckBpm;
    };
    // The first four rows spoil the grid's tempo and keep the deck's at 120; the last three do the
    // reverse. No row spoils both, which the checks below rely on.
    Case const cases[] = {{0.0f, 120.0f}, {-120.0f, 120.0f}, {kNaN, 120.0f}, {kInf, 120.0f},
                          {120.0f, kNaN}, {120.0f, kInf},    {120.0f, -1.0f}};
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gridBpm << " / " << c.deckBpm);
        bool const gridOk = c.gridBpm == 120.0f;
        bool const deckOk = c.deckBpm == 120.0f;
        DetectedBeats grid;
        MakeGrid(grid, 40, c.gridBpm);
        DeckRig rig;
        Probe* probe = InstallProbe(rig.deck);
        rig.deck.SetBeats(&grid);
        rig.deck.SetDetectedBPM(c.deckBpm);
        rig.deck.SetFrame(30000);
        rig.deck.SetPlatterSpeed(1.0f);
        rig.Render();

        float const inter = rig.deck.GetInterBeatPos();
        float const measure = rig.deck.GetMeasurePos();
        EXPECT_TRUE(inter >= 0.0f && inter <= 1.0f);
        EXPECT_TRUE(measure >= 0.0f && measure <= 1.0f);
        // The effects get a tempo of at least 1 whatever the deck was told, so a beat length
        // derived from it stays finite.
        EXPECT_TRUE(std::isfinite(probe->bpm) && probe->bpm >= 1.0f);
        EXPECT_TRUE(probe->measure >= 0.0f && probe->measure <= 1.0f);
        for (int j = 0; j < kBlock; ++j)
            ASSERT_TRUE(std::isfinite(rig.l.mpBuffer[j]));
        if (!gridOk) {
            EXPECT_EQ(rig.deck.GetFrameOfNearestBeat(), 0);
            // With the grid ignored, beats count from frame 0 at the deck's 120 BPM: 30000 + 256 =
            // 30256, which is 8206 frames into the second beat.
            EXPECT_FLOAT_EQ(inter, static_cast<float>(30256 % 22050) / 22050.0f);
        }
        if (!deckOk) {
            EXPECT_EQ(probe->bpm, 1.0f);
        }

        rig.deck.MakeLoop(Deck::kLoop4);
        int s, e, e16;
        bool const looping = rig.deck.GetLoopFrames(s, e, e16);
        // A loop needs the deck's own tempo. The grid only decides the snapping: without it the
        // loop starts at the current frame.
        EXPECT_EQ(looping, deckOk);
        if (looping && !gridOk) {
            EXPECT_EQ(s, 30256);
            EXPECT_EQ(e, 30256 + 88200);
        }
    }
}

TEST(Deck, EffectsHearTempoAndMeasureAndRunBeforeTheGain) {
    DetectedBeats grid;
    MakeGrid(grid, 40);
    DeckRig rig;
    Probe* probe = InstallProbe(rig.deck);
    probe->add = 1.0f;
    rig.deck.SetBeats(&grid);
    rig.deck.SetFrame(5 * 22050);
    rig.deck.SetPitchSliderValue(1.1f);
    rig.deck.SetPlatterSpeed(1.0f);
    rig.deck.SetVolume(6.0f);
    rig.Render();
    // Tempo times the effective speed: 120 * 1.1 = 132.
    EXPECT_FLOAT_EQ(probe->bpm, 132.0f);
    // The frame passed on is the one after the block's movement, 110250 + 281, as 256 * 1.1 =
    // 281.6 is cut to whole frames.
    EXPECT_EQ(probe->frame, rig.deck.GetFrame());
    // Measured from beat 4 with the nearest beat of the previous block (beat 5).
    EXPECT_FLOAT_EQ(probe->measure, (5.0f * 22050 + 281 - 4.0f * 22050) / 88200.0f);
    // If the effect ran after the gain, the result would be the volume plus 1 instead of twice the
    // volume.
    EXPECT_FLOAT_EQ(rig.r.mpBuffer[0], 2.0f * dB2Linear(6.0f));  // (1 + 1) x volume

    rig.deck.SetPlatterSpeed(0.0f);
    rig.Render();
    // Speed 0 would give a tempo of 0; the lower limit of 1 takes over.
    EXPECT_EQ(probe->bpm, 1.0f);  // a stopped platter
}

TEST(Deck, KillEqualiserActsOnTheDeck) {
    DeckRig rig;  // no DC blocking, so the constant right channel stays
    // The right channel is a constant, so it lies wholly in the low band and should settle at -40
    // dB, a factor of 0.01.
    rig.deck.AccessFXSection().GetEQ().Low(-40.0f);
    rig.deck.SetFrame(1000);
    rig.deck.SetPlatterSpeed(1.0f);
    for (int b = 0; b < 20; ++b)
        rig.Render();
    EXPECT_NEAR(rig.r.mpBuffer[kBlock - 1], 0.01f, 1e-4f);
}

TEST(Deck, MuteSilencesWhileMeterDecaysAndTailsRun) {
    DeckRig rig;
    Probe* tail = InstallProbe(rig.deck, FXSection::kFXDelay);
    tail->add = 0.5f;
    rig.deck.SetFrame(5000);
    rig.deck.SetPlatterSpeed(1.0f);
    rig.Render();
    float const peak = rig.deck.GetMeterValue();
    // The last frame is the loudest: the index 5256 and the constant 1 each gain the probe's 0.5,
    // at unity gain.
    EXPECT_EQ(peak, (5256.5f + 1.5f) / 2.0f);  // (|L| + |R|) / 2 of the loudest frame

    // The effect is switched off before the muted blocks, yet must be called in both of them so
    // that its tail can run out.
    rig.deck.AccessFXSection().EnableFX(FXSection::kFXDelay, false);
    rig.deck.Mute(true);
    int const before = tail->processes;
    rig.Render();
    rig.Render();
    for (int j = 0; j < kBlock; ++j)
        ASSERT_EQ(rig.l.mpBuffer[j] + rig.r.mpBuffer[j], 0.0f);
    // The meter falls to a tenth in three seconds; one block's share is the power 256 / 132300.
    // Muted blocks bring no new peak, so two of them apply it twice.
    float const coeff = std::pow(0.1f, kBlock / (3.0f * kRate));
    EXPECT_FLOAT_EQ(rig.deck.GetMeterValue(), peak * coeff * coeff);
    EXPECT_EQ(tail->processes, before + 2);
    EXPECT_EQ(rig.deck.GetFrame(), 5000 + 3 * kBlock);
}

TEST(Deck, LifeCycle) {
    Deck deck;
    EXPECT_EQ(deck.GetPitchSliderValue(), 1.0f);
    EXPECT_EQ(deck.GetNominalBPM(), 120.0f);
    deck.Initialize();
    deck.SetSampleRate(kRate);
    deck.SetMaxBufferSize(kBlock);
    // 10 * 257 + 6 = 2576 frames for the fastest block with its margins, and 3 more for the zeros
    // around them.
    EXPECT_GE(deck.mStreamBuffer[0].Size(), static_cast<std::size_t>(10 * (kBlock + 1) + 6 + 3));
    EXPECT_FLOAT_EQ(deck.mMeterReleaseCoeff, std::pow(0.1f, kBlock / (3.0f * kRate)));
    EXPECT_TRUE(deck.AccessFXSection().mChain[0].mBypass);
    deck.Deinitialize();
    EXPECT_FALSE(deck.mInitialized);
    // Deinitialize must also release the effects, not just clear the deck's own flag.
    EXPECT_EQ(deck.AccessFXSection().mChain[0].pWrapper, nullptr);
}
