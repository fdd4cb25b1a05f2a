/*
 * Checks a tempo-synced stereo delay both by its output and by looking at the read and write
 * positions of its lines. Core sets the effect up in a fixed order, with tempo sync on last, and
 * plays the same signal into both channels, so the left output can stand for both. LowPassImpulse
 * supplies the expected shape of a repeat, which the tests compare at the sample where the delay
 * should bring it out.
 */
#include "tessel/fx/delaynimbo/DelayNimbo.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/tk/FilterDesign.h"

using Orbel::Tessel::FX::DelayNimbo::Module;
using Orbel::Tessel::FX::DelayNimbo::Stereo;
namespace BPM = Orbel::Tessel::TK::BPM;
namespace Filter = Orbel::Tessel::TK::Filter;

namespace {

constexpr int kBlock = 256;

struct Core {
    Stereo delay;
    explicit Core(float rate = 44100.0f) {
        delay.Initialize();
        delay.SetSampleRate(rate);
        delay.SetMaxBufferSize(kBlock);
        delay.BPMSync(true);
    }
    // Runs the signal through in blocks, the same on both channels; returns the left output.
    std::vector<float> Run(std::vector<float> const& x) {
        std::vector<float> l = x, r = x;
        for (std::size_t i = 0; i < x.size(); i += kBlock) {
            // The last block may be shorter than the others when the signal is no multiple of the
            // block size.
            int const n = static_cast<int>(std::min<std::size_t>(kBlock, x.size() - i));
            float* io[2] = {l.data() + i, r.data() + i};
            // Input and output are the same memory, so each run also covers in-place processing.
            float const* in[2] = {io[0], io[1]};
            orbel::test::RealtimeGuard guard;
            delay.Process(in, io, n);
        }
        // Holds only if the test has given both sides the same delay; setting just DelayL fails
        // here.
        EXPECT_EQ(l, r);
        return l;
    }
};

// Read position behind the write position, as the line actually holds it.
int Lag(Module const& m) {
    auto const& line = m.mDelayLine;
    // Adding the size keeps the remainder from going negative once the write position has wrapped:
    // write 100, read 33176 and size 44101 give 11025.
    return (line.mWriteIndex - line.mReadIndex + line.mSize) % line.mSize;
}

std::vector<float> LowPassImpulse(int n, int passes) {
    float b[3], a[2];
    Filter::MakeRBJLowPass(b, a, 1.0f, 2300.0f, 0.8f, 44100.0f);
    std::vector<float> h(n, 0.0f);
    h[0] = 1.0f;
    for (int p = 0; p < passes; ++p) {
        // A new filter for each pass starts without history, so the result equals that many
        // filters in series.
        Filter::FilterOrder2 f;
        f.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
        f.Process(h.data(), h.data(), n);
    }
    return h;
}

}  // namespace

// An eighth at 120 BPM is 0.25 s, 11025 samples at 44.1 kHz. Dotted is 1.5 times that, 16537.5 cut
// to 16537, and a triplet two thirds, 7350. Longer notes are held at one second, and a tempo that
// is zero, negative or not a number gives no delay.
TEST(DelayNimbo, DelayFollowsTempoNoteAndTupletWithinOneSecond) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        char const* name;
        float rate, bpm;
        BPM::TimeDivision division;
        BPM::Tuplet tuplet;
        int expect;
    };
    Case const cases[] = {
        {"eighth at 120", 44100.0f, 120.0f, BPM::kDivision1_8, BPM::kStraight, 11025},
        {"dotted eighth", 44100.0f, 120.0f, BPM::kDivision1_8, BPM::kDotted, 16537},
        {"triplet eighth", 44100.0f, 120.0f, BPM::kDivision1_8, BPM::kTriplet, 7350},
        {"beat at 48 kHz", 48000.0f, 120.0f, BPM::kDivision1_4, BPM::kStraight, 24000},
        {"whole note cut to one second", 44100.0f, 120.0f, BPM::kDivision1_1, BPM::kStraight, 44100},
        {"one second at 48 kHz", 48000.0f, 60.0f, BPM::kDivision1_2, BPM::kStraight, 48000},
        {"stopped platter", 44100.0f, 1.0f, BPM::kDivision1_32, BPM::kStraight, 44100},
        {"tempo too slow for an int", 44100.0f, 1e-30f, BPM::kDivision1_4, BPM::kDotted, 44100},
        {"no tempo", 44100.0f, 0.0f, BPM::kDivision1_8, BPM::kStraight, 0},
        {"negative tempo", 44100.0f, -120.0f, BPM::kDivision1_8, BPM::kStraight, 0},
        {"not a tempo", 44100.0f, nan, BPM::kDivision1_8, BPM::kStraight, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Core core(c.rate);
        EXPECT_EQ(core.delay.mLeft.mMaxDelay, static_cast<int>(c.rate));
        core.delay.DelayL(c.bpm, c.division, c.tuplet);
        core.delay.DelayR(c.bpm, c.division, c.tuplet);
        for (Module const* m : {&core.delay.mLeft, &core.delay.mRight}) {
            EXPECT_EQ(m->mDelayLine.mDelay, c.expect);
            // The stored delay alone would not show whether the read position really moved with
            // it.
            EXPECT_EQ(Lag(*m), c.expect);
        }
    }
}

TEST(DelayNimbo, SyncOffKeepsTheDelayUntilSwitchedOn) {
    Stereo delay;
    delay.Initialize();
    delay.SetSampleRate(44100.0f);
    delay.DelayL(120.0f, BPM::kDivision1_8, BPM::kStraight);
    // The note value is remembered but not applied; switching sync on applies it without another
    // DelayL call.
    EXPECT_EQ(delay.mLeft.mDelayLine.mDelay, 0);
    delay.BPMSync(true);
    EXPECT_EQ(delay.mLeft.mDelayLine.mDelay, 11025);
    // A new rate rebuilds the line and keeps the note value.
    delay.SetSampleRate(22050.0f);
    // The line has one slot more than its longest delay, because a lag equal to the size would be
    // the same position as no lag. The eighth is now 5512.5 samples, cut to 5512.
    EXPECT_EQ(delay.mLeft.mDelayLine.mSize, 22051);
    EXPECT_EQ(Lag(delay.mLeft), 5512);
}

TEST(DelayNimbo, EveryRepeatPassesTheLowPassOnceMoreAndLosesTheFeedback) {
    constexpr int d = 5512;  // a sixteenth at 120 BPM
    Core core;
    core.delay.DelayL(120.0f, BPM::kDivision1_16, BPM::kStraight);
    core.delay.DelayR(120.0f, BPM::kDivision1_16, BPM::kStraight);
    core.delay.Feedback(0.5f);
    // Long enough for the window of the fourth repeat, which ends just before sample 5 * d + 3.
    std::vector<float> x(5 * d + 8, 0.0f);
    x[0] = 1.0f;
    std::vector<float> const y = core.Run(x);

    EXPECT_EQ(y[0], 1.0f);  // dry, unit levels
    for (int i = 1; i < d; ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
    // The fed-back sample enters the line one sample later: repeats come every d + 1.
    // The low-pass has unit gain at DC, so each repeat carries the feedback's share.
    for (int k = 1; k <= 4; ++k) {
        double sum = 0.0;
        // Gives d, 2 * d + 1, 3 * d + 2 and so on: 5512, 11025, 16538.
        int const start = k * d + k - 1;
        for (int i = start; i < start + d; ++i)
            sum += y[i];
        // The first repeat is the input at full level; feedback counts from the second on, so the
        // sums run 1, 0.5, 0.25, 0.125.
        EXPECT_NEAR(sum, std::pow(0.5, k - 1), 1e-5) << "repeat " << k;
    }
    std::vector<float> const once = LowPassImpulse(d, 1), twice = LowPassImpulse(d, 2);
    for (int i = 0; i < 400; ++i) {
        ASSERT_NEAR(y[d + i], once[i], 1e-6f) << i;
        ASSERT_NEAR(y[2 * d + 1 + i], 0.5f * twice[i], 1e-6f) << i;
    }
}

TEST(DelayNimbo, TempoChangeKeepsWhatTheLineHolds) {
    Core core;
    core.delay.DelayL(120.0f, BPM::kDivision1_8, BPM::kStraight);
    core.delay.DelayR(120.0f, BPM::kDivision1_8, BPM::kStraight);
    // Shorter than the first delay of 11025, so the impulse is still inside the line when the
    // tempo changes.
    std::vector<float> x(4096, 0.0f);
    x[0] = 1.0f;
    core.Run(x);
    // Slower: the impulse already written now comes out 13230 samples after it went in.
    core.delay.DelayL(100.0f, BPM::kDivision1_8, BPM::kStraight);
    core.delay.DelayR(100.0f, BPM::kDivision1_8, BPM::kStraight);
    std::vector<float> const y = core.Run(std::vector<float>(12000, 0.0f));
    std::vector<float> const h = LowPassImpulse(400, 1);
    // The 4096 samples already played count towards the new delay, which leaves 9134 samples of
    // silence in the second run.
    int const echo = 13230 - 4096;
    for (int i = 0; i < echo; ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
    for (int i = 0; i < 400; ++i)
        ASSERT_NEAR(y[echo + i], h[i], 1e-6f) << i;
}

TEST(DelayNimbo, DecayingRepeatsEndInZerosWithoutDenormals) {
    // No flush-to-zero on this thread: the effect itself must keep its tail clean.
    Core core;
    core.delay.DelayL(120.0f, BPM::kDivision1_32, BPM::kStraight);
    core.delay.DelayR(120.0f, BPM::kDivision1_32, BPM::kStraight);
    core.delay.Feedback(0.6f);
    // By the last second the tail has gone round about 80 times and is near 0.6^80, roughly 2e-18.
    // A float still holds that easily, so exact zeros there mean that small values are cut off,
    // not that they ran out of range.
    std::vector<float> x(6 * 44100, 0.0f);
    for (int i = 0; i < 4410; ++i)
        x[i] = std::sin(0.05f * static_cast<float>(i));
    std::vector<float> const y = core.Run(x);
    for (std::size_t i = 0; i < y.size(); ++i)
        ASSERT_TRUE(y[i] == 0.0f || std::fabs(y[i]) >= FLT_MIN) << "sample " << i << " is " << y[i];
    for (std::size_t i = y.size() - 44100; i < y.size(); ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
    // A leftover here would re-enter the line and keep the loop going even though the output reads
    // zero.
    EXPECT_EQ(core.delay.mLeft.mFeedbackSample, 0.0f);
}

TEST(DelayNimbo, UnsizedModulePassesAudioThrough) {
    Module m;  // never initialized: no line
    // The output starts at 9, a value not in the input, so a call that writes nothing fails the
    // comparison.
    std::vector<float> in = {0.5f, -0.25f, 1.0f, 0.0f}, out(4, 9.0f);
    m.Process(in.data(), out.data(), 4);
    EXPECT_EQ(out, in);
}
