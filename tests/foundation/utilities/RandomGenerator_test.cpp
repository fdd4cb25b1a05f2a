/*
 * Draws many random numbers and checks their bounds: integers and unit floats exclude the upper
 * bound, while floats between two given bounds may reach it.
 */
#include "foundation/utilities/RandomGenerator.h"

#include <gtest/gtest.h>

#include <set>

TEST(RandomGenerator, IntegersCoverFromButNeverTo) {
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        int v = RandomGenerator::randomizeIntFrom(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        seen.insert(v);
    }
    // All ten values must turn up; over 20000 even draws the chance of missing one is negligible.
    EXPECT_EQ(seen.size(), 10u);
    // A span too wide for float's precision still never reaches to.
    for (int i = 0; i < 20000; ++i)
        ASSERT_LT(RandomGenerator::randomizeIntFrom(0, 1 << 30), 1 << 30);
    // An empty range gives back its start.
    EXPECT_EQ(RandomGenerator::randomizeIntFrom(5, 5), 5);
}

TEST(RandomGenerator, FloatsStayInTheirRange) {
    for (int i = 0; i < 20000; ++i) {
        float unit = RandomGenerator::randomizeFloat();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LT(unit, 1.0f);
        float v = RandomGenerator::randomizeFloatFrom(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
    }
}
