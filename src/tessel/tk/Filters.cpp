#include "tessel/tk/Filters.h"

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

}  // namespace Orbel::Tessel::TK::Filter
