/*
 * Compares three functions with sample counts worked out by hand: Period turns a tempo and a note
 * division into a length, PhaseAt turns a position in the bar into a place within that length, and
 * Rescale carries such a place over to a new length. Results are whole samples, and a phase stays
 * from 0 up to, but not including, its period.
 */
#include "tessel/fx/tempolock/TempoLock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace TL = Orbel::Tessel::FX::TempoLock;

TEST(TempoLock, PeriodIsFourNotesOfTheDivision) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Division 3 is a beat: at 120 BPM four times 22050 is 88200. Each step up doubles the length
    // and each step down halves it, with divisions held to 0..5, so 9 counts as 5 and -2 as 0. An
    // unusable tempo or rate gives 0, and a very slow tempo stops at kMaxPeriod.
    struct Case {
        float bpm;
        int division;
        float rate;
        int period;
    } const cases[] = {
        {120, 3, 44100, 88200}, {120, 0, 44100, 11025},  {120, 5, 44100, 352800}, {1, 5, 44100, 42336000},
        {1, 0, 44100, 1323000}, {0, 3, 44100, 0},        {-10, 3, 44100, 0},      {nan, 3, 44100, 0},
        {120, 3, 0, 0},         {120, 9, 44100, 352800}, {120, -2, 44100, 11025}, {1e-6f, 5, 44100, TL::kMaxPeriod},
    };
    for (Case const& c : cases)
        EXPECT_EQ(TL::Period(c.bpm, c.division, c.rate), c.period) << c.bpm << " " << c.division << " " << c.rate;
}

TEST(TempoLock, PhaseIsTheFractionOfTheNotePlayed) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // At division 3 four notes fill the bar, so position 0.125 is half a note, 0.5 * 88200 =
    // 44100. An offset of 44100 on top reaches 88200 and wraps to 0.
    struct Case {
        float measurePos;
        int division, period, offset;
        int phase;
    } const cases[] = {
        {0.125f, 3, 88200, 0, 44100},                                   // half a beat into the bar
        {0.5f, 3, 88200, 0, 0},                                         // start of the third beat
        {0.125f, 3, 88200, 44100, 0},                                   // half a period on, wrapped
        {0.0f, 3, 88200, 44100, 44100}, {0.01f, 0, 11025, 0, 3528},     // 32 x 0.01 x 11025 = 3528
        {1.0f, 5, 352800, 0, 0},        {-0.125f, 3, 88200, 0, 44101},  // -44099.5 truncated toward zero, wrapped up
        {nan, 3, 88200, 0, 0},          {1e30f, 3, 88200, 0, 0},       {0.3f, 3, 0, 0, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(TL::PhaseAt(c.measurePos, c.division, c.period, c.offset), c.phase)
            << c.measurePos << " " << c.division << " " << c.offset;
}

TEST(TempoLock, RescaleShiftsBothPeriodsFirstIn64Bits) {
    // These are 42336000 and 21168000. Multiplying phase 40000000 by even the shifted new period,
    // 2646000, gives about 1e14, far beyond 32 bits.
    std::int64_t const stoppedOld = TL::Period(1, 5, 44100), stoppedNew = TL::Period(1, 4, 44100);
    // Shifting both periods right by 3 drops remainders: 44100 * 5512 / 11025 is 22048, not 22050.
    // Below 8 the shift would leave 0 to divide by, so 3 * 12 / 6 = 6 is used.
    struct Case {
        char const* name;
        int phase;
        int oldPeriod, newPeriod;
        std::int64_t expect;
    } const cases[] = {
        {"division 3 to 2 at 120 BPM", 44100, 88200, 44100, 22048},
        {"from no period", 5000, 0, 88200, 0},
        {"to no period", 5000, 88200, 0, 0},
        {"stopped platter: phase x period needs 64 bits", 40000000, static_cast<int>(stoppedOld),
         static_cast<int>(stoppedNew), std::int64_t{40000000} * (stoppedNew >> 3) / (stoppedOld >> 3)},
        {"periods shorter than 8 use the plain ratio", 3, 6, 12, 6},
        {"result wrapped into the new period", 7000, 8000, 4000, 3500},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        int const phase = TL::Rescale(c.phase, c.oldPeriod, c.newPeriod);
        EXPECT_EQ(phase, c.expect);
        // With no period the only phase is 0, which the range check below could not accept.
        if (c.newPeriod > 0) {
            EXPECT_GE(phase, 0);
            EXPECT_LT(phase, c.newPeriod);
        }
    }
}
