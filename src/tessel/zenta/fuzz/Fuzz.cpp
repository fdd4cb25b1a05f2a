/*
 * Amplifies and low-passes the signal in one first-order filter, then bends it through a 21-point
 * clipping curve. The parameter setters store their value and call UpdateTone, which folds drive,
 * boost, cutoff and sample rate into one set of coefficients. Module::Process filters into the
 * output buffer and clips it there. Stereo::Process runs both filters in SSE lanes directly on the
 * state held by the two modules, then clips each side separately.
 */
#include "tessel/zenta/fuzz/Fuzz.h"

#include <xmmintrin.h>

#include <array>
#include <cmath>

#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Fuzz {

namespace {

// Has to stay above gcClipperTable: namespace-scope objects of one source file are initialised in
// order of definition, and the table multiplies by this value.
float const gcOutLevel = TK::dB2Linear(-9.0f);

// -1..1 in steps of 0.1.
std::array<float, 21> const gcClipperTable = [] {
    // Entry k stands for the input -1 + 0.1k, and its angle is that input times pi/2. Entry 5 is
    // the input -0.5, hence sin(-pi/4), about -0.707 of the output level.
    float const angles[10] = {-1.5707964f,  -1.4137167f,  -1.2566371f,  -1.0995574f,  -0.94247788f,
                              -0.78539819f, -0.62831855f, -0.47123894f, -0.31415927f, -0.15707964f};
    std::array<float, 21> t{};
    for (int k = 0; k < 10; ++k)
        t[k] = gcOutLevel * std::sin(angles[k]);
    t[10] = 0.0f;
    // The positive side is a straight line up to 0.5 at entry 15. Entry 16, the input 0.6, meets
    // the flat part at 0.6, so the curve has no jump there.
    for (int k = 11; k <= 15; ++k)
        t[k] = gcOutLevel * (0.1f * static_cast<float>(k - 10));
    for (int k = 16; k <= 20; ++k)
        t[k] = gcOutLevel * 0.6f;
    return t;
}();

// NaN fails the first comparison and becomes 0.
float Clamp01(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

}  // namespace

void Module::Initialize() {
    mToneFilter.Initialize();
    mClipper.Initialize(gcClipperTable.data(), static_cast<unsigned>(gcClipperTable.size()), -1.0f, 1.0f, 0.0f, 0.0f);
    mInitialized = true;
    // Loads the design for a sample rate that was set before Initialize; without a positive rate
    // the call does nothing.
    UpdateTone();
}

void Module::Deinitialize() {
    mClipper.Deinitialize();
    mToneFilter.Deinitialize();
    mInitialized = false;
}

void Module::SetSampleRate(float hz) {
    if (hz == mSampleRate)
        return;
    mSampleRate = hz;
    UpdateTone();
}

void Module::Reset() { mToneFilter.Reset(); }

void Module::Boost(bool on) {
    mBoost = on ? 1.0f : 0.0f;
    UpdateTone();
}

void Module::Cutoff(float cutoff) {
    mCutoff = Clamp01(cutoff);
    UpdateTone();
}

void Module::Drive(float drive) {
    float const d = Clamp01(drive);
    // The square makes the control gentle at the bottom: 0 gives 6 dB, 0.5 gives 8.25 dB and 1
    // gives 15 dB.
    mDriveGain = TK::dB2Linear(9.0f * d * d + 6.0f);
    UpdateTone();
}

void Module::UpdateTone() {
    // Written as a negation so that a NaN rate is turned away too.
    if (!(mSampleRate > 0.0f))
        return;
    float b[2], a[1];
    // Drive and boost become the filter's own gain, so no separate multiplication is needed in the
    // audio loop. Boost doubles the gain, about 6 dB.
    float const gain = mDriveGain * (mBoost != 0.0f ? 2.0f : 1.0f);
    // The cube spreads out the low end: cutoff 0 gives 800 Hz, 0.5 gives 2200 Hz and 1 gives 12000
    // Hz.
    float const corner = mCutoff * mCutoff * mCutoff * 11200.0f + 800.0f;
    TK::Filter::MakeAnalogLowPass(b, a, gain, corner, mSampleRate);
    mToneFilter.SetCoeffsZ(b[0], b[1], a[0]);
}

namespace {

// The input held at +-1 (the curve is flat past it, so this changes nothing),
// a NaN made 0, so a NaN or infinity never reaches the curve's bin index.
inline float Hold(float v) { return v >= -1.0f ? (v <= 1.0f ? v : 1.0f) : (v < -1.0f ? -1.0f : 0.0f); }

}  // namespace

namespace {

inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// Hold on four values, lane by lane.
inline __m128 Hold4(__m128 v) {
    __m128 const one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f);
    __m128 const inside = Select(_mm_cmple_ps(v, one), v, one);
    // NaN fails every comparison here, so it ends as 0: the value 2 becomes 1, -3 becomes -1, and
    // a NaN lane takes the zero left by this mask.
    __m128 const below = _mm_and_ps(_mm_cmplt_ps(v, minusOne), minusOne);
    return Select(_mm_cmpge_ps(v, minusOne), inside, below);
}

}  // namespace

// Music driven into the curve crosses its ends at random, so neither the hold
// nor the curve may branch on the value. A held value lies within the curve's
// ends, where its inner form gives what Evaluate gives: at either end the
// offset from the end bin is 0 whatever the slope.
void Module::Clip(float* io, int n) const {
    TK::LinearInterpCurve const& c = mClipper;
    int const last = c.mNumPointsMinus1;
    // The fast path below is valid only if the curve ends exactly at the hold's limits.
    // mInitialized is tested first, so the bins are not touched before they exist.
    bool const held =
        c.mInitialized && c.mXMin == -1.0f && c.mXMax == 1.0f && c.mpBins[0].x == -1.0f && c.mpBins[last].x == 1.0f;
    if (!held) {
        for (int i = 0; i < n; ++i)
            io[i] = c.Evaluate(Hold(io[i]));
        return;
    }
    int i = 0;
    // Ten samples take two passes of four, and the scalar loop handles the remaining two.
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(io + i, Hold4(_mm_loadu_ps(io + i)));
    for (; i < n; ++i)
        io[i] = Hold(io[i]);
    TK::LinearInterpCurve::Bin const* bins = c.mpBins.get();
    float const xMin = c.mXMin, scale = c.mXRangeInv;
    for (i = 0; i < n; ++i) {
        float const x = io[i];
        // Truncation acts as a floor because the hold keeps x at or above xMin. The cap on the
        // next line keeps a product that rounds too high inside the table.
        int k = static_cast<int>((x - xMin) * scale);
        k = k > last ? last : k;
        TK::LinearInterpCurve::Bin const& bin = bins[k];
        io[i] = bin.y + (x - bin.x) * bin.slope;
    }
}

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0)
        return;
    mToneFilter.Process(in, out, n);
    Clip(out, n);
}

// The two tone filters side by side in SSE lanes, then each channel's clipping.
void Stereo::Process(float const** in, float** out, int n) {
    if (n <= 0)
        return;
    TK::Filter::FilterOrder1_NEON& fl = mLeft.mToneFilter;
    TK::Filter::FilterOrder1_NEON& fr = mRight.mToneFilter;
    // The code below reads coefficients and history straight from the filters' memory, so both
    // must be initialised; otherwise each side takes the mono path.
    if (!fl.IsInitialized() || !fr.IsInitialized()) {
        mLeft.Process(in[0], out[0], n);
        mRight.Process(in[1], out[1], n);
        return;
    }
    using F = TK::Filter::FilterOrder1_NEON;
    float* ml = fl.mMem.Data();
    float* mr = fr.mMem.Data();
    __m128 const b0 = _mm_setr_ps(ml[F::kB0], mr[F::kB0], 0.0f, 0.0f);
    __m128 const b1 = _mm_setr_ps(ml[F::kB1], mr[F::kB1], 0.0f, 0.0f);
    __m128 const a1 = _mm_setr_ps(ml[F::kA1], mr[F::kA1], 0.0f, 0.0f);
    __m128 x1 = _mm_setr_ps(ml[F::kX1], mr[F::kX1], 0.0f, 0.0f);
    __m128 y1 = _mm_setr_ps(ml[F::kY1], mr[F::kY1], 0.0f, 0.0f);
    float const* inL = in[0];
    float const* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (int i = 0; i < n; ++i) {
        // Both inputs are loaded before either output is stored, which lets a block be processed
        // in place. Left sits in lane 0, right in lane 1, and the upper lanes stay unused.
        __m128 const x = _mm_unpacklo_ps(_mm_load_ss(inL + i), _mm_load_ss(inR + i));
        __m128 const y = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(b0, x), _mm_mul_ps(b1, x1)), _mm_mul_ps(a1, y1));
        x1 = x;
        y1 = y;
        _mm_store_ss(outL + i, y);
        _mm_store_ss(outR + i, _mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    alignas(16) float x[4], y[4];
    _mm_store_ps(x, x1);
    _mm_store_ps(y, y1);
    // The last input and output go back to each filter, so the next block continues without a
    // break whichever path it takes.
    ml[F::kX1] = x[0];
    ml[F::kY1] = y[0];
    mr[F::kX1] = x[1];
    mr[F::kY1] = y[1];
    mLeft.Clip(outL, n);
    mRight.Clip(outR, n);
}

void Stereo::Boost(bool on) { Both(&Module::Boost, on); }

void Stereo::Cutoff(float cutoff) { Both(&Module::Cutoff, cutoff); }

void Stereo::Drive(float drive) { Both(&Module::Drive, drive); }

}  // namespace Orbel::Tessel::FX::Zenta::Fuzz
