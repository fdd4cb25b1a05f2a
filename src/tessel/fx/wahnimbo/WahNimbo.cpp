/*
 * Filters audio through a low-pass and then a high-pass whose coefficients come from tables built
 * once per sample rate. Wah sets a target, and each block sweeps the position towards it,
 * switching table entries as it goes. Process handles one channel; ProcessStereo runs two modules
 * in SSE lanes with the same sweep and history rules. SetSampleRate must have built the tables
 * first, since with empty tables the audio is passed through.
 */
#include "tessel/fx/wahnimbo/WahNimbo.h"

#include <xmmintrin.h>

#include <cstring>

#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::WahNimbo {

namespace {

float const gcTrimOut = TK::dB2Linear(5.0f);

int Index(float position) {
    // Truncates, so 0.5 gives 31 and setting 63 needs the full 1.0. The clamp also covers a sweep
    // whose accumulated rounding runs slightly past either end.
    int const i = static_cast<int>(position * 63.0f);
    return i < 0 ? 0 : (i > 63 ? 63 : i);
}

}  // namespace

void Module::SetSampleRate(float hz) {
    if (hz == mSampleRate && !mLowPassTable.empty())
        return;
    mSampleRate = hz;
    PrepareCoeffs();
}

void Module::PrepareCoeffs() {
    // Without a positive rate the tables stay as they were; if they were empty, Process keeps
    // copying its input.
    if (!(mSampleRate > 0.0f))
        return;
    mLowPassTable.resize(kNumSettings);
    mHighPassTable.resize(kNumSettings);
    for (int i = 0; i < kNumSettings; ++i) {
        float const x = static_cast<float>(i) / 63.0f;
        // Squaring x packs the settings closer together at the low end. Setting 31 gives about 591
        // Hz for the low-pass and 0.95 times that, 561 Hz, for the high-pass.
        float const f = x * x * 1200.0f + 300.0f;
        float b[3], a[2];
        TK::Filter::MakeRBJLowPass(b, a, 1.0f, f, 4.0f, mSampleRate);
        mLowPassTable[i] = {b[0], b[1], b[2], a[0], a[1]};
        TK::Filter::MakeRBJHighPass(b, a, 1.0f, 0.95f * f, 1.0f, mSampleRate);
        mHighPassTable[i] = {b[0], b[1], b[2], a[0], a[1]};
    }
}

// NaN fails the first comparison and becomes 0.
void Module::Wah(float position) { mTarget = position >= 0.0f ? (position <= 1.0f ? position : 1.0f) : 0.0f; }

// Leaves the block's last setting in the filter objects. Both tables must be filled and index must
// lie in 0..63.
void Module::Select(int index) {
    Coeffs const& lp = mLowPassTable[index];
    Coeffs const& hp = mHighPassTable[index];
    mLowPass.SetCoeffsZ(lp.b0, lp.b1, lp.b2, lp.a1, lp.a2);
    mHighPass.SetCoeffsZ(hp.b0, hp.b1, hp.b2, hp.a1, hp.a2);
}

// The position walks from mCurrent to mTarget across the block, one step a
// sample; a still position keeps one setting. Either way the setting is picked
// per sample as Index(position) and loaded only when it changes.
void Module::Sweep(int n, float& position, float& step) const {
    // Going from 0.2 to 0.8 in 4 samples gives a step of 0.15 and positions 0.2, 0.35, 0.5 and
    // 0.65. The target itself is where the next block starts. n must be above zero for the
    // division.
    if (mCurrent != mTarget) {
        position = mCurrent;
        step = (mTarget - mCurrent) / static_cast<float>(n);
    } else {
        position = mTarget;
        step = 0.0f;
    }
}

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0)
        return;
    if (mLowPassTable.empty()) {
        if (in != out)
            std::memmove(out, in, sizeof(float) * static_cast<unsigned>(n));
        return;
    }
    float g, step;
    Sweep(n, g, step);
    TK::Filter::FilterOrder2& lp = mLowPass;
    TK::Filter::FilterOrder2& hp = mHighPass;
    // The history lives in locals during the loop and is stored back afterwards, so it carries
    // across both setting changes and block borders.
    float lx1 = lp.x1, lx2 = lp.x2, ly1 = lp.y1, ly2 = lp.y2;
    float hx1 = hp.x1, hx2 = hp.x2, hy1 = hp.y1, hy2 = hp.y2;
    // No real index is -1, so the first sample always loads its coefficients.
    int current = -1;
    Coeffs l{}, h{};
    for (int i = 0; i < n; ++i) {
        int const index = Index(g);
        g += step;
        if (index != current) {
            current = index;
            l = mLowPassTable[static_cast<std::size_t>(index)];
            h = mHighPassTable[static_cast<std::size_t>(index)];
        }
        float const x = in[i];
        float const y = l.b0 * x + l.b1 * lx1 + l.b2 * lx2 - l.a1 * ly1 - l.a2 * ly2;
        lx2 = lx1;
        lx1 = x;
        ly2 = ly1;
        ly1 = y;
        // The high-pass takes the low-pass output y as its input, which is why y goes into hx1
        // below.
        float const z = h.b0 * y + h.b1 * hx1 + h.b2 * hx2 - h.a1 * hy1 - h.a2 * hy2;
        hx2 = hx1;
        hx1 = y;
        hy2 = hy1;
        hy1 = z;
        out[i] = z * gcTrimOut;
    }
    lp.x1 = lx1, lp.x2 = lx2, lp.y1 = ly1, lp.y2 = ly2;
    hp.x1 = hx1, hp.x2 = hx2, hp.y1 = hy1, hp.y2 = hy2;
    Select(current);
    // Landing exactly on the target drops any rounding from the added steps and lets the next
    // block hold still.
    mCurrent = mTarget;
}

namespace {

// One biquad per lane: lane 0 the left module's, lane 1 the right's.
struct Lanes {
    // The other members copy b0, so it must stay declared first.
    __m128 b0 = _mm_setzero_ps(), b1 = b0, b2 = b0, a1 = b0, a2 = b0;
    __m128 x1 = b0, x2 = b0, y1 = b0, y2 = b0;

    void Load(TK::Filter::FilterOrder2 const& l, TK::Filter::FilterOrder2 const& r) {
        x1 = _mm_setr_ps(l.x1, r.x1, 0.0f, 0.0f);
        x2 = _mm_setr_ps(l.x2, r.x2, 0.0f, 0.0f);
        y1 = _mm_setr_ps(l.y1, r.y1, 0.0f, 0.0f);
        y2 = _mm_setr_ps(l.y2, r.y2, 0.0f, 0.0f);
    }
    void Set(Module::Coeffs const& l, Module::Coeffs const& r) {
        b0 = _mm_setr_ps(l.b0, r.b0, 0.0f, 0.0f);
        b1 = _mm_setr_ps(l.b1, r.b1, 0.0f, 0.0f);
        b2 = _mm_setr_ps(l.b2, r.b2, 0.0f, 0.0f);
        a1 = _mm_setr_ps(l.a1, r.a1, 0.0f, 0.0f);
        a2 = _mm_setr_ps(l.a2, r.a2, 0.0f, 0.0f);
    }
    // Advances both channels by one sample. Each older value is moved down before the newer one
    // replaces it; unused lanes 2 and 3 stay at zero for finite coefficients.
    __m128 Step(__m128 x) {
        __m128 const y =
            _mm_sub_ps(_mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, x), _mm_mul_ps(b1, x1)), _mm_mul_ps(b2, x2)),
                                  _mm_mul_ps(a1, y1)),
                       _mm_mul_ps(a2, y2));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void Store(TK::Filter::FilterOrder2& l, TK::Filter::FilterOrder2& r) const {
        alignas(16) float v[4][4];
        _mm_store_ps(v[0], x1);
        _mm_store_ps(v[1], x2);
        _mm_store_ps(v[2], y1);
        _mm_store_ps(v[3], y2);
        l.x1 = v[0][0], l.x2 = v[1][0], l.y1 = v[2][0], l.y2 = v[3][0];
        r.x1 = v[0][1], r.x2 = v[1][1], r.y1 = v[2][1], r.y2 = v[3][1];
    }
};

}  // namespace

void Module::ProcessStereo(Module& left, Module& right, float const* const* in, float* const* out, int n) {
    if (n <= 0)
        return;
    // If either side lacks tables, each module runs alone, so one can still filter while the other
    // copies.
    if (left.mLowPassTable.empty() || right.mLowPassTable.empty()) {
        left.Process(in[0], out[0], n);
        right.Process(in[1], out[1], n);
        return;
    }
    float gL, stepL, gR, stepR;
    left.Sweep(n, gL, stepL);
    right.Sweep(n, gR, stepR);
    Lanes lp, hp;
    lp.Load(left.mLowPass, right.mLowPass);
    hp.Load(left.mHighPass, right.mHighPass);
    __m128 const trim = _mm_set1_ps(gcTrimOut);
    float const* inL = in[0];
    float const* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    int currentL = -1, currentR = -1;
    for (int i = 0; i < n; ++i) {
        int const indexL = Index(gL);
        int const indexR = Index(gR);
        gL += stepL;
        gR += stepR;
        // Set fills both lanes at once, so a change on either side reloads both.
        if (indexL != currentL || indexR != currentR) {
            currentL = indexL;
            currentR = indexR;
            lp.Set(left.mLowPassTable[static_cast<std::size_t>(indexL)],
                   right.mLowPassTable[static_cast<std::size_t>(indexR)]);
            hp.Set(left.mHighPassTable[static_cast<std::size_t>(indexL)],
                   right.mHighPassTable[static_cast<std::size_t>(indexR)]);
        }
        __m128 const x = _mm_unpacklo_ps(_mm_load_ss(inL + i), _mm_load_ss(inR + i));
        // The low-pass result feeds the high-pass within the same sample, as in Process.
        __m128 const z = _mm_mul_ps(hp.Step(lp.Step(x)), trim);
        _mm_store_ss(outL + i, z);
        // A single store writes lane 0, so the right channel is first copied there from lane 1.
        _mm_store_ss(outR + i, _mm_shuffle_ps(z, z, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    lp.Store(left.mLowPass, right.mLowPass);
    hp.Store(left.mHighPass, right.mHighPass);
    // n is above zero, so both indices were set by the loop and are valid here.
    left.Select(currentL);
    right.Select(currentR);
    left.mCurrent = left.mTarget;
    right.mCurrent = right.mTarget;
}

}  // namespace Orbel::Tessel::FX::WahNimbo
