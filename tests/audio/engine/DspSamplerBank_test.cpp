/*
 * Checks the two functions that turn a pad's 0 to 1 setting into a gain in decibels and a playback
 * speed, including settings outside that range.
 */
#include "audio/engine/DspSamplerBank.h"

#include <gtest/gtest.h>

namespace {

struct MappingCase {
    float x;
    float expected;
};

TEST(DspSamplerBank, GainMapping) {
    // Exact in single precision; only the speed is clamped.
    MappingCase const cases[] = {
        {0.0f, -80.0f}, {0.25f, -40.0f}, {0.5f, 0.0f}, {0.75f, 6.0f}, {1.0f, 12.0f}, {1.5f, 24.0f}, {-0.5f, -160.0f},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(DspSamplerGainFromUnit(c.x), c.expected);
    }
}

TEST(DspSamplerBank, SpeedMapping) {
    MappingCase const cases[] = {
        {0.0f, 0.01f},  {0.5f, 0.5f * 1.99f + 0.01f},  // 1.005, not 1
        {1.0f, 2.0f},   {2.0f, 2.0f},
        {-1.0f, 0.01f},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(DspSamplerSpeedFromUnit(c.x), c.expected);
    }
    EXPECT_NE(DspSamplerSpeedFromUnit(0.5f), 1.0f);
}

}  // namespace
