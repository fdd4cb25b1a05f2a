/*
 * Checks a peak follower that tracks the absolute input with separate attack and release
 * coefficients. Times in milliseconds and the sample rate together give the coefficients, and
 * Process carries the envelope from block to block.
 */
#include "tessel/tk/EnvelopeFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/RealtimeGuard.h"

using Orbel::Tessel::TK::EnvelopeFollower;

TEST(EnvelopeFollower, CoefficientForAttackAndRelease) {
    EnvelopeFollower env;
    env.SetSampleRate(44100);
    env.AttackTime(1);
    // The coefficient is the factor by which the gap shrinks per sample: 1 ms is 44.1 samples, and
    // 0.949 to the power 44.1 is about 0.1.
    EXPECT_NEAR(env.mAttackCoeff, std::pow(0.1, 1.0 / 44.1), 1e-6);
    EXPECT_NEAR(env.mAttackCoeff, 0.949, 1e-3);
    // No release time was set here, so this is the default of 250 ms.
    EXPECT_NEAR(env.mReleaseCoeff, std::pow(0.1, 1000.0 / (250 * 44100.0)), 1e-6);
    EXPECT_EQ(EnvelopeFollower::Coefficient(0, 44100), 0.0f);
    EXPECT_EQ(EnvelopeFollower::Coefficient(-3, 44100), 0.0f);
}

TEST(EnvelopeFollower, WithoutRateTheResponseIsInstant) {
    EnvelopeFollower env;
    env.AttackTime(10);
    env.ReleaseTime(10);
    // A coefficient of 0 closes the whole gap at once, so each output is the input's absolute
    // value.
    EXPECT_EQ(env.mAttackCoeff, 0.0f);
    float in[4] = {0.5f, -0.25f, 1.0f, 0.0f}, out[4];
    env.Process(in, out, 4);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[2], 1.0f);
    EXPECT_EQ(out[3], 0.0f);
}

TEST(EnvelopeFollower, GapShrinksTwentyDecibelsInTheAttackAndReleaseTimes) {
    EnvelopeFollower env;
    env.Initialize();
    env.SetSampleRate(1000);  // 1 sample per ms
    env.AttackTime(10);
    env.ReleaseTime(50);
    std::vector<float> ones(10, 1.0f), out(50);
    {
        orbel::test::RealtimeGuard guard;
        env.Process(ones.data(), out.data(), 10);
    }
    EXPECT_NEAR(out[9], 0.9f, 1e-5);  // gap 1 -> 0.1
    std::vector<float> zeros(50, 0.0f);
    env.Process(zeros.data(), out.data(), 50);
    EXPECT_NEAR(out[49], 0.09f, 1e-5);  // 0.9 -> 0.09
    env.mOutputScale = 2.0f;
    env.Process(zeros.data(), out.data(), 1);
    // The scale applies to the output alone; the stored envelope stays unscaled.
    EXPECT_NEAR(out[0], 2.0f * env.mEnvelope, 1e-7);
    env.Process(zeros.data(), out.data(), 0);  // nothing to do
}
