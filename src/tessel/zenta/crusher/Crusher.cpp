#include "tessel/zenta/crusher/Crusher.h"

#include <xmmintrin.h>

#include <algorithm>
#include <bit>

#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Crusher {

void Module::Reset() {
    mCounter = 0;
    mHeld = 0.0f;
}

void Module::Gain(float dB) { mGain = TK::dB2Linear(dB); }

void Module::Decimation(int n) {
    mDecimation = std::max(n, 1);
    mCounter = 0;
}

void Module::Resolution(int bits) {
    int const drop = 16 - std::clamp(bits, 1, 16);
    mMask = (0xFFFF >> drop) << drop;
}

int Module::GetResolution() const { return 16 - std::countr_zero(static_cast<unsigned>(mMask)); }

namespace {

// Written so that NaN clips to -1 rather than reaching the integer cast.
inline float Clip(float a) { return !(a > -1.0f) ? -1.0f : (a >= 1.0f ? 1.0f : a); }

inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// Clip on four values, lane by lane.
inline __m128 Clip4(__m128 a) {
    __m128 const one = _mm_set1_ps(1.0f);
    return Select(_mm_cmpgt_ps(a, _mm_set1_ps(-1.0f)), Select(_mm_cmpge_ps(a, one), one, a), _mm_set1_ps(-1.0f));
}

constexpr int kChunk = 64;

}  // namespace

void Module::Process(float const* in, float* out, int n) {
    // State in locals: the stores to out could otherwise be this module's own fields.
    float const gain = mGain;
    int const decimation = mDecimation, mask = mMask;
    int counter = mCounter;
    float held = mHeld;
    // A gain of 20 dB clips music at random, so the clipping is done ahead,
    // four samples at a time without a branch.
    alignas(16) float clipped[kChunk];
    __m128 const g = _mm_set1_ps(gain);
    for (int done = 0; done < n; done += kChunk) {
        int const k = n - done < kChunk ? n - done : kChunk;
        int i = 0;
        for (; i + 4 <= k; i += 4)
            _mm_store_ps(clipped + i, Clip4(_mm_mul_ps(g, _mm_loadu_ps(in + done + i))));
        for (; i < k; ++i)
            clipped[i] = Clip(gain * in[done + i]);
        for (i = 0; i < k; ++i) {
            if (++counter >= decimation) {
                counter = 0;
                int const code = static_cast<int>((clipped[i] * 0.5f + 0.5f) * 65535.0f) & mask;
                held = static_cast<float>(code - 32767) * 3.0518509e-5f;
            }
            out[done + i] = held;
        }
    }
    mCounter = counter;
    mHeld = held;
}

void Stereo::Process(float const** in, float** out, int n) {
    mLeft.Process(in[0], out[0], n);
    mRight.Process(in[1], out[1], n);
}

void Stereo::Gain(float dB) { Both(&Module::Gain, dB); }

void Stereo::Decimation(int n) { Both(&Module::Decimation, n); }

void Stereo::Resolution(int bits) { Both(&Module::Resolution, bits); }

}  // namespace Orbel::Tessel::FX::Zenta::Crusher
