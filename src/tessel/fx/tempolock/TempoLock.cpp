/*
 * Keeps a modulation cycle in step with the tempo. Period turns tempo and division into a cycle
 * length in samples, PhaseAt places a bar position within it, and Rescale carries a phase over to
 * a new length. Zero stands for no period, and the phase functions answer it with phase 0.
 */
#include "tessel/fx/tempolock/TempoLock.h"

#include <cmath>

namespace Orbel::Tessel::FX::TempoLock {

namespace {

// The remainder takes the sign of phase, so Wrap(-3, 8) turns -3 into 5. period must be positive;
// callers check that first.
int Wrap(std::int64_t phase, int period) {
    std::int64_t const p = phase % period;
    return static_cast<int>(p < 0 ? p + period : p);
}

}  // namespace

TK::BPM::TimeDivision ClampDivision(TK::BPM::TimeDivision division) {
    if (division < 0)
        return 0;
    if (division >= TK::BPM::kNumDivisions)
        return TK::BPM::kNumDivisions - 1;
    return division;
}

int Period(float bpm, TK::BPM::TimeDivision division, float sampleRate) {
    if (!(bpm > 0.0f) || !(sampleRate > 0.0f) || std::isinf(bpm))
        return 0;
    float const samples =
        TK::BPM::CalcDelayInSamples(bpm, ClampDivision(division), TK::BPM::kStraight, sampleRate) * 4.0f + 0.5f;
    // Also catches infinity, which must not reach the cast.
    if (!(samples < static_cast<float>(kMaxPeriod)))
        return kMaxPeriod;
    return static_cast<int>(samples);
}

int PhaseAt(float measurePos, TK::BPM::TimeDivision division, int period, int offset) {
    if (period <= 0)
        return 0;
    float const p =
        measurePos * static_cast<float>(gcDivisionMultipliers[ClampDivision(division)]) * static_cast<float>(period) +
        0.5f;
    // Far outside any bar (or NaN): start the cycle rather than cast out of range.
    if (!(std::fabs(p) < 4e18f))
        return Wrap(offset, period);
    return Wrap(static_cast<std::int64_t>(p) + offset, period);
}

int Rescale(int phase, int oldPeriod, int newPeriod) {
    if (oldPeriod <= 0 || newPeriod <= 0)
        return 0;
    std::int64_t const oldShift = oldPeriod >> 3, newShift = newPeriod >> 3;
    // Going from 88200 to 44100, phase 22050 becomes 22050 * 5512 / 11025 = 11024, where the plain
    // ratio would give 11025.
    std::int64_t const p = oldShift > 0 ? static_cast<std::int64_t>(phase) * newShift / oldShift
                                        : static_cast<std::int64_t>(phase) * newPeriod / oldPeriod;
    return Wrap(p, newPeriod);
}

}  // namespace Orbel::Tessel::FX::TempoLock
