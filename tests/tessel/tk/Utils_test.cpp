/*
 * Checks decibel and normalised-frequency conversions against closed-form values, with a round
 * trip through both decibel directions.
 */
#include "tessel/tk/Utils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orbel::Tessel::TK;

TEST(Utils, DecibelConversions) {
    EXPECT_FLOAT_EQ(dB2Linear(0), 1.0f);
    EXPECT_NEAR(dB2Linear(-20), 0.1f, 1e-7);
    EXPECT_NEAR(dB2Linear(6), std::pow(10.0, 0.3), 1e-6);
    EXPECT_NEAR(Linear2dB(0.5f), 20 * std::log10(0.5), 1e-5);
    EXPECT_NEAR(Linear2dB(dB2Linear(-37.5f)), -37.5f, 1e-4);
}

TEST(Utils, Norm2HzIsLogarithmic) {
    EXPECT_FLOAT_EQ(Utils::Norm2Hz(0, 20, 20000), 20.0f);
    EXPECT_NEAR(Utils::Norm2Hz(1, 20, 20000), 20000.0f, 0.01f);
    // Halfway on a logarithmic scale is the geometric mean of the ends, about 632 Hz, not 10010.
    EXPECT_NEAR(Utils::Norm2Hz(0.5f, 20, 20000), std::sqrt(20.0 * 20000.0), 0.01);
}
