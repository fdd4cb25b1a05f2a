#pragma once
// The engine's side-by-side arithmetic: float and int lanes in vectors,
// loaded and stored without alignment, and the four-point interpolation.
// narrow:: holds one channel of four frames to a 128-bit vector; wide:: (where
// ORBEL_TK_WIDE_VECTORS is defined, to be called only when WideVectors()) holds
// both channels of four frames to a 256-bit one. Both include the same kernels
// (LaneKernels.inc), so the lane arithmetic is the same bit for bit.

#include <cstdint>
#include <cstring>

#include "tessel/tk/VectorWidth.h"

namespace Orbel::Tessel::TK::Lanes {

typedef float Vec4 __attribute__((vector_size(16)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));

inline Vec4 Load4(float const* p) {
    Vec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Int4 Load4(std::int32_t const* p) {
    Int4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store4(float* p, Vec4 v) { std::memcpy(p, &v, sizeof v); }

inline void Store4(std::int32_t* p, Int4 v) { std::memcpy(p, &v, sizeof v); }

inline Vec4 Abs(Vec4 v) { return (Vec4)((Int4)v & 0x7fffffff); }

namespace narrow {

typedef Vec4 Vec;
typedef Int4 IntV;
constexpr int kLanes = 4;

inline Vec Load(float const* p) { return Load4(p); }
inline IntV Load(std::int32_t const* p) { return Load4(p); }
inline void Store(float* p, Vec v) { Store4(p, v); }
inline void Store(std::int32_t* p, IntV v) { Store4(p, v); }

// Four frames of one channel: the points of a frame, then a transpose.
inline Vec Gather(float const* const* channels, int at) { return Load4(channels[0] + at); }
inline Vec Spread(Vec4 frames) { return frames; }
inline Vec LoadChannels(float const* const* channels, int j) { return Load4(channels[0] + j); }
inline void StoreChannels(float* const* channels, int j, Vec v) { Store4(channels[0] + j, v); }
inline void Transpose(Vec f0, Vec f1, Vec f2, Vec f3, Vec& p0, Vec& p1, Vec& p2, Vec& p3) {
    Vec const lo01 = __builtin_shufflevector(f0, f1, 0, 4, 1, 5), hi01 = __builtin_shufflevector(f0, f1, 2, 6, 3, 7);
    Vec const lo23 = __builtin_shufflevector(f2, f3, 0, 4, 1, 5), hi23 = __builtin_shufflevector(f2, f3, 2, 6, 3, 7);
    p0 = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
    p1 = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
    p2 = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
    p3 = __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7);
}

#include "tessel/tk/LaneKernels.inc"

}  // namespace narrow

#ifdef ORBEL_TK_WIDE_VECTORS
#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide {

typedef float Vec __attribute__((vector_size(32)));
typedef std::int32_t IntV __attribute__((vector_size(32)));
constexpr int kLanes = 8;

inline Vec Load(float const* p) {
    Vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline IntV Load(std::int32_t const* p) {
    IntV v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(float* p, Vec v) { std::memcpy(p, &v, sizeof v); }
inline void Store(std::int32_t* p, IntV v) { std::memcpy(p, &v, sizeof v); }

// Four frames of both channels: left in lanes 0..3, right in 4..7.
inline Vec Gather(float const* const* channels, int at) {
    return __builtin_shufflevector(Load4(channels[0] + at), Load4(channels[1] + at), 0, 1, 2, 3, 4, 5, 6, 7);
}
inline Vec Spread(Vec4 frames) { return __builtin_shufflevector(frames, frames, 0, 1, 2, 3, 0, 1, 2, 3); }
inline Vec LoadChannels(float const* const* channels, int j) { return Gather(channels, j); }
inline void StoreChannels(float* const* channels, int j, Vec v) {
    Store4(channels[0] + j, __builtin_shufflevector(v, v, 0, 1, 2, 3));
    Store4(channels[1] + j, __builtin_shufflevector(v, v, 4, 5, 6, 7));
}
inline void Transpose(Vec f0, Vec f1, Vec f2, Vec f3, Vec& p0, Vec& p1, Vec& p2, Vec& p3) {
    Vec const lo01 = __builtin_shufflevector(f0, f1, 0, 8, 1, 9, 4, 12, 5, 13);
    Vec const hi01 = __builtin_shufflevector(f0, f1, 2, 10, 3, 11, 6, 14, 7, 15);
    Vec const lo23 = __builtin_shufflevector(f2, f3, 0, 8, 1, 9, 4, 12, 5, 13);
    Vec const hi23 = __builtin_shufflevector(f2, f3, 2, 10, 3, 11, 6, 14, 7, 15);
    p0 = __builtin_shufflevector(lo01, lo23, 0, 1, 8, 9, 4, 5, 12, 13);
    p1 = __builtin_shufflevector(lo01, lo23, 2, 3, 10, 11, 6, 7, 14, 15);
    p2 = __builtin_shufflevector(hi01, hi23, 0, 1, 8, 9, 4, 5, 12, 13);
    p3 = __builtin_shufflevector(hi01, hi23, 2, 3, 10, 11, 6, 7, 14, 15);
}

#include "tessel/tk/LaneKernels.inc"

}  // namespace wide
#pragma GCC pop_options
#endif

}  // namespace Orbel::Tessel::TK::Lanes
