/*
 * Checks the conversion of tempo, note division and tuplet to a delay length in samples against
 * hand-worked values, and its handling of division numbers out of range.
 */
#include "tessel/tk/BPM.h"

#include <gtest/gtest.h>

using namespace Orbel::Tessel::TK::BPM;

// A beat lasts 60 / bpm seconds; dotted multiplies by 3/2, triplet by 2/3. At 100 BPM and 48000 Hz
// a beat is 28800 samples, a 1/32 is 3600 and its triplet 2400.
TEST(BPM, DelayInSamplesForDivisionsAndTuplets) {
    struct Case {
        float bpm;
        TimeDivision division;
        Tuplet tuplet;
        float rate;
        float samples;
    };
    Case const cases[] = {
        {120, kDivision1_4, kStraight, 44100, 22050},  // one beat
        {120, kDivision1_4, kDotted, 44100, 33075},
        {120, kDivision1_4, kTriplet, 44100, 14700},
        {100, kDivision1_32, kTriplet, 48000, 2400},
        {120, kDivision1_1, kStraight, 44100, 88200},  // a whole note, four beats
        {120, kDivision1_16, kStraight, 44100, 5512.5f},
        {120, kDivision1_2, kStraight, 44100, 44100},
        {120, kDivision1_8, kStraight, 44100, 11025},
    };
    for (auto const& c : cases)
        EXPECT_FLOAT_EQ(CalcDelayInSamples(c.bpm, c.division, c.tuplet, c.rate), c.samples)
            << c.bpm << " BPM division " << c.division << " tuplet " << c.tuplet;
}

// Valid divisions run from 0 to 5.
TEST(BPM, DivisionOutsideTheTableIsClamped) {
    EXPECT_FLOAT_EQ(CalcDelayInSamples(120, -3, kStraight, 44100), CalcDelayInSamples(120, 0, kStraight, 44100));
    EXPECT_FLOAT_EQ(CalcDelayInSamples(120, 99, kStraight, 44100), CalcDelayInSamples(120, 5, kStraight, 44100));
}
