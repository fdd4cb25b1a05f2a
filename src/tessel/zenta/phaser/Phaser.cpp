/*
 * Sends the signal through four first-order all-pass stages, adds the dry input and feeds the sum
 * back into the next sample. SetSampleRate precomputes a table of coefficient sets, and a triangle
 * sweep locked to the tempo picks one set per sample. mPhase counts samples within mPeriod; SetBPM
 * and Speed place it, and processing advances it. The audio loops work on local copies of the
 * stages' history and put them back through StoreStages. Stereo::Process does the same for two
 * channels in SSE lanes.
 */
#include "tessel/zenta/phaser/Phaser.h"

#include <xmmintrin.h>

#include <cstring>

#include "tessel/fx/tempolock/TempoLock.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Phaser {

namespace {

float const gcOutputLevel = TK::dB2Linear(-4.0f);

}  // namespace

void Module::Initialize() {
    // Three points over 0..1 put the peak at 0.5, so one period sweeps up and back down: position
    // 0.25 evaluates to 0.5.
    float const triangle[3] = {0.0f, 1.0f, 0.0f};
    mSweep.Initialize(triangle, 3, 0.0f, 1.0f, 0.0f, 0.0f);
    for (auto& stage : mStages)
        stage.Initialize();
    mInitialized = true;
}

void Module::Deinitialize() {
    mSweep.Deinitialize();
    for (auto& stage : mStages)
        stage.Deinitialize();
    // Swapping with an empty temporary releases the memory, which clear() need not do. The empty
    // table also makes Process copy its input and lets SetSampleRate rebuild at an unchanged rate.
    std::vector<std::vector<Coeffs>>().swap(mCoeffs);
    mInitialized = false;
}

void Module::SetSampleRate(float hz) {
    // An equal rate is skipped only while the table exists, so the coefficients come back after
    // Deinitialize.
    if (hz == mSampleRate && !mCoeffs.empty())
        return;
    mSampleRate = hz;
    CalcFilterCoeffs();
}

// The sweep models a resistance from 25000 down to -2000 ohms added to each
// stage's fixed resistors, over the capacitors below; bilinear all-pass stages.
void Module::CalcFilterCoeffs() {
    if (!(mSampleRate > 0.0f))
        return;
    // Added to v one after the other: summing the two resistors first rounds differently.
    float const stageR[kNumStages] = {2480.02f, 67.9561f, 67.9561f, 67.9561f};
    float const C[kNumStages] = {1.5e-8f, 2.2e-7f, 4.7e-7f, 4.7e-10f};
    mCoeffs.assign(kNumSets, std::vector<Coeffs>(kNumStages));
    for (int i = 0; i < kNumSets; ++i) {
        // Set 0 has v = 25000 and set 99 has v = -2000. For the first stage R then runs from
        // 32180.02 down to 5180.02 ohms, which moves its 90-degree point from about 330 Hz to
        // about 2050 Hz before the bilinear warp.
        float const v = (1.0f - static_cast<float>(i) / 99.0f) * 27000.0f - 2000.0f;
        for (int s = 0; s < kNumStages; ++s) {
            // The fixed resistors outweigh the lowest v: the smallest R is about 2768 ohms. R and
            // k therefore stay positive and the pole stays inside the unit circle.
            float const R = v + stageR[s] + 4700.0f;
            float const k = 2.0f * mSampleRate * R * C[s];
            float const q = 1.0f / (1.0f + k);
            // With R = 5180.02 in the first stage at 44100 Hz, k is about 6.853, so b0 and a1 are
            // about -0.745 and b1 is 1. Equal b0 and a1 with b1 at 1 are what make the stage
            // all-pass.
            mCoeffs[i][s] = {(1.0f - k) * q, (1.0f + k) * q, (1.0f - k) * q};
        }
    }
}

void Module::Reset() {
    mPhase = 0;
    mFeedback = 0.0f;
}

void Module::SetBPM(float bpm, int, float measurePos) {
    // The period is recomputed only for a new tempo, whereas the phase is placed from the measure
    // position on every call. An inverted module passes half a period as its offset.
    if (bpm != mTempo) {
        mTempo = bpm;
        mPeriod = TempoLock::Period(mTempo, mSpeed, mSampleRate);
    }
    mPhase = TempoLock::PhaseAt(measurePos, mSpeed, mPeriod, mInvertPhase ? mPeriod / 2 : 0);
}

void Module::Int(float intensity) {
    float const v = intensity >= 0.0f ? (intensity <= 1.0f ? intensity : 1.0f) : 0.0f;
    // All-pass stages have unit gain at a fixed setting, so this factor is the loop gain. Capped
    // at 0.767 it stays below 1 and the feedback dies away. NaN was turned into 0 above.
    mIntensity = v * 0.767f;
}

void Module::Speed(TK::BPM::TimeDivision division) {
    // The old period is kept before it is overwritten, because Rescale needs both to carry the
    // phase over to the new length.
    int const old = mPeriod;
    mSpeed = TempoLock::ClampDivision(division);
    mPeriod = TempoLock::Period(mTempo, mSpeed, mSampleRate);
    mPhase = TempoLock::Rescale(mPhase, old, mPeriod);
}

bool Module::StagesReady() const {
    if (mCoeffs.empty())
        return false;
    // The fast loops read each stage's memory directly, so one uninitialised stage is enough to
    // rule them out.
    for (auto const& stage : mStages)
        if (!stage.IsInitialized())
            return false;
    return true;
}

[[gnu::always_inline]] inline Module::Coeffs const* Module::NextSet(int& phase) const {
    float position = 0.0f;
    if (mPeriod > 0) {
        // The comparison also catches a phase left beyond a period that has since become shorter.
        if (++phase >= mPeriod)
            phase = 0;
        position = static_cast<float>(phase) / static_cast<float>(mPeriod);
    }
    // With a period of 1000 and a phase stepping from 249 to 250, the position is 0.25, the sweep
    // gives 0.5, and 49.5 truncates to set 49. A period of zero stays at position 0.
    int set = static_cast<int>(mSweep.Evaluate(position) * 99.0f);
    set = set < 0 ? 0 : (set >= kNumSets ? kNumSets - 1 : set);
    return mCoeffs[static_cast<std::size_t>(set)].data();
}

// The stages keep their state and last setting where SetCoeffsZ and Process
// would have left them.
void Module::StoreStages(float const* x1, float const* y1, Coeffs const* last) {
    using F = TK::Filter::FilterOrder1_NEON;
    // Needs the set used for the block's final sample, so it may be called only after at least one
    // sample; both callers return early when n is not positive.
    for (int s = 0; s < kNumStages; ++s) {
        float* m = mStages[s].mMem.Data();
        m[F::kX1] = x1[s];
        m[F::kY1] = y1[s];
        m[F::kB0] = last[s].b0;
        m[F::kB1] = last[s].b1;
        m[F::kA1] = last[s].a1;
    }
}

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0)
        return;
    if (mCoeffs.empty()) {
        if (in != out)
            std::memmove(out, in, sizeof(float) * static_cast<unsigned>(n));
        return;
    }
    if (!StagesReady()) {
        ProcessUnprepared(in, out, n);
        return;
    }
    using F = TK::Filter::FilterOrder1_NEON;
    float x1[kNumStages], y1[kNumStages];
    for (int s = 0; s < kNumStages; ++s) {
        float const* m = mStages[s].mMem.Data();
        x1[s] = m[F::kX1];
        y1[s] = m[F::kY1];
    }
    float const intensity = mIntensity;
    int phase = mPhase;
    float feedback = mFeedback;
    Coeffs const* c = nullptr;
    for (int i = 0; i < n; ++i) {
        c = NextSet(phase);
        float const x = in[i];
        // The feedback is the previous sample's wet and dry sum, taken before the output level is
        // applied.
        float v = feedback * intensity + x;
        for (int s = 0; s < kNumStages; ++s) {
            float const y = c[s].b0 * v + c[s].b1 * x1[s] - c[s].a1 * y1[s];
            x1[s] = v;
            y1[s] = y;
            v = y;
        }
        // Where the stages turn the phase by half a cycle, wet and dry cancel; these are the
        // notches that move with the sweep.
        float const m = v + x;
        feedback = m;
        out[i] = m * gcOutputLevel;
    }
    StoreStages(x1, y1, c);
    mPhase = phase;
    mFeedback = feedback;
}

// Stages without their memory pass the signal on unchanged.
void Module::ProcessUnprepared(float const* in, float* out, int n) {
    float const period = static_cast<float>(mPeriod);
    int phase = mPhase;
    float feedback = mFeedback;
    for (int i = 0; i < n; ++i) {
        float position = 0.0f;
        if (mPeriod > 0) {
            if (++phase >= mPeriod)
                phase = 0;
            position = static_cast<float>(phase) / period;
        }
        int set = static_cast<int>(mSweep.Evaluate(position) * 99.0f);
        set = set < 0 ? 0 : (set >= kNumSets ? kNumSets - 1 : set);
        std::vector<Coeffs> const& coeffs = mCoeffs[static_cast<std::size_t>(set)];
        float const x = in[i];
        float v = feedback * mIntensity + x;
        for (int s = 0; s < kNumStages; ++s) {
            // Runs the same sweep and feedback as Process, but through the stages' own calls,
            // since their memory cannot be read directly here. Coefficients are set anew for every
            // sample.
            mStages[s].SetCoeffsZ(coeffs[s].b0, coeffs[s].b1, coeffs[s].a1);
            mStages[s].Process(&v, &v, 1);
        }
        float const m = v + x;
        feedback = m;
        out[i] = m * gcOutputLevel;
    }
    mPhase = phase;
    mFeedback = feedback;
}

// Both channels side by side: the left in lane 0, the right in lane 1, each
// with its own sweep, so every operation is the mono one.
void Stereo::Process(float const** in, float** out, int n) {
    if (n <= 0)
        return;
    // If either side is not ready both take the mono path, which chooses its own fallback.
    if (!mLeft.StagesReady() || !mRight.StagesReady()) {
        mLeft.Process(in[0], out[0], n);
        mRight.Process(in[1], out[1], n);
        return;
    }
    using F = TK::Filter::FilterOrder1_NEON;
    constexpr int kStages = Module::kNumStages;
    __m128 x1[kStages], y1[kStages];
    for (int s = 0; s < kStages; ++s) {
        float const* l = mLeft.mStages[s].mMem.Data();
        float const* r = mRight.mStages[s].mMem.Data();
        x1[s] = _mm_setr_ps(l[F::kX1], r[F::kX1], 0.0f, 0.0f);
        y1[s] = _mm_setr_ps(l[F::kY1], r[F::kY1], 0.0f, 0.0f);
    }
    __m128 const intensity = _mm_setr_ps(mLeft.mIntensity, mRight.mIntensity, 0.0f, 0.0f);
    __m128 const level = _mm_set1_ps(gcOutputLevel);
    __m128 feedback = _mm_setr_ps(mLeft.mFeedback, mRight.mFeedback, 0.0f, 0.0f);
    int phaseL = mLeft.mPhase, phaseR = mRight.mPhase;
    float const* inL = in[0];
    float const* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    // The settings are looked up a few samples ahead of their use, so the
    // lookup never holds up the filters' chain.
    constexpr int kAhead = 4, kRing = 8;
    Module::Coeffs const* setsL[kRing];
    Module::Coeffs const* setsR[kRing];
    // Short blocks prime only what they use: with n = 3 three sets are looked up and the loop adds
    // none.
    int const primed = n < kAhead ? n : kAhead;
    for (int j = 0; j < primed; ++j) {
        setsL[j] = mLeft.NextSet(phaseL);
        setsR[j] = mRight.NextSet(phaseR);
    }
    Module::Coeffs const* cl = nullptr;
    Module::Coeffs const* cr = nullptr;
    for (int i = 0; i < n; ++i) {
        // Looks up exactly n sets per channel in total, so the phases end where the mono loop
        // would leave them. At i = 4 the set for sample 8 goes into slot 0, whose entry was used
        // at i = 0; a ring longer than the lead is what keeps unread entries intact.
        if (i + kAhead < n) {
            setsL[(i + kAhead) % kRing] = mLeft.NextSet(phaseL);
            setsR[(i + kAhead) % kRing] = mRight.NextSet(phaseR);
        }
        cl = setsL[i % kRing];
        cr = setsR[i % kRing];
        __m128 const x = _mm_unpacklo_ps(_mm_load_ss(inL + i), _mm_load_ss(inR + i));
        __m128 v = _mm_add_ps(_mm_mul_ps(feedback, intensity), x);
        for (int s = 0; s < kStages; ++s) {
            // (b0L b0R b1L b1R) and (a1L a1R 0 0)
            __m128 const pl = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<__m64 const*>(&cl[s].b0));
            __m128 const pr = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<__m64 const*>(&cr[s].b0));
            __m128 const b01 = _mm_unpacklo_ps(pl, pr);
            __m128 const b1 = _mm_movehl_ps(b01, b01);
            __m128 const a1 = _mm_unpacklo_ps(_mm_load_ss(&cl[s].a1), _mm_load_ss(&cr[s].a1));
            // b01 still carries the b1 pair in its upper lanes, but v is zero there, so those
            // lanes add nothing to the result.
            __m128 const y = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(b01, v), _mm_mul_ps(b1, x1[s])), _mm_mul_ps(a1, y1[s]));
            x1[s] = v;
            y1[s] = y;
            v = y;
        }
        __m128 const m = _mm_add_ps(v, x);
        feedback = m;
        __m128 const o = _mm_mul_ps(m, level);
        _mm_store_ss(outL + i, o);
        _mm_store_ss(outR + i, _mm_shuffle_ps(o, o, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    alignas(16) float lanes[2][kStages][4];
    float xl[kStages], yl[kStages], xr[kStages], yr[kStages];
    for (int s = 0; s < kStages; ++s) {
        _mm_store_ps(lanes[0][s], x1[s]);
        _mm_store_ps(lanes[1][s], y1[s]);
        xl[s] = lanes[0][s][0];
        yl[s] = lanes[1][s][0];
        xr[s] = lanes[0][s][1];
        yr[s] = lanes[1][s][1];
    }
    // The lanes are split back into one history per channel, so a later block can continue on
    // either path.
    mLeft.StoreStages(xl, yl, cl);
    mRight.StoreStages(xr, yr, cr);
    alignas(16) float fb[4];
    _mm_store_ps(fb, feedback);
    mLeft.mPhase = phaseL;
    mRight.mPhase = phaseR;
    mLeft.mFeedback = fb[0];
    mRight.mFeedback = fb[1];
}

void Stereo::SetBPM(float bpm, int frame, float measurePos) { Both(&Module::SetBPM, bpm, frame, measurePos); }

// Goes to the right module alone, unlike the other setters here, so the two sweeps can be set
// apart.
void Stereo::InvertPhase(bool on) { mRight.InvertPhase(on); }

void Stereo::Int(float intensity) { Both(&Module::Int, intensity); }

void Stereo::Speed(TK::BPM::TimeDivision division) { Both(&Module::Speed, division); }

}  // namespace Orbel::Tessel::FX::Zenta::Phaser
