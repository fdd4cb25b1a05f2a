/*
 * Shapes three frequency bands with chains of identical biquads and drops any band whose gain is
 * exactly zero. The gain setters and SetSampleRate redesign the coefficients through UpdateBand,
 * while ActiveStages gathers the stages in use at the start of each block for ProcessCascade.
 * Stereo keeps two modules, passes each setting to both, and runs their chains together when they
 * have the same length.
 */
#include "tessel/zenta/killeq/KillEq.h"

#include <cmath>
#include <cstring>

#include "tessel/tk/FilterDesign.h"

namespace Orbel::Tessel::FX::Zenta::KillEq {

namespace Filter = TK::Filter;

Module::~Module() {
    if (mInitialized)
        Deinitialize();
}

void Module::Initialize() {
    for (auto& band : mFilter)
        for (auto& stage : band)
            stage.Initialize();
    mInitialized = true;
}

void Module::Deinitialize() {
    for (auto& band : mFilter)
        for (auto& stage : band)
            stage.Deinitialize();
    mInitialized = false;
}

void Module::UpdateBand(int band) {
    // Without a rate the design is meaningless; SetSampleRate applies the stored gain.
    if (!(mSampleRate > 0.0f))
        return;
    // Each stage gets a quarter of the band's gain, and gains in dB add along the chain. At -24 dB
    // a stage cuts by 6 dB: four stages give the full -24 dB, three give -18 dB.
    float b[3], a[2];
    switch (band) {
        case kLow: Filter::MakeRBJLowShelving(b, a, 1.0f, mLow * 0.25f, 250.0f, 0.7f, mSampleRate); break;
        case kMid: Filter::MakeRBJPeaking(b, a, 1.0f, mMid * 0.25f, 900.0f, 0.7f, mSampleRate); break;
        default: Filter::MakeRBJHighShelving(b, a, 1.0f, mHigh * 0.25f, 3000.0f, 0.7f, mSampleRate); break;
    }
    for (auto& stage : mFilter[band])
        stage.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
}

void Module::SetSampleRate(float hz) {
    if (hz == mSampleRate)
        return;
    mSampleRate = hz;
    // All three designs depend on the rate, so a change recomputes each from its stored gain.
    for (int band = 0; band < kNumBands; ++band)
        UpdateBand(band);
}

void Module::SetMaxBufferSize(int n) {
    if (n != mMaxBufferSize)
        mMaxBufferSize = n;
}

void Module::Low(float dB) {
    // NaN and infinity leave the previous gain in place, which keeps them out of the coefficients.
    // An unchanged gain skips the redesign.
    if (!std::isfinite(dB) || dB == mLow)
        return;
    mLow = dB;
    UpdateBand(kLow);
}

void Module::Mid(float dB) {
    if (!std::isfinite(dB) || dB == mMid)
        return;
    mMid = dB;
    UpdateBand(kMid);
}

void Module::High(float dB) {
    if (!std::isfinite(dB) || dB == mHigh)
        return;
    mHigh = dB;
    UpdateBand(kHigh);
}

void Module::Steep(bool on) {
    mSteep = on;
    // The fourth stage comes back from silence, not from the state it was left in.
    if (mInitialized && on)
        for (auto& band : mFilter)
            band[kNumStages - 1].Reset();
}

// The caller's array needs room for kNumBands * kNumStages pointers. Low at -24 dB, mid at 0 and
// high at 3 dB in gentle mode give six entries: three low stages, then three high ones. With all
// bands flat the count is 0.
int Module::ActiveStages(TK::Filter::FilterOrder2_NEON** stages) {
    float const gains[kNumBands] = {mLow, mMid, mHigh};
    int const perBand = mSteep ? kNumStages : kNumStages - 1;
    int count = 0;
    for (int band = 0; band < kNumBands; ++band) {
        if (gains[band] == 0.0f)
            continue;  // a flat band is out of the signal path
        for (int s = 0; s < perBand; ++s)
            stages[count++] = &mFilter[band][s];
    }
    return count;
}

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0)
        return;
    TK::Filter::FilterOrder2_NEON* stages[kNumBands * kNumStages];
    int const count = ActiveStages(stages);
    // Mono is handed over as a one-channel set, so the addresses of the two pointers serve as
    // channel arrays and the right-hand stage list is null.
    TK::Filter::ProcessCascade(stages, nullptr, count, &in, &out, n);
}

Stereo::~Stereo() {
    if (mInitialized)
        Deinitialize();
}

void Stereo::Initialize() {
    for (auto& m : mFilters)
        m.Initialize();
    mInitialized = true;
}

void Stereo::Deinitialize() {
    for (auto& m : mFilters)
        m.Deinitialize();
    mInitialized = false;
}

void Stereo::SetSampleRate(float hz) {
    mSampleRate = hz;
    // Each module compares the rate with its own, so repeating a rate costs no redesign.
    for (auto& m : mFilters)
        m.SetSampleRate(hz);
}

void Stereo::SetMaxBufferSize(int n) {
    mMaxBufferSize = n;
    for (auto& m : mFilters)
        m.SetMaxBufferSize(n);
}

void Stereo::Low(float dB) {
    for (auto& m : mFilters)
        m.Low(dB);
}

void Stereo::Mid(float dB) {
    for (auto& m : mFilters)
        m.Mid(dB);
}

void Stereo::High(float dB) {
    for (auto& m : mFilters)
        m.High(dB);
}

void Stereo::Steep(bool on) {
    for (auto& m : mFilters)
        m.Steep(on);
}

void Stereo::Process(float const** in, float** out, int n) {
    if (n <= 0)
        return;
    TK::Filter::FilterOrder2_NEON* left[Module::kNumBands * Module::kNumStages];
    TK::Filter::FilterOrder2_NEON* right[Module::kNumBands * Module::kNumStages];
    int const count = mFilters[0].ActiveStages(left);
    // Both sides run together when their bands agree, as they do when set from here.
    if (mFilters[1].ActiveStages(right) == count) {
        TK::Filter::ProcessCascade(left, right, count, in, out, n);
    } else {
        // The modules can be set individually, which may leave chains of different length; each
        // side then runs its own.
        mFilters[0].Process(in[0], out[0], n);
        mFilters[1].Process(in[1], out[1], n);
    }
}

}  // namespace Orbel::Tessel::FX::Zenta::KillEq
