/*
 * Tests a tempo-synced stereo echo on its own, in its slot of the effect section, and against a
 * per-sample reference. Tempo, note value and variation together set the delay in samples. Each
 * channel writes input plus feedback to its delay line, low-passes what it reads back and mixes
 * that with the dry signal. Expected echoes are built by running a low-pass of the same design
 * over a single impulse, so they can be checked by value as well as by time.
 */
#include "tessel/zenta/delay/Delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Utils.h"
#include "tessel/zenta/StereoRig.h"
#include "tessel/zenta/engine/FXSection.h"

namespace Zenta = Orbel::Tessel::FX::Zenta;
using Zenta::Delay::Stereo;
using Zenta::Engine::FXSection;
namespace BPM = Orbel::Tessel::TK::BPM;
namespace Filter = Orbel::Tessel::TK::Filter;

namespace {

constexpr int kBlock = 256;
float const kMinus3dB = Orbel::Tessel::TK::dB2Linear(-3.0f);  // 0.70795

struct Section {
    Stereo delay;
    Section() {
        delay.Initialize();
        delay.SetSampleRate(44100.0f);
        delay.SetMaxBufferSize(kBlock);
    }
    // Reads the left channel's delay in samples, which stays 0 until a tempo or note value change
    // reaches the core.
    int Delay() const { return delay.mCore.mLeft.mDelayLine.mDelay; }
};

}  // namespace

TEST(ZentaDelay, SetsMinus3dBLevelsAndSync) {
    Section s;
    for (auto const* m : {&s.delay.mCore.mLeft, &s.delay.mCore.mRight}) {
        EXPECT_NEAR(m->mWetLevel, kMinus3dB, 1e-5f);
        EXPECT_NEAR(m->mDryLevel, kMinus3dB, 1e-5f);
        EXPECT_TRUE(m->mTempoSync);
    }
}

TEST(ZentaDelay, DelayFollowsTempoTimeAndVariation) {
    Section s;
    // The stored default tempo is 120: the same tempo changes nothing, even though
    // the core has not heard of it yet.
    s.delay.SetBPM(120.0f, 0, 0.0f);
    EXPECT_EQ(s.Delay(), 0);
    s.delay.Time(BPM::kDivision1_8);
    EXPECT_EQ(s.Delay(), 11025);
    s.delay.SetBPM(125.0f, 512, 0.3f);
    // An eighth at 125 BPM lasts 0.24 s, which is 10584 samples. Dotted multiplies that by 3/2 to
    // 15876, and triplet by 2/3 to 7056.
    EXPECT_EQ(s.Delay(), 10584);
    s.delay.Variation(BPM::kDotted);
    EXPECT_EQ(s.Delay(), 15876);
    s.delay.Variation(BPM::kTriplet);
    EXPECT_EQ(s.Delay(), 7056);
    s.delay.Time(BPM::kDivision1_1);  // 3.84 s * 2/3, cut to one second
    EXPECT_EQ(s.Delay(), 44100);
    EXPECT_EQ(s.delay.mCore.mRight.mDelayLine.mDelay, 44100);
}

TEST(ZentaDelay, SingleEchoWithoutFeedbackIsLowPassedAtMinus3dB) {
    Section s;
    s.delay.Time(BPM::kDivision1_8);
    s.delay.Feedback(0.0f);
    // Three delay lengths leave room for a second echo near 2 * d, so the comparison also proves
    // that none sounds with feedback at 0.
    int const d = 11025, total = 3 * d;
    std::vector<float> l(total, 0.0f), r(total, 0.0f);
    // Opposite signs would expose any leakage between the channels, since the two outputs must
    // stay exact mirror images.
    l[0] = 1.0f;
    r[0] = -1.0f;
    for (int i = 0; i < total; i += kBlock) {
        int const n = std::min(kBlock, total - i);
        float* io[2] = {l.data() + i, r.data() + i};
        float const* in[2] = {io[0], io[1]};
        orbel::test::RealtimeGuard guard;
        s.delay.Process(in, io, n);
    }
    float b[3], a[2];
    Filter::MakeRBJLowPass(b, a, 1.0f, 2300.0f, 0.8f, 44100.0f);
    Filter::FilterOrder2 f;
    f.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    // h becomes the filter's impulse response, which is the exact shape of the echo once it is
    // shifted by d and scaled by the wet level.
    std::vector<float> h(total - d, 0.0f);
    h[0] = 1.0f;
    f.Process(h.data(), h.data(), total - d);
    for (int i = 0; i < total; ++i) {
        float const expect = (i == 0 ? 1.0f : 0.0f) + (i >= d ? h[i - d] : 0.0f);
        ASSERT_NEAR(l[i], kMinus3dB * expect, 1e-6f) << i;
        ASSERT_NEAR(r[i], -kMinus3dB * expect, 1e-6f) << i;
    }
}

TEST(ZentaDelay, EchoInItsSlotOutlivesTheSwitchOffAndFades) {
    FXSection fx;
    fx.Initialize();
    fx.SetSampleRate(44100.0f);
    fx.SetMaxBufferSize(kBlock);
    fx.EnableFX(FXSection::kFXDelay, true);
    fx.SetBPM(125.0f, 0, 0.0f);  // an eighth: 10584 samples
    std::vector<float> l(kBlock), r(kBlock);
    float echoPeak = 0.0f;
    int echoAt = -1;
    // 80 blocks are 20480 frames, enough for the echo at 10584 but ending before a second one
    // could arrive and disturb the peak search.
    for (int b = 0; b < 80; ++b) {
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        if (b == 0)
            l[0] = r[0] = 1.0f;
        if (b == 4)
            fx.EnableFX(FXSection::kFXDelay, false);
        float* io[2] = {l.data(), r.data()};
        {
            orbel::test::RealtimeGuard guard;
            fx.Process(io, kBlock);
        }
        // Block 0 is left out because its dry impulse would otherwise be taken for the echo.
        for (int j = 0; j < kBlock; ++j)
            if (b > 0 && std::fabs(l[j]) > echoPeak) {
                echoPeak = std::fabs(l[j]);
                echoAt = b * kBlock + j;
            }
    }
    // The low-pass peaks a few samples after the echo starts; the fade has run since frame 1024.
    EXPECT_GT(echoAt, 10584);
    EXPECT_LT(echoAt, 10584 + 8);
    float b[3], a[2];
    Filter::MakeRBJLowPass(b, a, 1.0f, 2300.0f, 0.8f, 44100.0f);
    Filter::FilterOrder2 f;
    f.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    std::vector<float> h(16, 0.0f);
    h[0] = 1.0f;
    f.Process(h.data(), h.data(), 16);
    // The fade falls linearly to zero over 88200 frames from the switch-off at frame 1024. At
    // frame 10584 it has run for 9560 frames and stands at about 0.892.
    float const fade = static_cast<float>(88200 - (echoAt - 1024)) / 88200.0f;
    EXPECT_NEAR(echoPeak, kMinus3dB * h[echoAt - 10584] * fade, 1e-5f);
}

TEST(ZentaDelay, ResetSilencesTheTailAndDeinitializedDelayPassesThrough) {
    Section s;
    s.delay.Time(BPM::kDivision1_16);
    s.delay.Feedback(0.9f);
    std::vector<float> l(kBlock, 0.5f), r(kBlock, -0.5f);
    float* io[2] = {l.data(), r.data()};
    float const* in[2] = {io[0], io[1]};
    {
        orbel::test::RealtimeGuard guard;
        // 30 blocks are 7680 frames, more than the 5512 of a sixteenth at 120 BPM, so echoes are
        // already sounding before the reset. As processing is in place, each block's output is
        // also the next block's input.
        for (int b = 0; b < 30; ++b)
            s.delay.Process(in, io, kBlock);
    }
    s.delay.Reset();
    std::fill(l.begin(), l.end(), 0.0f);
    std::fill(r.begin(), r.end(), 0.0f);
    {
        orbel::test::RealtimeGuard guard;
        // The silent run is again longer than the delay, so anything left in the line would be
        // read back within it.
        for (int b = 0; b < 30; ++b) {
            s.delay.Process(in, io, kBlock);
            for (int j = 0; j < kBlock; ++j) {
                ASSERT_EQ(l[j], 0.0f);
                ASSERT_EQ(r[j], 0.0f);
            }
        }
    }
    s.delay.Deinitialize();
    std::fill(l.begin(), l.end(), 0.25f);
    // After Deinitialize the samples must come out untouched, without even the dry level applied.
    s.delay.Process(in, io, kBlock);
    EXPECT_EQ(l, std::vector<float>(kBlock, 0.25f));
    // A new life cycle works as the first.
    s.delay.Initialize();
    s.delay.SetSampleRate(44100.0f);
    s.delay.SetMaxBufferSize(kBlock);
    s.delay.Time(BPM::kDivision1_16);
    // A sixteenth at 120 BPM is 5512.5 samples, which becomes 5512.
    EXPECT_EQ(s.Delay(), 5512);
}

namespace {

// Turns magnitudes below 1e-15 into exact zero, so a decaying feedback loop ends in true silence
// instead of lingering on ever smaller numbers. NaN fails the comparison and passes through.
float Flush(float v) { return std::fabs(v) < 1e-15f ? 0.0f : v; }

// The plain form: one channel's echo, sample by sample, through its own state.
void ReferenceEcho(Orbel::Tessel::FX::DelayNimbo::Module& m, float* io, int n) {
    float* line = m.mDelayLine.mpBuffer.get();
    int const size = m.mDelayLine.mSize;
    int& r = m.mDelayLine.mReadIndex;
    int& w = m.mDelayLine.mWriteIndex;
    Filter::FilterOrder2& f = m.mToneFilter;
    for (int i = 0; i < n; ++i) {
        float const x = io[i];
        // The write must come before the read: with a delay of 0 both indices are equal, and the
        // sample just written has to be the one read.
        line[w] = x + m.mFeedbackSample;
        float const v = line[r];
        if (++w == size)
            w = 0;
        if (++r == size)
            r = 0;
        // The history fields are updated after this line, older value first, because the formula
        // needs both previous inputs and outputs. The flushed result is what enters the history.
        float const y = Flush(f.b0 * v + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2);
        f.x2 = f.x1;
        f.x1 = v;
        f.y2 = f.y1;
        f.y1 = y;
        // The feedback is taken before the wet level, so that level does not affect the decay. It
        // enters the line one sample later, which makes repeats follow each other at the delay
        // plus one sample.
        m.mFeedbackSample = Flush(y * m.mFeedback);
        io[i] = y * m.mWetLevel + x * m.mDryLevel;
    }
}

}  // namespace

// Tempo (none at all now and then: no delay, the line read where it was just
// written), note value, variation and feedback change between blocks; now and
// then the right channel gets a delay of its own.
TEST(ZentaDelay, BothChannelsInOneLoopMatchThePlainFormBitForBit) {
    // 16384 frames, not the default 2048, let the longer delays come round and feed back before
    // the comparison. For example, a straight eighth at 128 BPM is about 10336 samples.
    orbel::test::ExpectMatchesReference<Stereo>(
        [](Stereo& fx, float** io, int n) {
            ReferenceEcho(fx.mCore.mLeft, io[0], n);
            ReferenceEcho(fx.mCore.mRight, io[1], n);
        },
        [](Stereo& fx, int block) {
            float const tempos[] = {128.0f, 0.0f, 240.0f, 97.0f, 60.0f};
            if (block % 3 == 0)
                fx.SetBPM(tempos[block / 3 % 5], 0, 0.0f);
            if (block % 4 == 0)
                fx.Time(block / 4 % 6);
            if (block % 7 == 0)
                fx.Variation(static_cast<BPM::Tuplet>(block / 7 % 3));
            if (block % 5 == 0)
                fx.Feedback(0.2f * static_cast<float>(block % 6));
            if (block % 11 == 0)
                fx.mCore.DelayR(300.0f, 5, BPM::kStraight);
        },
        16384);
}
