/*
 * Plays samples of known content through the sampler and checks the rendered values, slot states
 * and metronome counters against numbers worked out in the tests. SamplerRig prepares ten slots
 * and two output buffers, and each Render call produces one block and moves playback on.
 * FrameSong's ramp on the left channel shows which frame was read, while its constant 1 on the
 * right shows the gain alone. Tests load a stream, set speed or volume, start the slot and then
 * render, because the effects of playing or stopping are heard only in the blocks that follow.
 */
#include "tessel/zenta/engine/Sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "DeckRig.h"
#include "support/RealtimeGuard.h"
#include "tessel/tk/AlignedBuffer.h"
#include "tessel/tk/Utils.h"

using deck_test::FrameSong;
using Orbel::Tessel::FX::Zenta::Engine::Sampler;
using Orbel::Tessel::FX::Zenta::Engine::Streamer;
using Orbel::Tessel::TK::AlignedBuffer;
using Orbel::Tessel::TK::dB2Linear;

namespace {

constexpr int kBlock = 256;

// A click whose every frame holds 1 + its index on both channels, logging
// where each read began.
class Click final : public Streamer {
public:
    explicit Click(int frames) : mFrames(frames) {}
    int GetNumFrames() const override { return mFrames; }
    int GetNumChannels() const override { return 2; }
    int GetFrames(float** out, int start, int frames, bool) override {
        // Logs only while there is reserved room, so push_back never allocates during a guarded
        // Render. Without a reserve on starts beforehand, nothing is logged.
        if (starts.size() < starts.capacity())
            starts.push_back(start);
        // Counts reads that leave the sample at either end; tests expect it to stay 0.
        if (start < 0 || start + frames > mFrames)
            ++outside;
        for (int k = 0; k < frames; ++k)
            out[0][k] = out[1][k] = static_cast<float>(start + k + 1);
        return frames;
    }
    std::vector<int> starts;
    int outside = 0;

private:
    int mFrames;
};

struct SamplerRig {
    explicit SamplerRig(int maxBlock = kBlock) : block(maxBlock) {
        sampler.Initialize(10);
        sampler.SetSampleRate(44100.0f);
        sampler.SetMaxBufferSize(maxBlock);
        l.Allocate(static_cast<std::size_t>(maxBlock));
        r.Allocate(static_cast<std::size_t>(maxBlock));
    }
    // A length of 0 or less means the rig's own block size. The buffers hold maxBlock frames, so n
    // must not exceed that.
    void Render(int n = 0) {
        float* out[2] = {l.mpBuffer, r.mpBuffer};
        orbel::test::RealtimeGuard guard;
        sampler.Process(out, n > 0 ? n : block);
    }
    int block;
    Sampler sampler;
    AlignedBuffer<float> l, r;
};

}  // namespace

// The position steps before each read, so output j holds frame j + 1 and frame 0 itself is not
// heard.
TEST(Sampler, UnitSpeedCopiesFramesFromFrameOne) {
    SamplerRig rig;
    FrameSong sample(10000);
    rig.sampler.LoadSample(3, &sample);
    rig.sampler.Play(3);
    rig.Render();
    for (int j = 0; j < kBlock; ++j) {
        ASSERT_EQ(rig.l.mpBuffer[j], static_cast<float>(j + 1)) << j;
        ASSERT_EQ(rig.r.mpBuffer[j], 1.0f) << j;
    }
    EXPECT_EQ(rig.sampler.mSlots[3].fraction, 0.0f);
    EXPECT_TRUE(rig.sampler.IsPlaying(3));
    EXPECT_EQ(sample.outside, 0);
}

// Output j lies at position (j + 1) / 2, so j = 2 reads 1.5. The first output, at 0.5, is left
// out: its point before frame 0 is a zero, where the ramp would need -1.
TEST(Sampler, HalfSpeedReadsHalfwayBetweenFrames) {
    SamplerRig rig;
    FrameSong sample(10000);
    rig.sampler.LoadSample(0, &sample);
    rig.sampler.SampleSpeed(0, 0.5f);
    rig.sampler.Play(0);
    rig.Render();
    // From frame 1 on the four points lie on the index ramp, which the
    // interpolation reproduces exactly.
    for (int j = 2; j < kBlock; ++j)
        ASSERT_EQ(rig.l.mpBuffer[j], 0.5f * static_cast<float>(j + 1)) << j;
}

TEST(Sampler, FourPointInterpolationAtAnySpeed) {
    // Catmull-Rom reproduces a quadratic exactly: the left channel reads back
    // ((position - 5000) / 4)^2 at every fractional position.
    for (float speed : {0.25f, 0.7f, 1.5f, 1.999f}) {
        SCOPED_TRACE(speed);
        SamplerRig rig;
        // Three blocks at 1.999 cover under 1536 frames, far from the end of the sample.
        FrameSong sample(1 << 16, FrameSong::Left::kSquare);
        rig.sampler.LoadSample(6, &sample);
        rig.sampler.SampleSpeed(6, speed);
        rig.sampler.Play(6);
        int position = 0;
        float fraction = 0.0f;
        for (int b = 0; b < 3; ++b) {
            rig.Render();
            for (int j = 0; j < kBlock; ++j) {
                // Position and fraction are accumulated in float step by step, as the sampler
                // does; computing j * speed directly would round differently and drift from it.
                float const t = fraction + speed;
                position += static_cast<int>(std::floor(t));
                fraction = t - std::floor(t);
                if (position < 2)
                    continue;  // the leading zero bends the first frames
                float const d = (static_cast<float>(position) + fraction - 5000.0f) / 4.0f;
                // The tolerance is relative. Positions stay below 1536, so d * d stays above
                // 700000 and the tolerance never shrinks towards zero.
                ASSERT_NEAR(rig.l.mpBuffer[j], d * d, d * d * 1e-5f) << b << " " << j;
            }
        }
    }
}

TEST(Sampler, SlotsMixWithTheirVolumeAndTheMasterGain) {
    SamplerRig rig;
    FrameSong a(10000), b(10000);
    rig.sampler.LoadSample(0, &a);
    rig.sampler.LoadSample(9, &b);
    rig.sampler.SampleVolume(0, -6.0f);
    rig.sampler.SampleVolume(9, 12.0f);
    rig.sampler.MasterVolume(-20.0f);
    rig.sampler.Play(0);
    rig.sampler.PlayLooped(9);
    rig.sampler.Play(5);  // empty slot: silent
    rig.Render();
    float const master = dB2Linear(-20.0f);
    // The right channel is 1 in both samples, leaving the sum of the gains: about (0.501 + 3.981)
    // * 0.1 = 0.448. The left multiplies that by 18, the frame heard at output 17.
    EXPECT_FLOAT_EQ(rig.r.mpBuffer[17], dB2Linear(-6.0f) * master + dB2Linear(12.0f) * master);
    EXPECT_FLOAT_EQ(rig.l.mpBuffer[17], 18.0f * (dB2Linear(-6.0f) * master + dB2Linear(12.0f) * master));
}

TEST(Sampler, StopFadesOverOneBlockThenSilence) {
    SamplerRig rig;
    FrameSong sample(100000);
    rig.sampler.LoadSample(1, &sample);
    rig.sampler.Play(1);
    rig.Render();
    rig.sampler.Stop(1);
    // Stop is reported at once, although the slot still sounds for the fading block rendered next.
    EXPECT_FALSE(rig.sampler.IsPlaying(1));
    rig.Render();
    for (int j = 0; j < kBlock; ++j) {
        float const g = 1.0f - static_cast<float>(j) / kBlock;
        ASSERT_EQ(rig.r.mpBuffer[j], g) << j;
        // The voice keeps moving while it fades: output 0 is frame 257 at full level, and output
        // 128 is frame 385 at half level.
        ASSERT_EQ(rig.l.mpBuffer[j], static_cast<float>(kBlock + j + 1) * g) << j;
    }
    rig.Render();
    for (int j = 0; j < kBlock; ++j)
        ASSERT_EQ(rig.r.mpBuffer[j], 0.0f) << j;
    EXPECT_EQ(rig.sampler.mSlots[1].state.load(), Sampler::kStopped);
}

TEST(Sampler, EndOfSampleHoldsTheLastFrameThenFadesOrWraps) {
    // 300 frames: the second block reaches frame 299 at sample 42.
    for (bool looped : {false, true}) {
        SCOPED_TRACE(looped ? "looped" : "once");
        SamplerRig rig;
        FrameSong sample(300);
        rig.sampler.LoadSample(2, &sample);
        if (looped)
            rig.sampler.PlayLooped(2);
        else
            rig.sampler.Play(2);
        rig.Render();
        rig.Render();
        // The first block ends on frame 256, so output j here is frame 257 + j until it holds at
        // 299, the last index of 300 frames.
        for (int j = 0; j < kBlock; ++j)
            ASSERT_EQ(rig.l.mpBuffer[j], static_cast<float>(std::min(kBlock + j + 1, 299))) << j;
        // A one-shot already counts as not playing here, though one fading block is still to come.
        EXPECT_EQ(rig.sampler.IsPlaying(2), looped);
        rig.Render();
        if (looped) {
            EXPECT_EQ(rig.l.mpBuffer[0], 1.0f);  // restarted at frame 0 on the block boundary
            EXPECT_EQ(rig.l.mpBuffer[100], 101.0f);
        } else {
            EXPECT_EQ(rig.l.mpBuffer[0], 299.0f);
            // Halfway through the block the fade factor is 1 - 128 / 256 = 0.5, applied to the
            // held last frame.
            EXPECT_EQ(rig.l.mpBuffer[128], 299.0f * 0.5f);
            rig.Render();
            EXPECT_EQ(rig.l.mpBuffer[0], 0.0f);
        }
        EXPECT_EQ(sample.outside, 0);
    }
}

// A bound stream with no frames (a sample file that failed to open) has
// nothing to read: the slot is skipped, and a one-shot ends.
TEST(Sampler, SlotOfNoFramesIsSkipped) {
    SamplerRig rig;
    FrameSong empty(0), sample(1000);
    rig.sampler.LoadSample(0, &empty);
    rig.sampler.LoadSample(1, &empty);
    rig.sampler.LoadSample(2, &sample);
    rig.sampler.Play(0);
    rig.sampler.PlayLooped(1);
    rig.sampler.PlayLooped(2);
    rig.Render();
    // The empty stream must not even be asked for frames.
    EXPECT_EQ(empty.numCalls, 0);
    EXPECT_EQ(rig.l.mpBuffer[9], 10.0f);  // only the third slot sounds
    // The one-shot ends while rendering, without a fade since it has nothing to fade; the loop
    // stays marked as playing.
    EXPECT_FALSE(rig.sampler.IsPlaying(0));
    EXPECT_TRUE(rig.sampler.IsPlaying(1));
}

// At speeds near 2 a block reaches int(2 n) + 6 frames; the window must hold
// them all (ASan sees any overrun), and every frame must read true.
TEST(Sampler, ReadWindowHoldsAFullBlockAtTopSpeed) {
    float const kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float speed, played;  // what is asked, and what plays
    };
    Case const cases[] = {{2.0f, 2.0f}, {1.999f, 1.999f}, {1.9999f, 1.9999f},
                          {3.5f, 2.0f}, {-1.0f, 0.0f},    {kNaN, 0.0f}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.speed);
        SamplerRig rig;
        FrameSong sample(100000);
        rig.sampler.LoadSample(4, &sample);
        rig.sampler.SampleSpeed(4, c.speed);
        // Eight blocks at speed 2 cover 4096 of the 100000 frames, so the loop never wraps and the
        // expected position can simply grow.
        rig.sampler.PlayLooped(4);
        int position = 0;
        float fraction = 0.0f;
        for (int b = 0; b < 8; ++b) {
            rig.Render();
            for (int j = 0; j < kBlock; ++j) {
                float const t = fraction + c.played;
                float const f = std::floor(t);
                position += static_cast<int>(f);
                fraction = t - f;
                // When the played speed is 0 this skips every output, and those cases check only
                // the size and bounds of the reads.
                if (position == 0)
                    continue;  // the leading zero bends the first frames
                ASSERT_NEAR(rig.l.mpBuffer[j], static_cast<float>(position) + fraction, 1e-3f) << b << " " << j;
            }
            // The three extra floats are room for the interpolation's neighbours, one before the
            // window and two after. A read of 2 * 256 + 6 = 518 frames therefore needs 521.
            ASSERT_LE(sample.calls[static_cast<std::size_t>(b)].frames + 3,
                      static_cast<int>(rig.sampler.mStreamBuffer[0].Size()));
        }
        EXPECT_EQ(sample.outside, 0);
    }
}

TEST(Sampler, MetronomeCountsFourBeatsInThenTheRecordingStarts) {
    // At 120 BPM a beat is 22050 frames; each click starts in the first block
    // that begins at or after its beat, read from that block's offset into it.
    for (int n : {128, 256, 8}) {
        SCOPED_TRACE(n);
        SamplerRig rig(n);
        Click click(2000);
        // Must come before the first Render, as Click logs only into capacity it already has.
        click.starts.reserve(4096);
        rig.sampler.LoadMetronomeSample(&click);
        rig.sampler.SetMetronomeBPM(120.0f);
        rig.sampler.MetronomeStart();
        EXPECT_EQ(rig.sampler.mMetronomePeriodSamples.load(), 22050);
        EXPECT_EQ(rig.sampler.mMetronomeIntroSamples.load(), 88200);

        std::vector<int> expected;
        for (int beat = 0; beat < 4; ++beat) {
            // Rounds the beat up to a block boundary. For n = 256 the second beat, at frame 22050,
            // starts in the block at 22272, so the click is read from offset 222.
            int const first = (beat * 22050 + n - 1) / n * n;
            expected.push_back(first - beat * 22050);
        }
        std::vector<int> beatStarts;
        std::vector<float> firstValue;
        int recordFrom = -1;
        for (int frame = 0; frame < 100000; frame += n) {
            std::size_t const before = click.starts.size();
            rig.Render();
            // A read that begins below n belongs to the block where a click starts; its later
            // blocks read from n or beyond, such as 222 + 256 = 478.
            if (click.starts.size() > before && click.starts[before] < n) {
                beatStarts.push_back(click.starts[before]);
                firstValue.push_back(rig.l.mpBuffer[0]);
            }
            // The host writes the input of a block once the count-in is reported over.
            if (recordFrom < 0 && rig.sampler.IsRecordStarted())
                recordFrom = frame;
        }
        EXPECT_EQ(beatStarts, expected);
        for (std::size_t i = 0; i < firstValue.size(); ++i)
            EXPECT_EQ(firstValue[i], static_cast<float>(expected[i] + 1)) << i;  // no gain on the click
        // The count-in must be passed, not just reached. At n = 8 the counter is exactly 88200
        // after the block at 88192, yet recording is expected only with the next one.
        EXPECT_EQ(recordFrom, 88200 / n * n);                                    // the block holding frame 88200
        EXPECT_EQ(click.outside, 0);
    }
}

TEST(Sampler, MetronomeWithoutClickOrTempoStillCountsIn) {
    float const kNaN = std::numeric_limits<float>::quiet_NaN();
    // A tempo of 1e-30 asks for some 2.6e36 frames per beat, far beyond int. The period has to be
    // limited so that four of them still fit.
    for (float bpm : {0.0f, -90.0f, kNaN, 1e-30f}) {
        SCOPED_TRACE(bpm);
        SamplerRig rig;
        rig.sampler.SetMetronomeBPM(bpm);
        rig.sampler.MetronomeStart();
        int const period = rig.sampler.mMetronomePeriodSamples.load();
        EXPECT_GE(period, 1);
        EXPECT_EQ(rig.sampler.mMetronomeIntroSamples.load(), 4 * period);
        rig.Render();
        EXPECT_EQ(rig.l.mpBuffer[0], 0.0f);
        // The counter advances with no click loaded, since the count-in depends on it.
        EXPECT_EQ(rig.sampler.mMetronomeSamples.load(), kBlock);
    }
    SamplerRig rig;
    rig.sampler.SetMetronomeBPM(0.0f);
    rig.sampler.MetronomeStart();
    EXPECT_EQ(rig.sampler.mMetronomePeriodSamples.load(), 22050);  // the default tempo
    // This makes 345 blocks, or 88320 frames, just past the 88200 of the count-in.
    for (int b = 0; b < 88200 / kBlock + 1; ++b)
        rig.Render();
    EXPECT_TRUE(rig.sampler.IsRecordStarted());
    rig.sampler.MetronomeStop();
    EXPECT_FALSE(rig.sampler.IsRecordStarted());
    EXPECT_FALSE(rig.sampler.IsBeatLedOn());
}

TEST(Sampler, BeatLampLightsTheFirstQuarterOfEveryBeat) {
    SamplerRig rig;
    // Only the start matters here: the cases write the frame counter directly, so no beats need
    // rendering. A quarter of 22050 is 5512 in whole frames, and that frame is still lit.
    rig.sampler.MetronomeStart();
    struct Case {
        int frames;
        bool on;
    };
    Case const cases[] = {{0, true},
                          {5512, true},
                          {5513, false},
                          {22049, false},
                          {22050, true},
                          {22050 + 5512, true},
                          {22050 + 5513, false},
                          {88200 + 5000, true},
                          {88200 + 6000, false}};
    for (auto const& c : cases) {
        rig.sampler.mMetronomeSamples.store(c.frames);
        EXPECT_EQ(rig.sampler.IsBeatLedOn(), c.on) << c.frames;
    }
    // The counter runs on after the count-in and never overflows.
    rig.sampler.mMetronomeSamples.store(std::numeric_limits<int>::max() - 100);
    rig.Render();
    EXPECT_GT(rig.sampler.mMetronomeSamples.load(), 88200);
    EXPECT_TRUE(rig.sampler.IsRecordStarted());
}

TEST(Sampler, LifeCycle) {
    Sampler sampler;
    EXPECT_EQ(sampler.mMetronomeBPM.load(), 120.0f);
    EXPECT_EQ(sampler.mMasterGain.load(), 1.0f);
    sampler.Initialize(10);
    sampler.SetSampleRate(44100.0f);
    sampler.SetMaxBufferSize(kBlock);
    ASSERT_EQ(sampler.NumSlots(), 10u);
    auto const& slot = sampler.mSlots[7];
    EXPECT_EQ(slot.stream.load(), nullptr);
    EXPECT_EQ(slot.state.load(), Sampler::kStopped);
    EXPECT_EQ(slot.speed.load(), 1.0f);
    EXPECT_EQ(slot.volume.load(), 1.0f);
    // The buffer must begin with a zero, which stands in for the frame before the first one.
    EXPECT_EQ(sampler.mStreamBuffer[0].mpBuffer[0], 0.0f);

    // Blocks larger than the set size are not rendered.
    AlignedBuffer<float> l(512), r(512);
    float* out[2] = {l.mpBuffer, r.mpBuffer};
    FrameSong sample(1000);
    sampler.LoadSample(0, &sample);
    sampler.Play(0);
    {
        orbel::test::RealtimeGuard guard;
        // 512 frames exceed the 256 set above. The slot is playing, so zero calls on the stream
        // shows that the whole block was refused rather than cut short.
        sampler.Process(out, 512);
    }
    EXPECT_EQ(l.mpBuffer[10], 0.0f);
    EXPECT_EQ(sample.numCalls, 0);

    sampler.Deinitialize();
    EXPECT_EQ(sampler.NumSlots(), 0u);
    EXPECT_FALSE(sampler.mInitialized);
}
