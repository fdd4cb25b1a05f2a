/*
 * Runs recursive filters over blocks of samples, singly, as a stereo pair or as a cascade. Each
 * filter loads its history into locals, runs the recursion and stores the history back, so
 * consecutive blocks join up without a break. The aligned filters need Initialize before
 * SetCoeffsZ or Process has an effect. ProcessPair and ProcessCascade first check buffers and
 * filters, then take a vector path or else fall back on each filter's own Process.
 */
#include "tessel/tk/Filters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tessel/tk/Lanes.h"

namespace Orbel::Tessel::TK::Filter {

// Leaves the history alone, so new coefficients go on from the samples already filtered.
void FilterOrder2::SetCoeffsZ(float nb0, float nb1, float nb2, float na1, float na2) {
    b0 = nb0;
    b1 = nb1;
    b2 = nb2;
    a1 = na1;
    a2 = na2;
}

void FilterOrder2::Process(float const* in, float* out, int n) {
    float lx1 = x1, lx2 = x2, ly1 = y1, ly2 = y2;
    for (int i = 0; i < n; ++i) {
        // Taken before out[i] is written, which is what allows in and out to be the same buffer.
        float const x = in[i];
        float const y = b0 * x + b1 * lx1 + b2 * lx2 - a1 * ly1 - a2 * ly2;
        // The older slot is filled first; the other way round lx2 would receive the new sample.
        lx2 = lx1;
        lx1 = x;
        ly2 = ly1;
        ly1 = y;
        out[i] = y;
    }
    x1 = lx1;
    x2 = lx2;
    y1 = ly1;
    y2 = ly2;
}

void FilterOrder2::Reset() { x1 = x2 = y1 = y2 = 0.0f; }

void FilterOrder1_NEON::Initialize() {
    mMem.Allocate(kMemSize);
    // After a failed allocation SetCoeffsZ, Process and Reset return at once.
    mInitialized = mMem.Data() != nullptr;
}

// The coefficients go with the block, so SetCoeffsZ must be called again after the next
// Initialize.
void FilterOrder1_NEON::Deinitialize() {
    mMem.Free();
    mInitialized = false;
}

void FilterOrder1_NEON::SetCoeffsZ(float b0, float b1, float a1) {
    if (!mInitialized)
        return;
    float* m = mMem.Data();
    m[kB0] = b0;
    m[kB1] = b1;
    m[kA1] = a1;
}

void FilterOrder1_NEON::Process(float const* in, float* out, int n) {
    // out stays as it was, neither copied from in nor cleared.
    if (!mInitialized)
        return;
    float* m = mMem.Data();
    float const b0 = m[kB0], b1 = m[kB1], a1 = m[kA1];
    float x1 = m[kX1], y1 = m[kY1];
    for (int i = 0; i < n; ++i) {
        float const x = in[i];
        float const y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        out[i] = y;
    }
    m[kX1] = x1;
    m[kY1] = y1;
}

void FilterOrder1_NEON::Reset() {
    if (!mInitialized)
        return;
    float* m = mMem.Data();
    m[kX1] = m[kY1] = 0.0f;
}

void FilterOrder2_NEON::Initialize() {
    mMem.Allocate(kMemSize);
    mInitialized = mMem.Data() != nullptr;
}

void FilterOrder2_NEON::Deinitialize() {
    mMem.Free();
    mInitialized = false;
}

void FilterOrder2_NEON::SetCoeffsZ(float b0, float b1, float b2, float a1, float a2) {
    if (!mInitialized)
        return;
    float* m = mMem.Data();
    m[kB0] = b0;
    m[kB1] = b1;
    m[kB2] = b2;
    m[kA1] = a1;
    m[kA2] = a2;
}

void FilterOrder2_NEON::Process(float const* in, float* out, int n) {
    if (!mInitialized)
        return;
    float* m = mMem.Data();
    float const b0 = m[kB0], b1 = m[kB1], b2 = m[kB2], a1 = m[kA1], a2 = m[kA2];
    float x1 = m[kX1], x2 = m[kX2], y1 = m[kY1], y2 = m[kY2];
    for (int i = 0; i < n; ++i) {
        float const x = in[i];
        float const y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    m[kX1] = x1;
    m[kX2] = x2;
    m[kY1] = y1;
    m[kY2] = y2;
}

void FilterOrder2_NEON::Reset() {
    if (!mInitialized)
        return;
    float* m = mMem.Data();
    m[kX1] = m[kX2] = m[kY1] = m[kY2] = 0.0f;
}

namespace {

using F2 = FilterOrder2_NEON;

using Lanes::narrow::IntV;
using Lanes::narrow::kLanes;
using Lanes::narrow::Vec;

// Slides the lanes up by two, giving a2, a3, b0, b1: the last two lanes of a come in front of b.
inline Vec Shift2(Vec a, Vec b) { return __builtin_shufflevector(a, b, 2, 3, 4, 5); }

#include "tessel/tk/FilterWavefront.inc"

#ifdef ORBEL_TK_WIDE_VECTORS
// The same steps on 256-bit vectors, for processors that have them.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide {

using Lanes::wide::IntV;
using Lanes::wide::kLanes;
using Lanes::wide::Vec;

// The same slide on eight lanes: a6, a7, then b0 to b5.
inline Vec Shift2(Vec a, Vec b) { return __builtin_shufflevector(a, b, 6, 7, 8, 9, 10, 11, 12, 13); }

#include "tessel/tk/FilterWavefront.inc"

}  // namespace wide
#pragma GCC pop_options

#endif

// Either the same buffer or no shared sample.
constexpr int kStagesPerPass = 4;

// With n = 4, b = a + 4 passes and b = a + 1 fails.
bool SameOrApart(float const* a, float const* b, int n) { return a == b || a + n <= b || b + n <= a; }

// Stricter than SameOrApart: for n > 0 an identical buffer fails too.
bool Apart(float const* a, float const* b, int n) { return a + n <= b || b + n <= a; }

void StageAfterStage(F2* const* stages, int count, float const* in, float* out, int n) {
    float const* src = in;
    for (int k = 0; k < count; ++k) {
        stages[k]->Process(src, out, n);
        src = out;
    }
    // Holds only with no stages and separate buffers: an empty cascade is a plain copy. memmove
    // copes with partial overlap.
    if (src == in && in != out)
        std::memmove(out, in, sizeof(float) * static_cast<unsigned>(n));
}

}  // namespace

void ProcessPair(FilterOrder1_NEON& left, FilterOrder1_NEON& right, float const* const* in, float* const* out, int n) {
    using F1 = FilterOrder1_NEON;
    // Each side reads only its own input before it writes: anything else runs one after the other.
    if (n <= 0)
        return;
    // in[0] may be out[1], since both inputs at i are read before either output at i is stored.
    // in[1] may not be out[0]: one after the other, the right side would read the left's output,
    // whereas the joint loop would read the unfiltered sample.
    if (!left.IsInitialized() || !right.IsInitialized() || !SameOrApart(in[0], out[0], n) ||
        !SameOrApart(in[1], out[1], n) || !Apart(in[1], out[0], n) || !Apart(out[0], out[1], n) ||
        !(in[0] == out[1] || Apart(in[0], out[1], n))) {
        left.Process(in[0], out[0], n);
        right.Process(in[1], out[1], n);
        return;
    }
    float* const l = left.mMem.Data();
    float* const r = right.mMem.Data();
    // Lane 0 is left and lane 1 right; the upper two stay idle at zero.
    Vec const b0 = {l[F1::kB0], r[F1::kB0], 0.0f, 0.0f};
    Vec const b1 = {l[F1::kB1], r[F1::kB1], 0.0f, 0.0f};
    Vec const a1 = {l[F1::kA1], r[F1::kA1], 0.0f, 0.0f};
    Vec x1 = {l[F1::kX1], r[F1::kX1], 0.0f, 0.0f};
    Vec y1 = {l[F1::kY1], r[F1::kY1], 0.0f, 0.0f};
    float const* const inL = in[0];
    float const* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    for (int i = 0; i < n; ++i) {
        Vec const x = {inL[i], inR[i], 0.0f, 0.0f};
        Vec const y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        outL[i] = y[0];
        outR[i] = y[1];
    }
    l[F1::kX1] = x1[0];
    r[F1::kX1] = x1[1];
    l[F1::kY1] = y1[0];
    r[F1::kY1] = y1[1];
}

void ProcessCascade(FilterOrder2_NEON* const* left, FilterOrder2_NEON* const* right, int count, float const* const* in,
                    float* const* out, int n) {
    if (n <= 0)
        return;
    bool const stereo = right != nullptr;
    // Left and right interleave and each pass reads the last one's output, so
    // the sides may share no buffer but their own input and output.
    bool fast = count > 0 && SameOrApart(in[0], out[0], n);
    if (stereo)
        fast = fast && SameOrApart(in[1], out[1], n) && Apart(in[1], out[0], n) && Apart(out[0], out[1], n) &&
               (in[0] == out[1] || Apart(in[0], out[1], n));
    // One uninitialised stage sends the whole call to the fallback, where that stage's Process
    // returns without writing.
    for (int k = 0; fast && k < count; ++k)
        fast = left[k]->IsInitialized() && (!stereo || right[k]->IsInitialized());
    if (!fast) {
        // The left cascade finishes before the right one starts. A count of 0 also ends up here,
        // as a copy.
        StageAfterStage(left, count, in[0], out[0], n);
        if (stereo)
            StageAfterStage(right, count, in[1], out[1], n);
        return;
    }
    // Four stages a pass (eight on wide vectors): more state than that no
    // longer fits the registers.
    float const* src[2] = {in[0], stereo ? in[1] : nullptr};
    // Ten stages go 4, 4, 2 on narrow vectors, or 8 then 2 where wide ones are available, as a
    // rest of four or fewer goes narrow.
    for (int k = 0; k < count;) {
        int stages = std::min(kStagesPerPass, count - k);
#ifdef ORBEL_TK_WIDE_VECTORS
        // Up to four stages are as quick on narrow vectors.
        if (WideVectors() && count - k > kStagesPerPass) {
            stages = std::min(2 * kStagesPerPass, count - k);
            if (stereo)
                wide::WavefrontOf<true>(left + k, right + k, stages, src, out, n);
            else
                wide::WavefrontOf<false>(left + k, nullptr, stages, src, out, n);
        } else
#endif
        {
            if (stereo)
                WavefrontOf<true>(left + k, right + k, stages, src, out, n);
            else
                WavefrontOf<false>(left + k, nullptr, stages, src, out, n);
        }
        k += stages;
        // Later passes work in place on out, continuing from what the previous pass stored there.
        src[0] = out[0];
        src[1] = stereo ? out[1] : nullptr;
    }
}

}  // namespace Orbel::Tessel::TK::Filter
