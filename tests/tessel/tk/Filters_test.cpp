/*
 * Checks the plain and the aligned filters, and the routines that run several aligned filters
 * together, against recursions written out sample by sample. Most comparisons are exact, so the
 * references keep the same order of terms in single precision. Filter history lives in the filter
 * objects and carries over from block to block, so a reference has to see the same samples in the
 * same order. The cascade and pair tests run both in place and into separate buffers.
 */
#include "tessel/tk/Filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/tk/FilterDesign.h"

using namespace Orbel::Tessel::TK::Filter;

namespace {
// The same seed gives the same samples again, so a test can rebuild its input.
std::vector<float> Noise(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}
}  // namespace

TEST(Filters, PlainFormsStartAsPassThrough) {
    FilterOrder2 f;
    auto in = Noise(64, 1);
    std::vector<float> out(64);
    f.Process(in.data(), out.data(), 64);
    EXPECT_EQ(in, out);
    f.Process(in.data(), out.data(), 0);
    f.Process(in.data(), out.data(), -4);  // nothing

    FilterOrder1 f1;
    // The unit coefficients behind the pass-through: b0 is 1 and the rest are 0.
    EXPECT_EQ(f1.b0, 1.0f);
    EXPECT_EQ(f1.b1, 0.0f);
    EXPECT_EQ(f1.a1, 0.0f);
}

// Unlike the plain forms, these start with a gain of zero. The output is filled with ones first,
// so the zeros must have been written by Process.
TEST(Filters, AlignedFormsOutputZerosUntilCoefficientsAreSet) {
    FilterOrder2_NEON f2;
    FilterOrder1_NEON f1;
    f2.Initialize();
    f1.Initialize();
    // The filter memory has to start on a 16-byte boundary, the width of four floats.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f2.mMem.mpBuffer) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f1.mMem.mpBuffer) % 16, 0u);
    auto in = Noise(32, 2);
    std::vector<float> out(32, 1.0f);
    f2.Process(in.data(), out.data(), 32);
    for (float y : out)
        EXPECT_EQ(y, 0.0f);
    std::fill(out.begin(), out.end(), 1.0f);
    f1.Process(in.data(), out.data(), 32);
    for (float y : out)
        EXPECT_EQ(y, 0.0f);
    f2.Deinitialize();
    EXPECT_FALSE(f2.mInitialized);
    EXPECT_EQ(f2.mMem.mpBuffer, nullptr);
}

TEST(Filters, AlignedBiquadMatchesPlainBitForBitAcrossBlocks) {
    float b[3], a[2];
    MakeRBJPeaking(b, a, 0.9f, 9, 300, 2, 44100);
    FilterOrder2 plain;
    plain.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    FilterOrder2_NEON aligned;
    aligned.Initialize();
    aligned.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);

    auto in = Noise(1024, 3);
    std::vector<float> expected(1024), got(in);  // aligned runs in place
    plain.Process(in.data(), expected.data(), 1024);
    // The sizes add up to 1024 and are all multiples of 4. The plain filter takes the same input
    // in one call, so a history lost at a block border would show.
    int const blocks[] = {4, 128, 256, 8, 500, 128};
    int pos = 0;
    {
        orbel::test::RealtimeGuard guard;
        for (int n : blocks) {
            aligned.Process(got.data() + pos, got.data() + pos, n);
            pos += n;
        }
    }
    ASSERT_EQ(pos, 1024);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(got[i], expected[i]) << "sample " << i;

    aligned.Reset();
    plain.Reset();
    // Both start again from the first input sample with cleared history, so the outputs must agree
    // once more.
    std::vector<float> e2(16), g2(16);
    plain.Process(in.data(), e2.data(), 16);
    aligned.Process(in.data(), g2.data(), 16);
    EXPECT_EQ(e2, g2);
    EXPECT_EQ(plain.b0, b[0]);  // Reset keeps the coefficients
}

TEST(Filters, BiquadImpulseResponseMatchesDoubleRecursion) {
    float b[3], a[2];
    MakeRBJLowPass(b, a, 1, 2000, 0.8f, 44100);
    FilterOrder2 f;
    f.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    std::vector<float> x(256, 0.0f), y(256);
    x[0] = 1;
    f.Process(x.data(), y.data(), 256);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < 256; ++i) {
        // Uses the history before it is shifted below. The double-precision sum rounds differently
        // from the float filter, hence a tolerance here instead of equality.
        double const yy = b[0] * double(x[i]) + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
        x2 = x1, x1 = x[i], y2 = y1, y1 = yy;
        EXPECT_NEAR(y[i], yy, 1e-6) << i;
    }
}

TEST(Filters, AlignedFirstOrderComputesTheRecursion) {
    float b[2], a[1];
    MakeAnalogLowPass(b, a, 1, 500, 44100);
    FilterOrder1_NEON f;
    f.Initialize();
    f.SetCoeffsZ(b[0], b[1], a[0]);
    auto in = Noise(100, 4);
    std::vector<float> out(100);
    // Split at 60, while the reference runs straight through, so sample 60 depends on the x1 and
    // y1 kept by the first call.
    f.Process(in.data(), out.data(), 60);
    f.Process(in.data() + 60, out.data() + 60, 40);
    float x1 = 0, y1 = 0;
    for (int i = 0; i < 100; ++i) {
        float const y = b[0] * in[i] + b[1] * x1 - a[0] * y1;
        x1 = in[i], y1 = y;
        ASSERT_EQ(out[i], y) << i;
    }
    // History and coefficients share one block of memory, so Reset must clear just the two history
    // slots.
    f.Reset();
    EXPECT_EQ(f.mMem[FilterOrder1_NEON::kX1], 0.0f);
    EXPECT_EQ(f.mMem[FilterOrder1_NEON::kY1], 0.0f);
    EXPECT_EQ(f.mMem[FilterOrder1_NEON::kB0], b[0]);
}

namespace {

// The direct-form recursion written out, one stage at a time.
struct ReferenceBiquad {
    // The coefficients come first so that a five-value initialiser list fills them and leaves the
    // history at zero.
    float b0, b1, b2, a1, a2;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float Step(float x) {
        // Floating-point addition is not associative: another order of these terms could change
        // the last bit and fail the comparisons.
        float const y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Stricter than ==, since it tells +0 from -0, and it accepts a NaN that has the same bits.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Stages of varied designs, every one different, left unlike right.
struct CascadeRig {
    std::vector<std::unique_ptr<FilterOrder2_NEON>> filters[2];
    std::vector<FilterOrder2_NEON*> stages[2];
    std::vector<ReferenceBiquad> reference[2];
    explicit CascadeRig(int count) {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < count; ++k) {
                float b[3], a[2];
                // The right side starts seven steps up, at 640 Hz instead of 80. With 17 stages
                // the highest corner is a low-pass at 80 * 23 * 9 = 16560 Hz, still below half the
                // rate.
                float const hz = 80.0f * static_cast<float>(1 + k + 7 * c);
                // Adding c shifts the order of the kinds, so stage k is of another kind on the
                // right than on the left.
                switch ((k + c) % 4) {
                    case 0: MakeRBJLowPass(b, a, 1, hz * 9, 0.7f, 44100); break;
                    case 1: MakeRBJPeaking(b, a, 1, -12, hz, 0.7f, 44100); break;
                    case 2: MakeRBJHighShelving(b, a, 1, 6, hz * 4, 0.7f, 44100); break;
                    default: MakeRBJHighPass(b, a, 1, hz, 1.2f, 44100); break;
                }
                auto f = std::make_unique<FilterOrder2_NEON>();
                f->Initialize();
                f->SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
                stages[c].push_back(f.get());
                filters[c].push_back(std::move(f));
                reference[c].push_back({b[0], b[1], b[2], a[0], a[1]});
            }
    }
    // Advances the history of each stage on side c, so it must be called exactly once per sample,
    // in order.
    float Reference(int c, float x) {
        for (auto& r : reference[c])
            x = r.Step(x);
        return x;
    }
};

}  // namespace

TEST(Filters, CascadeMatchesStageAfterStageBitForBit) {
    struct Case {
        int count;
        bool stereo;
        bool inPlace;
    };
    std::vector<Case> cases;
    // Four stages a pass: whole passes, a shorter last one, several.
    for (int count : {1, 2, 3, 4, 5, 6, 8, 9, 12, 16, 17})
        for (bool stereo : {true, false})
            for (bool inPlace : {true, false})
                cases.push_back({count, stereo, inPlace});

    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "stages " << c.count << (c.stereo ? " stereo" : " mono")
                                        << (c.inPlace ? " in place" : ""));
        // Made once per case, outside the loop over sizes, so that filters and reference carry
        // their history through all 64 blocks.
        CascadeRig rig(c.count);
        // Every block size 4..256 in steps of 4, in a shuffled order, state carried across.
        std::vector<int> sizes;
        for (int n = 4; n <= 256; n += 4)
            sizes.push_back(n);
        std::shuffle(sizes.begin(), sizes.end(), std::mt19937(static_cast<unsigned>(c.count)));
        for (int n : sizes) {
            // These stay untouched as input for the reference, even when the cascade overwrites
            // its own copies.
            auto left = Noise(n, static_cast<unsigned>(n));
            auto right = Noise(n, static_cast<unsigned>(n + 1000));
            // In place these copies are the input as well. Otherwise they are filled with 7, which
            // also shows whether a mono run wrote to the right side.
            std::vector<float> outL(left), outR(right);
            if (!c.inPlace)
                std::fill(outL.begin(), outL.end(), 7.0f), std::fill(outR.begin(), outR.end(), 7.0f);
            float const* in[2] = {c.inPlace ? outL.data() : left.data(), c.inPlace ? outR.data() : right.data()};
            float* out[2] = {outL.data(), outR.data()};
            {
                orbel::test::RealtimeGuard guard;
                // A null stage list for the right side selects mono.
                ProcessCascade(rig.stages[0].data(), c.stereo ? rig.stages[1].data() : nullptr, c.count, in, out, n);
            }
            for (int j = 0; j < n; ++j) {
                ASSERT_TRUE(SameBits(outL[j], rig.Reference(0, left[j]))) << "block " << n << " sample " << j;
                if (c.stereo)
                    ASSERT_TRUE(SameBits(outR[j], rig.Reference(1, right[j]))) << "block " << n << " sample " << j;
                else
                    ASSERT_EQ(outR[j], c.inPlace ? right[j] : 7.0f);  // mono leaves the right side alone
            }
        }
    }
}

TEST(Filters, CascadeEdgeCases) {
    auto x = Noise(64, 5);
    auto const run = [](FilterOrder2_NEON* const* l, FilterOrder2_NEON* const* r, int count, float const* const* in,
                        float* const* out, int n) {
        orbel::test::RealtimeGuard guard;
        ProcessCascade(l, r, count, in, out, n);
    };
    {
        // Right reads what left writes: left first, then right on its result.
        CascadeRig rig(3);
        std::vector<float> shared(x), right(64);
        float const* in[2] = {shared.data(), shared.data()};
        float* out[2] = {shared.data(), right.data()};
        run(rig.stages[0].data(), rig.stages[1].data(), 3, in, out, 64);
        for (int j = 0; j < 64; ++j) {
            // Kept in a variable because a second call for the same sample would advance the left
            // history twice.
            float const l = rig.Reference(0, x[j]);
            ASSERT_TRUE(SameBits(shared[j], l)) << j;
            ASSERT_TRUE(SameBits(right[j], rig.Reference(1, l))) << j;
        }
    }
    {
        // One output for both sides, over more than one pass: the right side's, as stage after stage gives.
        CascadeRig rig(6);
        // Six stages take two passes at four a pass. A second pass that picked up its input from
        // the shared buffer could find the other side's samples there, so the sides cannot simply
        // take turns.
        std::vector<float> both(64), r = Noise(64, 6);
        float const* in[2] = {x.data(), r.data()};
        float* out[2] = {both.data(), both.data()};
        run(rig.stages[0].data(), rig.stages[1].data(), 6, in, out, 64);
        for (int j = 0; j < 64; ++j)
            ASSERT_TRUE(SameBits(both[j], rig.Reference(1, r[j]))) << j;
    }
    {
        // No stages: a copy; no frames: nothing.
        std::vector<float> l(64, 7.0f), r(64, 7.0f);
        float const* in[2] = {x.data(), x.data()};
        float* out[2] = {l.data(), r.data()};
        // Gives a valid list pointer although the count of 0 means no entry is read.
        FilterOrder2_NEON* noStages[1] = {nullptr};
        run(noStages, noStages, 0, in, out, 64);
        EXPECT_EQ(l, x);
        EXPECT_EQ(r, x);
        std::vector<float> untouched(64, 7.0f);
        float* none[2] = {untouched.data(), untouched.data()};
        CascadeRig rig(2);
        run(rig.stages[0].data(), rig.stages[1].data(), 2, in, none, 0);
        EXPECT_EQ(untouched, std::vector<float>(64, 7.0f));
    }
    {
        // A stage without memory is passed over, as its own Process does.
        CascadeRig rig(3);
        // Takes the middle stage out on the left only and drops it from the left reference too, so
        // the left runs stages 0 and 2 while the right still runs all three.
        rig.stages[0][1]->Deinitialize();
        rig.reference[0].erase(rig.reference[0].begin() + 1);
        std::vector<float> l(64), r(64);
        float const* in[2] = {x.data(), x.data()};
        float* out[2] = {l.data(), r.data()};
        run(rig.stages[0].data(), rig.stages[1].data(), 3, in, out, 64);
        for (int j = 0; j < 64; ++j) {
            ASSERT_TRUE(SameBits(l[j], rig.Reference(0, x[j]))) << j;
            ASSERT_TRUE(SameBits(r[j], rig.Reference(1, x[j]))) << j;
        }
    }
}

// The left is a high-pass and the right a low-pass, so swapped coefficients or histories would
// show.
TEST(Filters, FirstOrderPairMatchesEachOnItsOwnBitForBit) {
    float bl[2], al[1], br[2], ar[1];
    MakeAnalogHighPass(bl, al, 1, 20, 44100);
    MakeAnalogLowPass(br, ar, 1, 60, 44100);
    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "apart");
        FilterOrder1_NEON left, right;
        left.Initialize();
        right.Initialize();
        left.SetCoeffsZ(bl[0], bl[1], al[0]);
        right.SetCoeffsZ(br[0], br[1], ar[0]);
        // Reference history per side, set to zero together with the new filters and then carried
        // through all block sizes.
        float x1[2] = {0, 0}, y1[2] = {0, 0};
        float const b0[2] = {bl[0], br[0]}, b1[2] = {bl[1], br[1]}, a1[2] = {al[0], ar[0]};
        for (int n = 4; n <= 256; n += 4) {
            auto l = Noise(n, static_cast<unsigned>(n)), r = Noise(n, static_cast<unsigned>(n + 500));
            std::vector<float> ol(l), orr(r);
            // In place the input is the output buffer, which starts as a copy; l and r keep the
            // original samples for the reference.
            float const* in[2] = {inPlace ? ol.data() : l.data(), inPlace ? orr.data() : r.data()};
            float* out[2] = {ol.data(), orr.data()};
            {
                orbel::test::RealtimeGuard guard;
                ProcessPair(left, right, in, out, n);
            }
            std::vector<float> const* src[2] = {&l, &r};
            std::vector<float> const* got[2] = {&ol, &orr};
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < n; ++j) {
                    float const x = (*src[c])[j];
                    // The first-order recursion in the same term order as the filter, since the
                    // result is compared by bits.
                    float const y = b0[c] * x + b1[c] * x1[c] - a1[c] * y1[c];
                    x1[c] = x, y1[c] = y;
                    ASSERT_TRUE(SameBits((*got[c])[j], y)) << "block " << n << " side " << c << " sample " << j;
                }
        }
    }
}
