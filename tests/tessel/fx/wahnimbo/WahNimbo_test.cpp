/*
 * Runs the wah over noise, silence and sines and compares the result with two models of it.
 * Reference designs its filters from the table index, so it also checks the contents of the
 * module's tables; ReferenceWah borrows the tables, filters and position of a second module, so it
 * checks only how Process walks them. Both models run low-pass, high-pass, then trim, and the
 * comparisons with them are exact, so the order of the arithmetic matters. Wah() sets a target
 * position, and the next block moves there from the current one.
 */
#include "tessel/fx/wahnimbo/WahNimbo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/tk/FilterDesign.h"
#include "tessel/zenta/StereoRig.h"

using Orbel::Tessel::FX::WahNimbo::Module;
namespace TKF = Orbel::Tessel::TK::Filter;

namespace {

constexpr float kTrim = 1.7782794f;  // +5 dB

// The wah of table entry i: a low-pass at f (Q 4) into a high-pass at 0.95 f (Q 1).
struct Reference {
    TKF::FilterOrder2 lp, hp;
    // The square packs the entries closer at the low end: entry 0 gives 300 Hz, entry 31 about 591
    // Hz and entry 63 1500 Hz, with the high-pass then at 1425 Hz.
    void Select(int i) {
        float const x = static_cast<float>(i) / 63.0f;
        float const f = x * x * 1200.0f + 300.0f;
        float b[3], a[2];
        TKF::MakeRBJLowPass(b, a, 1, f, 4, 44100);
        lp.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
        TKF::MakeRBJHighPass(b, a, 1, 0.95f * f, 1, 44100);
        hp.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    }
    float Step(float x) {
        float y, z;
        lp.Process(&x, &y, 1);
        hp.Process(&y, &z, 1);
        return z * kTrim;
    }
};

struct Wah {
    Module wah;
    Wah() {
        wah.Initialize();
        wah.SetSampleRate(44100.0f);
        wah.SetMaxBufferSize(256);
    }
    // Takes v by value, so the caller keeps its input while the module works in place on the copy.
    std::vector<float> Run(std::vector<float> v) {
        orbel::test::RealtimeGuard guard;
        wah.Process(v.data(), v.data(), static_cast<int>(v.size()));
        return v;
    }
};

// The plain form: the setting selected per sample, the two filters run one
// sample at a time while the position moves, whole blocks while it stands.
void ReferenceWah(Module& m, float* io, int n) {
    // The cast truncates: 0.5 gives 31.5 and so entry 31, and the last entry is reached only
    // around 1.0.
    auto index = [](float position) { return std::clamp(static_cast<int>(position * 63.0f), 0, 63); };
    auto select = [&m](int i) {
        Module::Coeffs const& l = m.mLowPassTable[static_cast<std::size_t>(i)];
        Module::Coeffs const& h = m.mHighPassTable[static_cast<std::size_t>(i)];
        m.mLowPass.SetCoeffsZ(l.b0, l.b1, l.b2, l.a1, l.a2);
        m.mHighPass.SetCoeffsZ(h.b0, h.b1, h.b2, h.a1, h.a2);
    };
    if (m.mCurrent != m.mTarget) {
        float const step = (m.mTarget - m.mCurrent) / static_cast<float>(n);
        float g = m.mCurrent;
        for (int i = 0; i < n; ++i) {
            // Selected before the step is added, so the first sample still uses the old position
            // and the last one stops a step short of the target.
            select(index(g));
            g += step;
            float y;
            m.mLowPass.Process(&io[i], &y, 1);
            m.mHighPass.Process(&y, &io[i], 1);
        }
        // Assigned rather than left at the sum in g, whose rounding could keep the two unequal and
        // make the next block move again.
        m.mCurrent = m.mTarget;
    } else {
        select(index(m.mTarget));
        m.mLowPass.Process(io, io, n);
        m.mHighPass.Process(io, io, n);
    }
    for (int i = 0; i < n; ++i)
        io[i] *= kTrim;
}

}  // namespace

TEST(WahNimbo, PositionPicksTheTableEntry) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // A position between two entries takes the lower one, positions out of range take the nearest
    // end, and NaN takes entry 0.
    struct Case {
        float position;
        int entry;
    } const cases[] = {{0.0f, 0}, {0.5f, 31}, {1.0f, 63}, {1.7f, 63}, {-0.2f, 0}, {nan, 0}};
    auto const noise = orbel::test::Noise(256, 4);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.position);
        Wah w;
        w.wah.Wah(c.position);
        w.wah.mCurrent = w.wah.mTarget;  // standing still
        Reference ref;
        ref.Select(c.entry);
        std::vector<float> expect(noise.size());
        for (std::size_t i = 0; i < noise.size(); ++i)
            expect[i] = ref.Step(noise[i]);
        EXPECT_EQ(w.Run(noise), expect);
    }
}

TEST(WahNimbo, ResonatesAtTheSelectedFrequency) {
    // The sine has amplitude 1, so its output peak is the gain. Only the second half is measured,
    // which leaves out the start-up of the filters.
    auto gainDb = [](float position, float hz) {
        Wah w;
        w.wah.Wah(position);
        std::vector<float> v(8192);
        for (int i = 0; i < 8192; ++i)
            v[i] = static_cast<float>(std::sin(2.0 * M_PI * hz * i / 44100.0));
        v = w.Run(v);
        float peak = 0.0f;
        for (int i = 4096; i < 8192; ++i)
            peak = std::max(peak, std::fabs(v[i]));
        return 20.0f * std::log10(peak);
    };
    // A Q of 4 lifts the low-pass by about 12 dB at its corner and the trim adds 5 dB, so the
    // limit of 12 leaves room.
    EXPECT_GT(gainDb(1.0f, 1500), 12.0f);
    EXPECT_GT(gainDb(1.0f, 1500), gainDb(1.0f, 300) + 12.0f);
    EXPECT_GT(gainDb(0.0f, 300), gainDb(0.0f, 1500) + 12.0f);
}

TEST(WahNimbo, MovingPositionWalksTheTableSampleBySample) {
    Wah w;
    w.wah.Wah(0.0f);
    w.Run(std::vector<float>(256, 0.0f));  // settle at entry 0
    auto const noise = orbel::test::Noise(512, 6);
    Reference ref;
    std::vector<float> expect(512);
    for (int k = 0; k < 512; ++k) {
        // Integer form of 63 * k / 256: k = 255 gives 62.75, hence 62, so entry 63 waits for the
        // second block.
        ref.Select(k < 256 ? k * 63 / 256 : 63);  // 0 .. 62 across the block, then 63
        expect[k] = ref.Step(noise[k]);
    }
    w.wah.Wah(1.0f);
    std::vector<float> out = w.Run(std::vector<float>(noise.begin(), noise.begin() + 256));
    EXPECT_EQ(w.wah.mCurrent, 1.0f);
    std::vector<float> const rest = w.Run(std::vector<float>(noise.begin() + 256, noise.end()));
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(out, expect);
}

TEST(WahNimbo, ResetClearsTheLowPassOnly) {
    Wah w;
    w.Run(orbel::test::Noise(256, 8));
    w.wah.Reset();
    EXPECT_EQ(w.wah.mLowPass.x1, 0.0f);
    EXPECT_EQ(w.wah.mLowPass.y1, 0.0f);
    EXPECT_EQ(w.wah.mLowPass.y2, 0.0f);
    EXPECT_NE(w.wah.mHighPass.y1, 0.0f);
}

TEST(WahNimbo, WithoutARatePassesAudioThrough) {
    // Built without the Wah helper, whose constructor would set a rate.
    Module wah;
    wah.Initialize();
    auto noise = orbel::test::Noise(64, 9);
    auto const copy = noise;
    {
        orbel::test::RealtimeGuard guard;
        wah.Process(noise.data(), noise.data(), 64);
    }
    EXPECT_EQ(noise, copy);
}

// Moving and standing positions, block sizes 4..256, state carried across blocks.
TEST(WahNimbo, MatchesThePlainFormBitForBit) {
    // 2048 and the block sizes are all multiples of 4, so a shorter last block is one too: size 12
    // ends with 8 samples.
    for (int block = 4; block <= 256; block += 4) {
        SCOPED_TRACE(block);
        Wah w, ref;
        std::vector<float> v = orbel::test::Noise(2048, 10), expect = v;
        for (int s = 0, k = 0; s < 2048; s += block, ++k) {
            int const n = std::min(block, 2048 - s);
            // Every third block repeats the target and so stands still; the others take a position
            // from 0, 1/6 .. 1.
            float const position = k % 3 == 2 ? w.wah.mTarget : static_cast<float>(k % 7) / 6.0f;
            w.wah.Wah(position);
            ref.wah.Wah(position);
            {
                orbel::test::RealtimeGuard guard;
                w.wah.Process(v.data() + s, v.data() + s, n);
            }
            ReferenceWah(ref.wah, expect.data() + s, n);
        }
        ASSERT_EQ(std::memcmp(v.data(), expect.data(), sizeof(float) * v.size()), 0);
    }
}
