#pragma once
// Small arithmetic shared by the knobs, levels and cursors.

#include <cmath>

namespace ux_film {

// p within lo..hi; an empty range (hi below lo) and NaN give lo.
inline float limit(float p, float lo, float hi) {
    if (!(p > lo))
        return lo;
    return p < hi ? p : (hi > lo ? hi : lo);
}

// Halves away from zero.
inline float nearest(float x) { return std::round(x); }

// a / b, or 0 when there is nothing to divide by (a film of one frame or none).
inline float ratioOr0(float a, float b) { return b > 0 ? a / b : 0; }

}  // namespace ux_film
