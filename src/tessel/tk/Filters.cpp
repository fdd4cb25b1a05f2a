#include "tessel/tk/Filters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Orbel::Tessel::TK::Filter {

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
        float const x = in[i];
        float const y = b0 * x + b1 * lx1 + b2 * lx2 - a1 * ly1 - a2 * ly2;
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

void FilterOrder2::Reset() {
    x1 = x2 = y1 = y2 = 0.0f;
}

void FilterOrder1_NEON::Initialize() {
    mMem.Allocate(kMemSize);
    mInitialized = mMem.Data() != nullptr;
}

void FilterOrder1_NEON::Deinitialize() {
    mMem.Free();
    mInitialized = false;
}

void FilterOrder1_NEON::SetCoeffsZ(float b0, float b1, float a1) {
    if (!mInitialized) return;
    float* m = mMem.Data();
    m[kB0] = b0;
    m[kB1] = b1;
    m[kA1] = a1;
}

void FilterOrder1_NEON::Process(float const* in, float* out, int n) {
    if (!mInitialized) return;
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
    if (!mInitialized) return;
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
    if (!mInitialized) return;
    float* m = mMem.Data();
    m[kB0] = b0;
    m[kB1] = b1;
    m[kB2] = b2;
    m[kA1] = a1;
    m[kA2] = a2;
}

void FilterOrder2_NEON::Process(float const* in, float* out, int n) {
    if (!mInitialized) return;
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
    if (!mInitialized) return;
    float* m = mMem.Data();
    m[kX1] = m[kX2] = m[kY1] = m[kY2] = 0.0f;
}

namespace {

typedef float Vec4 __attribute__((vector_size(16)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));

using F2 = FilterOrder2_NEON;

// Stages 2v and 2v + 1 of both cascades share vector v, lanes (left 2v,
// right 2v, left 2v+1, right 2v+1). At step t stage k filters sample t - 2k,
// whose input stage k - 1 made two steps before: a shift by two lanes of the
// output two steps old. Two steps apart, so that a vector waits on itself
// only every other step and the recursion through y1 sets the pace.
template <int V, bool kOdd, bool kStereo>
void Wavefront(F2* const* left, F2* const* right, int count, float const* inL, float const* inR, float* outL,
               float* outR, int n) {
    Vec4 b0[V], b1[V], b2[V], a1[V], a2[V], x1[V], x2[V], y1[V], y2[V];
    Int4 lag[V];  // twice the stage: the step of its first sample
    for (int v = 0; v < V; ++v) {
        for (int lane = 0; lane < 4; ++lane) {
            int const k = 2 * v + lane / 2;
            lag[v][lane] = 2 * k;
            F2* const f = k >= count ? nullptr : lane % 2 == 0 ? left[k] : kStereo ? right[k] : nullptr;
            float const* m = f != nullptr ? f->mMem.Data() : nullptr;
            b0[v][lane] = m != nullptr ? m[F2::kB0] : 0.0f;
            b1[v][lane] = m != nullptr ? m[F2::kB1] : 0.0f;
            b2[v][lane] = m != nullptr ? m[F2::kB2] : 0.0f;
            a1[v][lane] = m != nullptr ? m[F2::kA1] : 0.0f;
            a2[v][lane] = m != nullptr ? m[F2::kA2] : 0.0f;
            x1[v][lane] = m != nullptr ? m[F2::kX1] : 0.0f;
            x2[v][lane] = m != nullptr ? m[F2::kX2] : 0.0f;
            y1[v][lane] = m != nullptr ? m[F2::kY1] : 0.0f;
            y2[v][lane] = m != nullptr ? m[F2::kY2] : 0.0f;
        }
    }

    // Every stage busy: its previous outputs are its state.
    auto const step = [&](Vec4 input) {
        Vec4 x[V];
        x[0] = __builtin_shufflevector(input, y2[0], 2, 3, 4, 5);
        for (int v = 1; v < V; ++v) x[v] = __builtin_shufflevector(y2[v - 1], y2[v], 2, 3, 4, 5);
        for (int v = 0; v < V; ++v) {
            Vec4 const y = b0[v] * x[v] + b1[v] * x1[v] + b2[v] * x2[v] - a1[v] * y1[v] - a2[v] * y2[v];
            x2[v] = x1[v];
            x1[v] = x[v];
            y2[v] = y1[v];
            y1[v] = y;
        }
    };
    // Stages without a sample keep their state; what every lane made the
    // last two steps (p1, p2) feeds the next stages all the same.
    Vec4 p1[V], p2[V];
    auto const maskedStep = [&](Vec4 input, int t) {
        Vec4 x[V];
        x[0] = __builtin_shufflevector(input, p2[0], 2, 3, 4, 5);
        for (int v = 1; v < V; ++v) x[v] = __builtin_shufflevector(p2[v - 1], p2[v], 2, 3, 4, 5);
        for (int v = 0; v < V; ++v) {
            Vec4 const y = b0[v] * x[v] + b1[v] * x1[v] + b2[v] * x2[v] - a1[v] * y1[v] - a2[v] * y2[v];
            Int4 const on = (lag[v] <= t) & (lag[v] > t - n) & (lag[v] < 2 * count);
            x2[v] = on ? x1[v] : x2[v];
            x1[v] = on ? x[v] : x1[v];
            y2[v] = on ? y1[v] : y2[v];
            y1[v] = on ? y : y1[v];
            p2[v] = p1[v];
            p1[v] = y;
        }
    };
    // The last stage's lanes: the first pair of the last vector for an odd count.
    int const delay = 2 * (count - 1);
    auto const emit = [&](Vec4 const& y, int t) {
        int const j = t - delay;
        outL[j] = kOdd ? y[0] : y[2];
        if (kStereo) outR[j] = kOdd ? y[1] : y[3];
    };
    auto const input = [&](int t) { return t < n ? Vec4{0.0f, 0.0f, inL[t], kStereo ? inR[t] : 0.0f} : Vec4{}; };

    // Steps [delay, n) have every stage busy.
    int const steps = n + delay;
    int t = 0;
    for (int v = 0; v < V; ++v) p1[v] = y1[v], p2[v] = y2[v];
    for (; t < delay && t < steps; ++t) maskedStep(input(t), t);
    if (t < n) {
        for (; t < n; ++t) {
            step(Vec4{0.0f, 0.0f, inL[t], kStereo ? inR[t] : 0.0f});
            emit(y1[V - 1], t);
        }
        for (int v = 0; v < V; ++v) p1[v] = y1[v], p2[v] = y2[v];
    }
    for (; t < steps; ++t) {
        maskedStep(input(t), t);
        emit(p1[V - 1], t);
    }

    for (int v = 0; v < V; ++v)
        for (int lane = 0; lane < 4; ++lane) {
            int const k = 2 * v + lane / 2;
            F2* const f = k >= count ? nullptr : lane % 2 == 0 ? left[k] : kStereo ? right[k] : nullptr;
            if (f == nullptr) continue;
            float* m = f->mMem.Data();
            m[F2::kX1] = x1[v][lane];
            m[F2::kX2] = x2[v][lane];
            m[F2::kY1] = y1[v][lane];
            m[F2::kY2] = y2[v][lane];
        }
}

template <bool kStereo>
void WavefrontOf(F2* const* left, F2* const* right, int count, float const* const* in, float* const* out, int n) {
    float const* const inR = kStereo ? in[1] : nullptr;
    float* const outR = kStereo ? out[1] : nullptr;
    switch (count) {
        case 1: Wavefront<1, true, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
        case 2: Wavefront<1, false, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
        case 3: Wavefront<2, true, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
        default: Wavefront<2, false, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
    }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ORBEL_WIDE_CASCADE 1
// The same steps on 256-bit vectors, for processors that have them.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide {

typedef float VecW __attribute__((vector_size(32)));
typedef std::int32_t IntW __attribute__((vector_size(32)));
constexpr int kLanes = 8;

inline VecW Shift2(VecW a, VecW b) {
    return __builtin_shufflevector(a, b, 6, 7, 8, 9, 10, 11, 12, 13);
}

// As above with eight lanes: stages 4v to 4v + 3 share vector v.
template <int V, int kLastPair, bool kStereo>
void Wavefront(F2* const* left, F2* const* right, int count, float const* inL, float const* inR, float* outL,
               float* outR, int n) {
    VecW b0[V], b1[V], b2[V], a1[V], a2[V], x1[V], x2[V], y1[V], y2[V];
    IntW lag[V];  // twice the stage: the step of its first sample
    for (int v = 0; v < V; ++v) {
        for (int lane = 0; lane < kLanes; ++lane) {
            int const k = kLanes / 2 * v + lane / 2;
            lag[v][lane] = 2 * k;
            F2* const f = k >= count ? nullptr : lane % 2 == 0 ? left[k] : kStereo ? right[k] : nullptr;
            float const* m = f != nullptr ? f->mMem.Data() : nullptr;
            b0[v][lane] = m != nullptr ? m[F2::kB0] : 0.0f;
            b1[v][lane] = m != nullptr ? m[F2::kB1] : 0.0f;
            b2[v][lane] = m != nullptr ? m[F2::kB2] : 0.0f;
            a1[v][lane] = m != nullptr ? m[F2::kA1] : 0.0f;
            a2[v][lane] = m != nullptr ? m[F2::kA2] : 0.0f;
            x1[v][lane] = m != nullptr ? m[F2::kX1] : 0.0f;
            x2[v][lane] = m != nullptr ? m[F2::kX2] : 0.0f;
            y1[v][lane] = m != nullptr ? m[F2::kY1] : 0.0f;
            y2[v][lane] = m != nullptr ? m[F2::kY2] : 0.0f;
        }
    }

    // Every stage busy: its previous outputs are its state.
    auto const step = [&](VecW input) {
        VecW x[V];
        x[0] = Shift2(input, y2[0]);
        for (int v = 1; v < V; ++v) x[v] = Shift2(y2[v - 1], y2[v]);
        for (int v = 0; v < V; ++v) {
            VecW const y = b0[v] * x[v] + b1[v] * x1[v] + b2[v] * x2[v] - a1[v] * y1[v] - a2[v] * y2[v];
            x2[v] = x1[v];
            x1[v] = x[v];
            y2[v] = y1[v];
            y1[v] = y;
        }
    };
    // Stages without a sample keep their state; what every lane made the
    // last two steps (p1, p2) feeds the next stages all the same.
    VecW p1[V], p2[V];
    auto const maskedStep = [&](VecW input, int t) {
        VecW x[V];
        x[0] = Shift2(input, p2[0]);
        for (int v = 1; v < V; ++v) x[v] = Shift2(p2[v - 1], p2[v]);
        for (int v = 0; v < V; ++v) {
            VecW const y = b0[v] * x[v] + b1[v] * x1[v] + b2[v] * x2[v] - a1[v] * y1[v] - a2[v] * y2[v];
            IntW const on = (lag[v] <= t) & (lag[v] > t - n) & (lag[v] < 2 * count);
            x2[v] = on ? x1[v] : x2[v];
            x1[v] = on ? x[v] : x1[v];
            y2[v] = on ? y1[v] : y2[v];
            y1[v] = on ? y : y1[v];
            p2[v] = p1[v];
            p1[v] = y;
        }
    };
    // The last stage's lanes: the first pair of the last vector for an odd count.
    int const delay = 2 * (count - 1);
    auto const emit = [&](VecW const& y, int t) {
        int const j = t - delay;
        outL[j] = y[2 * kLastPair];
        if (kStereo) outR[j] = y[2 * kLastPair + 1];
    };
    auto const input = [&](int t) { VecW v{};
        if (t < n) v[kLanes - 2] = inL[t], v[kLanes - 1] = kStereo ? inR[t] : 0.0f;
        return v; };

    // Steps [delay, n) have every stage busy.
    int const steps = n + delay;
    int t = 0;
    for (int v = 0; v < V; ++v) p1[v] = y1[v], p2[v] = y2[v];
    for (; t < delay && t < steps; ++t) maskedStep(input(t), t);
    if (t < n) {
        for (; t < n; ++t) {
            step(input(t));
            emit(y1[V - 1], t);
        }
        for (int v = 0; v < V; ++v) p1[v] = y1[v], p2[v] = y2[v];
    }
    for (; t < steps; ++t) {
        maskedStep(input(t), t);
        emit(p1[V - 1], t);
    }

    for (int v = 0; v < V; ++v)
        for (int lane = 0; lane < kLanes; ++lane) {
            int const k = kLanes / 2 * v + lane / 2;
            F2* const f = k >= count ? nullptr : lane % 2 == 0 ? left[k] : kStereo ? right[k] : nullptr;
            if (f == nullptr) continue;
            float* m = f->mMem.Data();
            m[F2::kX1] = x1[v][lane];
            m[F2::kX2] = x2[v][lane];
            m[F2::kY1] = y1[v][lane];
            m[F2::kY2] = y2[v][lane];
        }
}

template <bool kStereo>
void WavefrontOf(F2* const* left, F2* const* right, int count, float const* const* in, float* const* out, int n) {
    float const* const inR = kStereo ? in[1] : nullptr;
    float* const outR = kStereo ? out[1] : nullptr;
    switch (count) {
        case 1: Wavefront<1, 0, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
        case 2: Wavefront<1, 1, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
        case 3: Wavefront<1, 2, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
        case 4: Wavefront<1, 3, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
        case 5: Wavefront<2, 0, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
        case 6: Wavefront<2, 1, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
        case 7: Wavefront<2, 2, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
        default: Wavefront<2, 3, kStereo>(left, right, count, in[0], inR, out[0], outR, n); break;
    }
}

}  // namespace wide
#pragma GCC pop_options

bool DetectWide() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
bool const gWide = DetectWide();
#endif

// Either the same buffer or no shared sample.
constexpr int kStagesPerPass = 4;

bool SameOrApart(float const* a, float const* b, int n) {
    return a == b || a + n <= b || b + n <= a;
}

bool Apart(float const* a, float const* b, int n) {
    return a + n <= b || b + n <= a;
}

void StageAfterStage(F2* const* stages, int count, float const* in, float* out, int n) {
    float const* src = in;
    for (int k = 0; k < count; ++k) {
        stages[k]->Process(src, out, n);
        src = out;
    }
    if (src == in && in != out) std::memmove(out, in, sizeof(float) * static_cast<unsigned>(n));
}

}  // namespace

void ProcessPair(FilterOrder1_NEON& left, FilterOrder1_NEON& right, float const* const* in, float* const* out, int n) {
    using F1 = FilterOrder1_NEON;
    // Each side reads only its own input before it writes: anything else runs one after the other.
    if (n <= 0) return;
    if (!left.IsInitialized() || !right.IsInitialized() || !SameOrApart(in[0], out[0], n) ||
        !SameOrApart(in[1], out[1], n) || !Apart(in[1], out[0], n) || !Apart(out[0], out[1], n) ||
        !(in[0] == out[1] || Apart(in[0], out[1], n))) {
        left.Process(in[0], out[0], n);
        right.Process(in[1], out[1], n);
        return;
    }
    float* const l = left.mMem.Data();
    float* const r = right.mMem.Data();
    Vec4 const b0 = {l[F1::kB0], r[F1::kB0], 0.0f, 0.0f};
    Vec4 const b1 = {l[F1::kB1], r[F1::kB1], 0.0f, 0.0f};
    Vec4 const a1 = {l[F1::kA1], r[F1::kA1], 0.0f, 0.0f};
    Vec4 x1 = {l[F1::kX1], r[F1::kX1], 0.0f, 0.0f};
    Vec4 y1 = {l[F1::kY1], r[F1::kY1], 0.0f, 0.0f};
    float const* const inL = in[0];
    float const* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    for (int i = 0; i < n; ++i) {
        Vec4 const x = {inL[i], inR[i], 0.0f, 0.0f};
        Vec4 const y = b0 * x + b1 * x1 - a1 * y1;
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

void ProcessCascade(FilterOrder2_NEON* const* left, FilterOrder2_NEON* const* right, int count,
                    float const* const* in, float* const* out, int n) {
    if (n <= 0) return;
    bool const stereo = right != nullptr;
    // Left and right interleave and each pass reads the last one's output, so
    // the sides may share no buffer but their own input and output.
    bool fast = count > 0 && SameOrApart(in[0], out[0], n);
    if (stereo)
        fast = fast && SameOrApart(in[1], out[1], n) && Apart(in[1], out[0], n) && Apart(out[0], out[1], n) &&
               (in[0] == out[1] || Apart(in[0], out[1], n));
    for (int k = 0; fast && k < count; ++k)
        fast = left[k]->IsInitialized() && (!stereo || right[k]->IsInitialized());
    if (!fast) {
        StageAfterStage(left, count, in[0], out[0], n);
        if (stereo) StageAfterStage(right, count, in[1], out[1], n);
        return;
    }
    // Four stages a pass (eight on wide vectors): more state than that no
    // longer fits the registers.
    float const* src[2] = {in[0], stereo ? in[1] : nullptr};
    for (int k = 0; k < count;) {
        int stages = std::min(kStagesPerPass, count - k);
#ifdef ORBEL_WIDE_CASCADE
        // Up to four stages are as quick on narrow vectors.
        if (gWide && count - k > kStagesPerPass) {
            stages = std::min(2 * kStagesPerPass, count - k);
            if (stereo) wide::WavefrontOf<true>(left + k, right + k, stages, src, out, n);
            else wide::WavefrontOf<false>(left + k, nullptr, stages, src, out, n);
        } else
#endif
        {
            if (stereo) WavefrontOf<true>(left + k, right + k, stages, src, out, n);
            else WavefrontOf<false>(left + k, nullptr, stages, src, out, n);
        }
        k += stages;
        src[0] = out[0];
        src[1] = stereo ? out[1] : nullptr;
    }
}

}  // namespace Orbel::Tessel::TK::Filter
