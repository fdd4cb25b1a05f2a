/*
 * Runs audio through one, two or four biquad stages in a row as a low-pass, high-pass or
 * band-pass. The setters store a value and call UpdateFilter, which designs the coefficients for
 * the stages beyond the current slope as well. Module::Process takes one channel through stage
 * after stage, while Stereo::Process filters two modules side by side in a Cascade. The Cascade
 * loads the stages' history and writes it back after the block, so either way of processing can
 * follow the other without a break.
 */
#include "tessel/zenta/filter/Filter.h"

#include <xmmintrin.h>

#include <algorithm>

#include "tessel/tk/FilterDesign.h"

namespace Orbel::Tessel::FX::Zenta::Filter {

namespace {

// Per-stage Q factor by slope: more stages, each one gentler.
float const vcSlopeRatios[3] = {1.0f, 0.5f, 0.25f};

}  // namespace

void Module::Initialize() {
    for (auto& stage : mStages)
        stage.Initialize();
    mInitialized = true;
    // Comes after the stages' own Initialize, so that the coefficients designed here are the ones
    // in force.
    UpdateFilter();
}

void Module::Deinitialize() {
    for (auto& stage : mStages)
        stage.Deinitialize();
    mInitialized = false;
}

void Module::SetSampleRate(float hz) {
    mSampleRate = hz;
    UpdateFilter();
}

void Module::Reset() { ResetStages(); }

void Module::ResetStages() {
    for (auto& stage : mStages)
        stage.Reset();
}

void Module::Type(FilterType type) {
    mType = static_cast<FilterType>(std::clamp(static_cast<int>(type), 0, 2));
    UpdateFilter();
    // A new type or slope starts from cleared history. Reso and Freq keep it, so sweeping them
    // does not restart the filter.
    ResetStages();
}

void Module::Slope(FilterSlope slope) {
    // The slope indexes vcSlopeRatios in UpdateFilter, so a value outside 0..2 must not get
    // through.
    mSlope = static_cast<FilterSlope>(std::clamp(static_cast<int>(slope), 0, 2));
    UpdateFilter();
    ResetStages();
}

void Module::Reso(float q) {
    mResonance = q;
    UpdateFilter();
}

void Module::Freq(float hz) {
    mFrequency = hz;
    UpdateFilter();
}

void Module::UpdateFilter() {
    // Without a rate there is nothing to design; SetSampleRate comes back here.
    if (!(mSampleRate > 0.0f))
        return;
    // A design at or above half the rate, at or below 0 Hz, or with Q <= 0 is
    // unstable: keep frequency and Q where the biquad stays stable.
    float const top = 0.49f * mSampleRate;
    // A NaN fails the comparison and becomes 1 Hz. At 48000 Hz the upper limit is 23520 Hz.
    auto stable = [top](float hz) { return hz >= 1.0f ? std::min(hz, top) : 1.0f; };
    // A resonance of 0.8 at ratio 0.25 gives each stage a Q of 0.2. The negated test below also
    // replaces a NaN.
    float q = mResonance * vcSlopeRatios[mSlope];
    if (!(q >= 0.01f))
        q = 0.01f;
    float b[3], a[2];
    switch (mType) {
        case kLowPass:
            TK::Filter::MakeRBJLowPass(b, a, 1.0f, stable(mFrequency), q, mSampleRate);
            for (auto& stage : mStages)
                stage.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            break;
        case kHighPass:
            TK::Filter::MakeRBJHighPass(b, a, 1.0f, stable(mFrequency), q, mSampleRate);
            for (auto& stage : mStages)
                stage.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            break;
        case kBandPass: {
            auto limit = [](float hz) { return hz <= 20.0f ? 20.0f : (hz >= 20000.0f ? 20000.0f : hz); };
            // A frequency of 1000 Hz puts the high-pass at 700 Hz and the low-pass at 1300 Hz.
            // High-pass stages sit at even places and low-pass stages at odd ones, so the first
            // two already form a band and all four steepen both of its edges.
            TK::Filter::MakeRBJHighPass(b, a, 1.0f, stable(limit(0.7f * mFrequency)), q, mSampleRate);
            mStages[0].SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            mStages[2].SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            TK::Filter::MakeRBJLowPass(b, a, 1.0f, stable(limit(1.3f * mFrequency)), q, mSampleRate);
            mStages[1].SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            mStages[3].SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
            break;
        }
    }
}

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0)
        return;
    int const stages = NumStages();
    // Only the first stage reads in; the later ones work in place on out, each on the finished
    // block of the stage before it.
    mStages[0].Process(in, out, n);
    for (int s = 1; s < stages; ++s)
        mStages[s].Process(out, out, n);
}

namespace {

using Stage = TK::Filter::FilterOrder2_NEON;

// One slot of a stage's memory, left module in lane 0, right in lane 1.
inline __m128 Pair(Stage const& l, Stage const& r, int slot) {
    return _mm_setr_ps(l.mMem.Data()[slot], r.mMem.Data()[slot], 0.0f, 0.0f);
}

// Both channels side by side, left in lane 0 and right in lane 1, and the
// stages skewed one sample apart: in one step stage s filters the sample that
// stage s - 1 finished in the step before, so the stages' recursions overlap
// and no stage waits on another within a step.
template <int kStages>
class Cascade {
public:
    // Coefficients and history are copied here, so a Cascade serves one block: a later change to
    // the stages would not reach it, and Save would overwrite their newer history.
    Cascade(Stage* left, Stage* right) : mLeft(left), mRight(right) {
        for (int s = 0; s < kStages; ++s) {
            b0[s] = Pair(left[s], right[s], Stage::kB0);
            b1[s] = Pair(left[s], right[s], Stage::kB1);
            b2[s] = Pair(left[s], right[s], Stage::kB2);
            a1[s] = Pair(left[s], right[s], Stage::kA1);
            a2[s] = Pair(left[s], right[s], Stage::kA2);
            x1[s] = Pair(left[s], right[s], Stage::kX1);
            x2[s] = Pair(left[s], right[s], Stage::kX2);
            y1[s] = Pair(left[s], right[s], Stage::kY1);
            y2[s] = Pair(left[s], right[s], Stage::kY2);
            done[s] = _mm_setzero_ps();
        }
    }

    void Run(float const* inL, float const* inR, float* outL, float* outR, int n) {
        // The last stage reaches sample n - 1 only after kStages - 1 extra steps. With n = 8 and
        // four stages there are 11: steps 0 to 2 fill the chain, 3 to 7 run all stages, and 8 to
        // 10 drain it. A block shorter than the chain goes through Edge alone.
        int const last = n + kStages - 1;
        int t = 0;
        for (; t < kStages - 1 && t < last; ++t)
            Edge(t, inL, inR, outL, outR, n);
        for (; t < n; ++t) {
            // The last stage goes first, so each one takes its neighbour's output from the step
            // before, ahead of its being overwritten. The other direction would carry one sample
            // through all stages in a single step and break the output index below.
            for (int s = kStages - 1; s > 0; --s)
                done[s] = Filter(s, done[s - 1]);
            done[0] = Filter(0, _mm_unpacklo_ps(_mm_load_ss(inL + t), _mm_load_ss(inR + t)));
            // The write trails the read by kStages - 1 samples, so a channel processed in place
            // has its input read before it is replaced.
            Store(done[kStages - 1], outL, outR, t - (kStages - 1));
        }
        for (; t < last; ++t)
            Edge(t, inL, inR, outL, outR, n);
        Save();
    }

private:
    __m128 Filter(int s, __m128 x) {
        // Computes b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2. The feedback terms are subtracted, so a1
        // and a2 carry the signs of the denominator.
        __m128 const y = _mm_sub_ps(
            _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(b0[s], x), _mm_mul_ps(b1[s], x1[s])), _mm_mul_ps(b2[s], x2[s])),
                       _mm_mul_ps(a1[s], y1[s])),
            _mm_mul_ps(a2[s], y2[s]));
        // The older slot is filled first; otherwise x1 would be lost before x2 could take it, and
        // likewise for y.
        x2[s] = x1[s];
        x1[s] = x;
        y2[s] = y1[s];
        y1[s] = y;
        return y;
    }

    static void Store(__m128 v, float* outL, float* outR, int i) {
        _mm_store_ss(outL + i, v);
        // The scalar store writes lane 0 only, so the right channel is first moved there from lane
        // 1.
        _mm_store_ss(outR + i, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
    }

    // A step at either end of the block, where some stages have no sample.
    void Edge(int t, float const* inL, float const* inR, float* outL, float* outR, int n) {
        for (int s = kStages - 1; s >= 0; --s) {
            // Stage s is s samples behind: at step 1 stage 0 takes sample 1, stage 1 takes sample
            // 0, and later stages are skipped. A skipped stage keeps its history unchanged, which
            // lets the next block join on exactly.
            int const i = t - s;
            if (i < 0 || i >= n)
                continue;
            __m128 const x = s == 0 ? _mm_unpacklo_ps(_mm_load_ss(inL + i), _mm_load_ss(inR + i)) : done[s - 1];
            done[s] = Filter(s, x);
            if (s == kStages - 1)
                Store(done[s], outL, outR, i);
        }
    }

    // Only the history goes back, lane 0 to the left module and lane 1 to the right; the
    // coefficients were not changed.
    void Save() const {
        for (int s = 0; s < kStages; ++s) {
            alignas(16) float v[4][4];
            _mm_store_ps(v[0], x1[s]);
            _mm_store_ps(v[1], x2[s]);
            _mm_store_ps(v[2], y1[s]);
            _mm_store_ps(v[3], y2[s]);
            for (int c = 0; c < 2; ++c) {
                float* m = (c == 0 ? mLeft[s] : mRight[s]).mMem.Data();
                m[Stage::kX1] = v[0][c];
                m[Stage::kX2] = v[1][c];
                m[Stage::kY1] = v[2][c];
                m[Stage::kY2] = v[3][c];
            }
        }
    }

    Stage* mLeft;
    Stage* mRight;
    __m128 b0[kStages], b1[kStages], b2[kStages], a1[kStages], a2[kStages];
    __m128 x1[kStages], x2[kStages], y1[kStages], y2[kStages];
    // Each stage's latest output: the next input of the stage after it.
    __m128 done[kStages];
};

template <int kStages>
void ProcessPair(Stage* left, Stage* right, float const* inL, float const* inR, float* outL, float* outR, int n) {
    Cascade<kStages>(left, right).Run(inL, inR, outL, outR, n);
}

}  // namespace

int Module::NumStages() const { return mSlope == kSlope12 ? 1 : (mSlope == kSlope24 ? 2 : 4); }

void Stereo::Process(float const** in, float** out, int n) {
    if (n <= 0)
        return;
    int const stages = mLeft.NumStages();
    // Running side by side needs equal stage counts and initialized stages on both sides.
    // Otherwise each channel goes through its own module, which can handle differing slopes.
    bool ready = stages == mRight.NumStages();
    for (int s = 0; s < stages && ready; ++s)
        ready = mLeft.mStages[s].IsInitialized() && mRight.mStages[s].IsInitialized();
    if (!ready) {
        mLeft.Process(in[0], out[0], n);
        mRight.Process(in[1], out[1], n);
        return;
    }
    switch (stages) {
        case 1: ProcessPair<1>(mLeft.mStages, mRight.mStages, in[0], in[1], out[0], out[1], n); break;
        case 2: ProcessPair<2>(mLeft.mStages, mRight.mStages, in[0], in[1], out[0], out[1], n); break;
        // NumStages returns 1, 2 or 4, so four is the one value left here.
        default: ProcessPair<4>(mLeft.mStages, mRight.mStages, in[0], in[1], out[0], out[1], n); break;
    }
}

void Stereo::Type(Module::FilterType type) { Both(&Module::Type, type); }

void Stereo::Slope(Module::FilterSlope slope) { Both(&Module::Slope, slope); }

void Stereo::Reso(float q) { Both(&Module::Reso, q); }

void Stereo::Freq(float hz) { Both(&Module::Freq, hz); }

}  // namespace Orbel::Tessel::FX::Zenta::Filter
