#pragma once
// The tempo lock shared by the modulation effects: a period of four notes of
// the division, a phase set from the position in the bar before every block,
// and the phase carried over when the period changes. All products are 64-bit,
// so a stopped platter (1 BPM, periods of tens of millions of samples) cannot overflow.

#include <cstdint>

#include "tessel/tk/BPM.h"

namespace Orbel::Tessel::FX::TempoLock {

// Multiplier x period is 16 beats for every division.
inline constexpr int gcDivisionMultipliers[TK::BPM::kNumDivisions] = {32, 16, 8, 4, 2, 1};

// Longest period kept: about 6.7 hours at 44100 Hz.
inline constexpr int kMaxPeriod = 1 << 30;

// Divisions outside the table are clamped to it.
TK::BPM::TimeDivision ClampDivision(TK::BPM::TimeDivision division);

// trunc(CalcDelayInSamples(bpm, division, straight, rate) x 4 + 0.5), at most kMaxPeriod;
// 0 without a positive tempo and rate.
int Period(float bpm, TK::BPM::TimeDivision division, float sampleRate);

// trunc(measurePos x multiplier x period + 0.5) + offset, wrapped into 0..period-1;
// 0 for period 0 or a position that is not finite.
int PhaseAt(float measurePos, TK::BPM::TimeDivision division, int period, int offset = 0);

// phase x (new >> 3) / (old >> 3), wrapped into the new period; periods too short
// for the shift use the plain ratio; 0 when either period is 0.
int Rescale(int phase, int oldPeriod, int newPeriod);

// The next phase, one sample or block later.
inline int Advance(int phase, int step, int period) {
    if (period <= 0)
        return 0;
    std::int64_t const p = (static_cast<std::int64_t>(phase) + step) % period;
    return static_cast<int>(p < 0 ? p + period : p);
}

}  // namespace Orbel::Tessel::FX::TempoLock
