/*
 * Checks that asking for fewer frames keeps a two-channel buffer as it is and asking for more
 * raises its limit.
 */
#include "pymo/AudioBuffer.h"

#include <gtest/gtest.h>

TEST(AudioBuffer, GrowsButNeverShrinks) {
    Pymo::AudioBuffer b;
    EXPECT_EQ(b.mMaxFrames, -1);
    ASSERT_TRUE(b.AllocateMaxFrames(200));
    float* left = b.mBuffers[0];
    ASSERT_NE(left, nullptr);
    ASSERT_NE(b.mBuffers[1], nullptr);
    EXPECT_TRUE(b.mInternallyAllocated);
    // Index 199 is the last of 200 frames.
    left[199] = 1.0f;
    b.AllocateMaxFrames(100);
    EXPECT_EQ(b.mBuffers[0], left);
    EXPECT_EQ(b.mMaxFrames, 200);
    b.AllocateMaxFrames(300);
    EXPECT_EQ(b.mMaxFrames, 300);
    b.mBuffers[0][299] = b.mBuffers[1][299] = 2.0f;  // ASan checks the new size
}
