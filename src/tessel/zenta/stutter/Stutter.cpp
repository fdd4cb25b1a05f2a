/*
 * Multiplies audio by a repeating gate whose curves hold offsets from 0 (open) to -1 (closed),
 * scaled by depth. Initialize samples the curves into interpolators, so it must run before audio
 * does. Tempo, length and sample rate give a period in samples, and Process turns the phase within
 * it into a 0..1 position on the chosen curve. SetBPM places the phase from the measure position,
 * while a new length or rate rescales it. The stereo pair evaluates one gate for both channels as
 * long as their state matches.
 */
#include "tessel/zenta/stutter/Stutter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tessel/fx/tempolock/TempoLock.h"

namespace Orbel::Tessel::FX::Zenta::Stutter {

namespace {

constexpr int kGatePoints = 64;

// From open (0) down to closed (-1) and back.
float const gcRandomTable[kGatePoints] = {
    0.0f,         -0.001618315f, -0.0133017f,  -0.05211643f, -0.114683f,  -0.1787255f, -0.2355122f,  -0.2949511f,
    -0.3667695f,  -0.4356924f,   -0.4991117f,  -0.5669494f,  -0.6389931f, -0.7096652f, -0.7815186f,  -0.8363194f,
    -0.8906332f,  -0.9424351f,   -0.9803219f,  -1.0f,        -0.98918f,   -0.9520007f, -0.912122f,   -0.8820374f,
    -0.862865f,   -0.834959f,    -0.8053588f,  -0.7844887f,  -0.7830055f, -0.7771561f, -0.7445655f,  -0.6742033f,
    -0.5659738f,  -0.4491264f,   -0.3577263f,  -0.293028f,   -0.2492297f, -0.231162f,  -0.232403f,   -0.2511769f,
    -0.2768863f,  -0.271189f,    -0.228533f,   -0.1746466f,  -0.1375557f, -0.1179008f, -0.1101682f,  -0.1139185f,
    -0.1257165f,  -0.1397512f,   -0.1469602f,  -0.1494698f,  -0.1529925f, -0.1518309f, -0.1326223f,  -0.09996116f,
    -0.07197788f, -0.0636559f,   -0.06776524f, -0.08969282f, -0.1152647f, -0.1201717f, -0.07268582f, -0.01065081f,
};

// Gate value k of a curve, computed at x = k/64.
float GateValue(int curve, int k) {
    float const x = static_cast<float>(k) / 64.0f;
    switch (curve) {
        // Runs from 0 at k = 0 down to -1 at k = 32 and back up.
        case Module::kCurveCosine: return 0.5f * std::cos(6.2831855f * x) - 0.5f;
        // Falls and rises in straight lines: k = 16 gives -0.5 and k = 32 gives -1.
        case Module::kCurveTriangle: return std::fabs(2.0f * x - 1.0f) - 1.0f;
        case Module::kCurveRamp: {
            // The plain ramp ends near -0.98 and would jump to 0 where the cycle wraps; these
            // three points spread the reopening out before -x takes over at k = 3 with about
            // -0.047.
            float const start[3] = {-0.8f, -0.6f, -0.2f};
            return k < 3 ? start[k] : -x;
        }
        case Module::kCurveRectangle: {
            float const fade[4] = {-0.8f, -0.6f, -0.4f, -0.2f};
            if (k < 4)
                return fade[k];
            // Closing mirrors the opening: k = 28 reads fade[3] = -0.2 and k = 31 reads fade[0] =
            // -0.8, after which the second half stays closed.
            if (k >= 28 && k < 32)
                return fade[31 - k];
            return k < 32 ? 0.0f : -1.0f;
        }
        default: return gcRandomTable[k];
    }
}

}  // namespace

void Module::Initialize() {
    for (int c = 0; c < kNumCurves; ++c) {
        float values[kGatePoints];
        for (int k = 0; k < kGatePoints; ++k)
            values[k] = GateValue(c, k);
        mCurves[c].Initialize(values, kGatePoints, 0.0f, 1.0f, 0.0f, 0.0f);
    }
    mInitialized = true;
}

void Module::Deinitialize() {
    for (auto& curve : mCurves)
        curve.Deinitialize();
    mInitialized = false;
}

void Module::SetSampleRate(float hz) {
    mSampleRate = hz;
    UpdatePeriod();
}

void Module::UpdatePeriod() {
    // The old period is kept because rescaling the phase needs both lengths.
    int const old = mPeriod;
    mPeriod = TempoLock::Period(mTempo, mLength, mSampleRate);
    mPhase = TempoLock::Rescale(mPhase, old, mPeriod);
}

void Module::SetBPM(float bpm, int, float measurePos) {
    // The period depends on tempo, length and rate, and the latter two update it themselves, so an
    // unchanged tempo needs no new one. The phase is placed afresh on each call, so it isn't
    // rescaled here.
    if (bpm != mTempo) {
        mTempo = bpm;
        mPeriod = TempoLock::Period(mTempo, mLength, mSampleRate);
    }
    mPhase = TempoLock::PhaseAt(measurePos, mLength, mPeriod);
}

// The clamp keeps mCurve a valid index into mCurves, even for a value cast from an arbitrary int.
void Module::Curve(CurveType curve) { mCurve = static_cast<CurveType>(std::clamp(static_cast<int>(curve), 0, 4)); }

// NaN fails the comparison and becomes 0, which leaves the gate fully open.
void Module::Depth(float depth) { mDepth = depth >= 0.0f ? std::min(depth, 1.0f) : 0.0f; }

void Module::Length(TK::BPM::TimeDivision division) {
    mLength = TempoLock::ClampDivision(division);
    UpdatePeriod();
}

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0)
        return;
    // Without a period the gate stands at the start of its cycle.
    float const r = mPeriod > 0 ? 1.0f / static_cast<float>(mPeriod) : 0.0f;
    TK::LinearInterpCurve const& gate = mCurves[mCurve];
    int phase = mPhase;
    for (int i = 0; i < n; ++i) {
        // The position is read before the phase steps, so a period of 4 gives 0, 0.25, 0.5, 0.75.
        // With no period the phase falls back to 0 on each sample.
        float const position = static_cast<float>(phase) * r;
        if (++phase >= mPeriod)
            phase = 0;
        float const g = gate.Evaluate(position);
        // A gate value of -0.5 at depth 0.6 gives a gain of 0.7.
        out[i] = (g * mDepth + 1.0f) * in[i];
    }
    mPhase = phase;
}

namespace {

bool SameCurve(TK::LinearInterpCurve const& a, TK::LinearInterpCurve const& b) {
    if (a.mInitialized != b.mInitialized || a.mNumPoints != b.mNumPoints || a.mXMin != b.mXMin || a.mXMax != b.mXMax ||
        a.mXRangeInv != b.mXRangeInv || a.mMinDeriv != b.mMinDeriv || a.mMaxDeriv != b.mMaxDeriv)
        return false;
    // Uninitialized curves with equal settings count as the same, and their bins are not read.
    if (!a.mInitialized)
        return true;
    return std::memcmp(a.mpBins.get(), b.mpBins.get(),
                       sizeof(TK::LinearInterpCurve::Bin) * static_cast<std::size_t>(a.mNumPoints)) == 0;
}

}  // namespace

// The channels' gates stand together unless set apart: then one gate value
// serves both channels.
void Stereo::Process(float const** in, float** out, int n) {
    if (n <= 0)
        return;
    // These are the values the gate is computed from; if one differs, each channel must run its
    // own. The cheap comparisons come first, so the curve's bins are compared only when the rest
    // agrees.
    bool const together = mLeft.mPhase == mRight.mPhase && mLeft.mPeriod == mRight.mPeriod &&
                          mLeft.mCurve == mRight.mCurve && mLeft.mDepth == mRight.mDepth &&
                          SameCurve(mLeft.mCurves[mLeft.mCurve], mRight.mCurves[mRight.mCurve]);
    if (!together) {
        mLeft.Process(in[0], out[0], n);
        mRight.Process(in[1], out[1], n);
        return;
    }
    int const period = mLeft.mPeriod;
    float const r = period > 0 ? 1.0f / static_cast<float>(period) : 0.0f;
    float const depth = mLeft.mDepth;
    TK::LinearInterpCurve const& gate = mLeft.mCurves[mLeft.mCurve];
    float const* inL = in[0];
    float const* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    int phase = mLeft.mPhase;
    for (int i = 0; i < n; ++i) {
        float const position = static_cast<float>(phase) * r;
        if (++phase >= period)
            phase = 0;
        float const k = gate.Evaluate(position) * depth + 1.0f;
        outL[i] = k * inL[i];
        outR[i] = k * inR[i];
    }
    // Both phases are stored, so the channels still agree at the next block and each continues
    // from the right place if they are later set apart.
    mLeft.mPhase = mRight.mPhase = phase;
}

void Stereo::SetBPM(float bpm, int frame, float measurePos) { Both(&Module::SetBPM, bpm, frame, measurePos); }

void Stereo::Curve(Module::CurveType curve) { Both(&Module::Curve, curve); }

void Stereo::Depth(float depth) { Both(&Module::Depth, depth); }

void Stereo::Length(TK::BPM::TimeDivision division) { Both(&Module::Length, division); }

}  // namespace Orbel::Tessel::FX::Zenta::Stutter
