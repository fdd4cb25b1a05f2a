/*
 * Checks two piecewise-linear curves, one with evenly spaced points and one with points at uneven
 * x, by loading a small table and comparing results with hand-worked values. The cases fall on and
 * between the points and beyond both ends, where the curve continues along the slopes given to
 * Initialize instead of holding the end value.
 */
#include "tessel/tk/LinearInterpCurve.h"

#include <gtest/gtest.h>

using namespace Orbel::Tessel::TK;

TEST(LinearInterpCurve, BinsAndEvaluation) {
    float const values[] = {0, 10, 30, 30, 20};
    LinearInterpCurve curve;
    curve.Initialize(values, 5, 1, 3, -2, 0);  // x = 1, 1.5, 2, 2.5, 3
    ASSERT_TRUE(curve.mInitialized);
    // mXRangeInv is the number of bins per unit of x, 1 / 0.5 = 2. Bin 1 climbs from 10 to 30 over
    // 0.5, hence slope 40.
    EXPECT_FLOAT_EQ(curve.mXRangeInv, 2.0f);
    EXPECT_FLOAT_EQ(curve.mpBins[1].x, 1.5f);
    EXPECT_FLOAT_EQ(curve.mpBins[1].slope, 40.0f);
    EXPECT_EQ(curve.mpBins[4].slope, 0.0f);

    struct Case {
        float x, y;
    };
    Case const cases[] = {
        {1.0f, 0.0f},    // exactly at xMin: bin 0
        {0.0f, 2.0f},    // below: min slope -2
        {1.25f, 5.0f},   // inside bin 0
        {1.75f, 20.0f},  // inside bin 1
        {2.2f, 30.0f},   // flat bin
        {2.75f, 25.0f},  // falling bin
        {3.0f, 20.0f},   // at xMax
        {9.0f, 20.0f},   // above with slope 0: the last value
    };
    for (auto const& c : cases)
        EXPECT_NEAR(curve.Evaluate(c.x), c.y, 1e-4) << "x = " << c.x;

    curve.Deinitialize();
    EXPECT_FALSE(curve.mInitialized);
    EXPECT_EQ(curve.mNumPoints, 0);
    EXPECT_EQ(curve.Evaluate(2), 0.0f);
}

TEST(LinearInterpCurve, DegenerateInputLeavesItUninitialised) {
    float const one[] = {5};
    LinearInterpCurve curve;
    curve.Initialize(one, 1, 0, 1, 0, 0);
    EXPECT_FALSE(curve.mInitialized);
    float const two[] = {1, 2};
    // Both x limits are 1, so the point spacing would be zero and have no inverse.
    curve.Initialize(two, 2, 1, 1, 0, 0);
    EXPECT_FALSE(curve.mInitialized);
}

TEST(LinearInterpCurveNotUniform, BisectionAndEnds) {
    float const points[][2] = {{0, 0}, {1, 1}, {3, 5}, {10, 5}, {11, 0}};
    LinearInterpCurveNotUniform curve;
    curve.Initialize(points, 5, 0.5f, -1);
    ASSERT_TRUE(curve.mInitialized);
    struct Case {
        float x, y;
    };
    // Beyond the ends, -2 gives 0 + 0.5 * -2 = -1, and 13 gives 0 - 1 * 2 = -2.
    Case const cases[] = {
        {-2, -1}, {0, 0}, {0.5f, 0.5f}, {1, 1}, {2, 3}, {3, 5}, {7, 5}, {10.5f, 2.5f}, {11, 0}, {13, -2},
    };
    for (auto const& c : cases)
        EXPECT_NEAR(curve.Evaluate(c.x), c.y, 1e-5) << "x = " << c.x;
}
