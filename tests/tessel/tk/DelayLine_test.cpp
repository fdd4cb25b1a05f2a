/*
 * Checks the index arithmetic of a circular delay line whose users read and write the buffer
 * themselves. Delay() places the read index behind the write index, modulo the size, and RunLine
 * then moves both by one per sample, so their distance holds until the delay changes.
 */
#include "tessel/tk/DelayLine.h"

#include <gtest/gtest.h>

#include <vector>

using Orbel::Tessel::TK::DelayLine;

namespace {
// The user side of the line: write at the write index, read at the read index.
std::vector<float> RunLine(DelayLine& line, std::vector<float> const& in) {
    std::vector<float> out;
    for (float x : in) {
        line.mpBuffer[line.mWriteIndex] = x;
        out.push_back(line.mpBuffer[line.mReadIndex]);
        line.mWriteIndex = (line.mWriteIndex + 1) % line.mSize;
        line.mReadIndex = (line.mReadIndex + 1) % line.mSize;
    }
    return out;
}
}  // namespace

TEST(DelayLine, InitializeSizesAndZeroes) {
    DelayLine line;
    line.Initialize(7);
    EXPECT_TRUE(line.mInitialized);
    // One slot more than asked for, so that a delay of the full 7 differs from a delay of 0.
    EXPECT_EQ(line.mSize, 8);
    EXPECT_EQ(line.mReadIndex, 0);
    EXPECT_EQ(line.mWriteIndex, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(line.mpBuffer[i], 0.0f);
    line.Deinitialize();
    EXPECT_FALSE(line.mInitialized);
    EXPECT_EQ(line.mpBuffer, nullptr);
}

TEST(DelayLine, ReadTrailsWriteByTheDelay) {
    DelayLine line;
    line.Initialize(8);
    line.Delay(3);
    auto out = RunLine(line, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(out, (std::vector<float>{0, 0, 0, 1, 2, 3}));
    // Changing the delay mid-stream keeps the read index the new distance behind.
    line.Delay(1);
    // After six samples the write index is 6, so the read index moves to 5, where the 6 was
    // stored.
    out = RunLine(line, {7, 8});
    EXPECT_EQ(out, (std::vector<float>{6, 7}));
}

TEST(DelayLine, SameDelayLeavesIndicesUnchanged) {
    DelayLine line;
    line.Initialize(10);
    line.Delay(4);
    RunLine(line, {1, 2, 3});
    int const read = line.mReadIndex, write = line.mWriteIndex;
    line.Delay(4);
    EXPECT_EQ(line.mReadIndex, read);
    EXPECT_EQ(line.mWriteIndex, write);
}

TEST(DelayLine, ResetClearsAndKeepsTheDelay) {
    DelayLine line;
    line.Initialize(5);
    line.Delay(2);
    RunLine(line, {1, 2, 3, 4});
    line.Reset();
    EXPECT_EQ(line.mWriteIndex, 0);
    // Reset puts the write index back to 0, and the read index wraps to stay 2 behind it.
    EXPECT_EQ(line.mReadIndex, 4);  // (6 - 2) mod 6
    EXPECT_EQ(RunLine(line, {9, 9, 9}), (std::vector<float>{0, 0, 9}));
}

TEST(DelayLine, DelayBeyondTheBufferIsClamped) {
    DelayLine line;
    line.Initialize(4);
    line.Delay(1000);
    // The limit is the requested length 4, not the buffer size 5, at which the read index would
    // meet the write index again.
    EXPECT_EQ(line.mDelay, 4);
    EXPECT_GE(line.mReadIndex, 0);
    EXPECT_LT(line.mReadIndex, line.mSize);
    line.Delay(-5);
    EXPECT_EQ(line.mDelay, 0);
    EXPECT_GE(line.mReadIndex, 0);
    EXPECT_LT(line.mReadIndex, line.mSize);
}
