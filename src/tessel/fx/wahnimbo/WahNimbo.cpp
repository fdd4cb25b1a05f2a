#include "tessel/fx/wahnimbo/WahNimbo.h"

#include <cstring>

#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::WahNimbo {

namespace {

float const gcTrimOut = TK::dB2Linear(5.0f);

int Index(float position) {
    int const i = static_cast<int>(position * 63.0f);
    return i < 0 ? 0 : (i > 63 ? 63 : i);
}

}  // namespace

void Module::SetSampleRate(float hz) {
    if (hz == mSampleRate && !mLowPassTable.empty()) return;
    mSampleRate = hz;
    PrepareCoeffs();
}

void Module::PrepareCoeffs() {
    if (!(mSampleRate > 0.0f)) return;
    mLowPassTable.resize(kNumSettings);
    mHighPassTable.resize(kNumSettings);
    for (int i = 0; i < kNumSettings; ++i) {
        float const x = static_cast<float>(i) / 63.0f;
        float const f = x * x * 1200.0f + 300.0f;
        float b[3], a[2];
        TK::Filter::MakeRBJLowPass(b, a, 1.0f, f, 4.0f, mSampleRate);
        mLowPassTable[i] = {b[0], b[1], b[2], a[0], a[1]};
        TK::Filter::MakeRBJHighPass(b, a, 1.0f, 0.95f * f, 1.0f, mSampleRate);
        mHighPassTable[i] = {b[0], b[1], b[2], a[0], a[1]};
    }
}

void Module::Wah(float position) { mTarget = position >= 0.0f ? (position <= 1.0f ? position : 1.0f) : 0.0f; }

void Module::Select(int index) {
    Coeffs const& lp = mLowPassTable[index];
    Coeffs const& hp = mHighPassTable[index];
    mLowPass.SetCoeffsZ(lp.b0, lp.b1, lp.b2, lp.a1, lp.a2);
    mHighPass.SetCoeffsZ(hp.b0, hp.b1, hp.b2, hp.a1, hp.a2);
}

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0) return;
    if (mLowPassTable.empty()) {
        if (in != out) std::memmove(out, in, sizeof(float) * static_cast<unsigned>(n));
        return;
    }
    if (mCurrent != mTarget) {
        float const step = (mTarget - mCurrent) / static_cast<float>(n);
        float g = mCurrent;
        for (int i = 0; i < n; ++i) {
            Select(Index(g));
            g += step;
            float y;
            mLowPass.Process(&in[i], &y, 1);
            mHighPass.Process(&y, &out[i], 1);
        }
        mCurrent = mTarget;
    } else {
        Select(Index(mTarget));
        mLowPass.Process(in, out, n);
        mHighPass.Process(out, out, n);
    }
    for (int i = 0; i < n; ++i) out[i] *= gcTrimOut;
}

}  // namespace Orbel::Tessel::FX::WahNimbo
