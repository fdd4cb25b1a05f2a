/*
 * Feeds constant signals to the RMS meter and checks its smoothing coefficient, its mean-square
 * estimate and its peak reading, which is the square root of that estimate and is cleared by
 * reading it.
 */
#include "tessel/tk/metering/Metering_RMS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Orbel::Tessel::TK::Metering::RMS;

TEST(RMS, ConstantInputReadsItsLevelOnce) {
    RMS rms;
    rms.Initialize();
    rms.SetSampleRate(44100);
    // The factor per sample that leaves a tenth of the gap after 1.2 s, here 52920 samples.
    EXPECT_NEAR(rms.mFollower.mAttackCoeff, std::pow(0.1, 1000.0 / (1200.0 * 44100)), 1e-7);
    EXPECT_EQ(rms.mFollower.mAttackCoeff, rms.mFollower.mReleaseCoeff);
    std::vector<float> x(44100, 0.5f);
    for (int s = 0; s < 10; ++s)
        rms.Process(x.data(), 44100);
    EXPECT_NEAR(rms.MaxValue(), 0.5f, 1e-3f);
    EXPECT_EQ(rms.MaxValue(), 0.0f);
    rms.Process(x.data(), 0);
    rms.Process(x.data(), -4);
    EXPECT_EQ(rms.MaxValue(), 0.0f);
}

// The mean-square estimate closes 20 dB of a gap in 1.2 s, rising or falling.
TEST(RMS, GapClosesTwentyDecibelsInTheTime) {
    RMS rms;
    rms.Initialize();
    rms.SetSampleRate(1000);
    std::vector<float> ones(1200, 1.0f), zeros(1200, 0.0f);
    rms.Process(ones.data(), 1200);
    // 1200 samples at 1000 Hz are 1.2 s, so a tenth of the gap remains: 0 rises to 0.9, and later
    // 0.9 falls to 0.09.
    EXPECT_NEAR(rms.mValue, 0.9f, 1e-3f);
    EXPECT_NEAR(rms.MaxValue(), std::sqrt(0.9f), 1e-3f);
    rms.Process(zeros.data(), 1200);
    EXPECT_NEAR(rms.mValue, 0.09f, 1e-3f);
    EXPECT_NEAR(rms.MaxValue(), std::sqrt(0.9f), 1e-3f);  // the loudest since the last read
}
