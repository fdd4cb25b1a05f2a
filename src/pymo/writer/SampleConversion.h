#pragma once
#include <cstdint>

namespace Pymo {

// x * 32767 truncated toward zero and limited to -32767..32767, so -32768 is
// never written; NaN becomes 0.
inline std::int16_t FloatToInt16(float x) {
    double const v = static_cast<double>(x) * 32767.0;
    if (v >= 32767.0)
        return 32767;
    if (v <= -32767.0)
        return -32767;
    if (v != v)
        return 0;
    return static_cast<std::int16_t>(v);
}

// Converts and interleaves `frames` frames of channels[0] (left) and
// channels[1] (right) into out (2 * frames samples).
inline void ConvertInterleaved16(float* const* channels, unsigned long long frames, std::int16_t* out) {
    float const* left = channels[0];
    float const* right = channels[1];
    for (unsigned long long i = 0; i < frames; ++i) {
        out[2 * i] = FloatToInt16(left[i]);
        out[2 * i + 1] = FloatToInt16(right[i]);
    }
}

}  // namespace Pymo
