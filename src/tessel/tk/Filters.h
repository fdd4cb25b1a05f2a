#pragma once
// First- and second-order recursive filters (direct form I):
//   y = b0 x + b1 x1 - a1 y1                      (first order)
//   y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2      (second order)
// The plain forms start as pass-through; the aligned forms keep state and
// coefficients in one 16-byte-aligned block and output zeros until given
// coefficients. Both compute the same recursion bit for bit.

#include "tessel/tk/AlignedBuffer.h"

namespace Orbel::Tessel::TK::Filter {

struct FilterOrder1 {
    float b0 = 1.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    void SetCoeffsZ(float nb0, float nb1, float na1) {
        b0 = nb0;
        b1 = nb1;
        a1 = na1;
    }
    void Reset() {
        x1 = 0.0f;
        y1 = 0.0f;
    }
};

struct FilterOrder2 {
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;

    void SetCoeffsZ(float nb0, float nb1, float nb2, float na1, float na2);
    // in and out may be the same buffer.
    void Process(float const* in, float* out, int n);
    void Reset();
};

class FilterOrder1_NEON {
public:
    // Each value sits in the first lane of a pair, so one vector load takes two.
    enum Slot { kX1 = 0, kY1 = 2, kB1 = 4, kA1 = 6, kB0 = 8, kMemSize = 10 };

    FilterOrder1_NEON() = default;
    FilterOrder1_NEON(FilterOrder1_NEON const&) = delete;
    FilterOrder1_NEON& operator=(FilterOrder1_NEON const&) = delete;

    void Initialize();
    void Deinitialize();
    void SetCoeffsZ(float b0, float b1, float a1);
    void Process(float const* in, float* out, int n);
    void Reset();
    bool IsInitialized() const { return mInitialized; }

    bool mInitialized = false;
    AlignedBuffer<float> mMem;
};

class FilterOrder2_NEON {
public:
    enum Slot { kX1 = 0, kY1 = 2, kX2 = 4, kY2 = 6, kB1 = 8, kA1 = 10, kB2 = 12, kA2 = 14, kB0 = 16, kMemSize = 18 };

    FilterOrder2_NEON() = default;
    FilterOrder2_NEON(FilterOrder2_NEON const&) = delete;
    FilterOrder2_NEON& operator=(FilterOrder2_NEON const&) = delete;

    void Initialize();
    void Deinitialize();
    void SetCoeffsZ(float b0, float b1, float b2, float a1, float a2);
    void Process(float const* in, float* out, int n);
    void Reset();
    bool IsInitialized() const { return mInitialized; }

    bool mInitialized = false;
    AlignedBuffer<float> mMem;
};

// left on in[0] into out[0] and right on in[1] into out[1], in place or not,
// side by side: bit for bit what each one's Process gives.
void ProcessPair(FilterOrder1_NEON& left, FilterOrder1_NEON& right, float const* const* in, float* const* out, int n);

// Runs left[0..count) in series on in[0] into out[0], and right[0..count) on
// in[1] into out[1] (right null: the left cascade alone), in place or not.
// Bit for bit what each stage's Process gives stage after stage: the stages
// run samples apart, so their recursions overlap instead of queueing.
void ProcessCascade(FilterOrder2_NEON* const* left, FilterOrder2_NEON* const* right, int count, float const* const* in,
                    float* const* out, int n);

}  // namespace Orbel::Tessel::TK::Filter
