/*
 * Exercises the cache while several threads use it. One test marks a buffer as being copied by
 * hand and checks that a refill first bars new copies and then waits. The other lets a render
 * thread read through several playback patterns while the main thread sets and clears hot
 * positions. Index samples let the render thread verify what it gets; it hands its results back
 * through atomics and a vector that is read after the join.
 */
#include "pymo/ThreadAudioStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "pymo/IndexSignal.h"
#include "support/RealtimeGuard.h"

using namespace orbel::test;
using Clock = std::chrono::steady_clock;

namespace {

TEST(StreamBuffer, RefillWaitsForACopyInProgressAndBarsNewOnes) {
    Pymo::StreamBuffer b;
    ASSERT_TRUE(b.SetMaxFrames(16));
    b.mFrames = 16;
    b.EndRefill(true);
    // Stands in for a copy in progress: BeginRefill on the loader thread cannot return until this
    // bit is cleared below.
    b.mState.fetch_or(Pymo::StreamBuffer::kInUse);  // the render thread is copying
    std::atomic<bool> refilling{false};
    std::thread loader([&] {
        b.BeginRefill();
        refilling = true;
    });
    // However late the loader thread starts, it bars new copies first, then
    // waits for the one in progress.
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (b.Valid() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(b.Valid());
    // Gives the loader time to get past BeginRefill if it did not wait; without the pause the next
    // check could pass merely by being early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(refilling);
    b.mState.fetch_and(~Pymo::StreamBuffer::kInUse);
    loader.join();
    EXPECT_TRUE(refilling);
    float l[4], r[4];
    float* out[2] = {l, r};
    unsigned long long position = 0, remaining = 4;
    // The in-use bit is clear again, but no EndRefill has followed, so a copy must still be
    // refused.
    EXPECT_FALSE(b.CopyAndIncrement(out, position, remaining));
}

struct Phase {
    char const* name;
    long framesPerBlock;  // source frames one render block reads
    bool reverse;
    bool jumps;
};

// The render thread plays through phases while the main thread moves hot
// positions about: every sample that arrives is the right one, and the
// render side neither locks nor allocates.
TEST(ThreadAudioStream, PlaysForwardFastInReverseAndWithJumpsWithoutWrongSamples) {
    TempFolder dir;
    auto path = dir / "song.wav";
    // 1323000 frames, well under 2^24, so every index is exact in float.
    unsigned long long const frames = 30ull * 44100;
    ASSERT_EQ(WriteIndexWav(path, frames), "");
    Pymo::ThreadAudioStream stream;
    stream.SetMaxFrames(2048);
    ASSERT_TRUE(stream.Open(path.c_str(), false, false, false));

    std::vector<Phase> const phases = {{"1x", 256, false, false},
                                       {"10x", 2560, false, false},
                                       {"reverse", 256, true, false},
                                       {"jumps", 256, false, true}};
    std::atomic<bool> done{false};
    std::atomic<long> wrong{0};
    // Plain doubles suffice, because the render thread fills them and the main thread reads them
    // only after the join.
    std::vector<double> served(phases.size());

    std::thread render([&] {
        std::vector<float> left(2560), right(2560);
        std::mt19937 random(7);
        unsigned long long position = 0;
        for (std::size_t p = 0; p < phases.size(); ++p) {
            Phase const& phase = phases[p];
            unsigned long long const n = static_cast<unsigned long long>(phase.framesPerBlock);
            long total = 0, nonZero = 0;
            auto const end = Clock::now() + std::chrono::milliseconds(600);
            for (int block = 0; Clock::now() < end; ++block) {
                // The first block of the phase jumps too. Staying below frames - n keeps the read
                // inside the file.
                if (phase.jumps && block % 40 == 0)
                    position = random() % (frames - n);
                // Reverse steps back before reading, so position is always the lowest frame of the
                // block and the check below can count upwards. With fewer than n frames left, as
                // at position 100 with n 256, it wraps to the last n frames.
                if (phase.reverse)
                    position = position >= n ? position - n : frames - n;
                else if (position + n > frames)
                    position = 0;
                float* out[2] = {left.data(), right.data()};
                {
                    RealtimeGuard guard;
                    stream.Read(out, position, n, phase.reverse);
                }
                for (unsigned long long i = 0; i < n; ++i) {
                    // Silence means the cache had nothing ready. No index frame is zero, since the
                    // left channel starts at 1, so skipping these cannot hide a wrong sample.
                    if (left[i] == 0.0f && right[i] == 0.0f)
                        continue;
                    ++nonZero;
                    if (left[i] != IndexValue(position + i) || right[i] != -IndexValue(position + i))
                        ++wrong;
                }
                total += static_cast<long>(n);
                if (!phase.reverse)
                    position += n;
                // 256 frames last about 5.8 ms at 44100 Hz, so even the 1x phase can ask for data
                // faster than real playback would.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            served[p] = static_cast<double>(nonZero) / static_cast<double>(total);
        }
        done = true;
    });

    std::mt19937 random(3);
    while (!done) {
        int slot = static_cast<int>(random() % 5);
        if (random() % 3 == 0)
            stream.UnsetHotPosition(slot);
        else
            stream.SetHotPosition(random() % frames, slot);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    render.join();
    // Closed only after the join, so no read can overlap the close.
    stream.Close();

    EXPECT_EQ(wrong.load(), 0);
    // How much the cache had ready depends on how the machine schedules the
    // loader, so it is shown, not judged; the data must still flow.
    double servedAtAll = 0;
    for (std::size_t p = 0; p < phases.size(); ++p) {
        std::printf("%s: %.0f%% of frames served\n", phases[p].name, served[p] * 100);
        servedAtAll += served[p];
    }
    EXPECT_GT(servedAtAll, 0.0);
}

}  // namespace
