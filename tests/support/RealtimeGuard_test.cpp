/*
 * Checks the guard by breaking its rules on purpose and catching the resulting failure, then
 * checks that harmless scopes and other threads' allocations leave it quiet.
 */
#include "support/RealtimeGuard.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>

using orbel::test::RealtimeGuard;

TEST(RealtimeGuard, AllocationInsideFailsTheTest) {
    // The guard reports from its destructor, so it has to end inside this statement for the
    // failure to be caught.
    EXPECT_NONFATAL_FAILURE(
        {
            RealtimeGuard guard;
            auto p = std::make_unique<int>(3);
            asm volatile("" : : "g"(p.get()) : "memory");  // keep the allocation
        },
        "allocated 1 time");
}

TEST(RealtimeGuard, MutexLockInsideFailsTheTest) {
    if (!RealtimeGuard::DetectsLocks())
        GTEST_SKIP() << "lock detection is off under ThreadSanitizer";
    std::mutex m;
    EXPECT_NONFATAL_FAILURE(
        {
            RealtimeGuard guard;
            std::lock_guard<std::mutex> lock(m);
        },
        "locked 1 mutex");
}

TEST(RealtimeGuard, CleanScopePassesAndNests) {
    int sum = 0;
    {
        RealtimeGuard outer;
        {
            RealtimeGuard inner;
            for (int i = 0; i < 10; ++i)
                sum += i;
        }
        // The inner guard's exit only lowers the depth to 1, so the outer one is still counting
        // here.
        EXPECT_EQ(outer.Allocations(), 0);
        EXPECT_EQ(outer.Locks(), 0);
    }
    EXPECT_EQ(sum, 45);
}

TEST(RealtimeGuard, OtherThreadsAreNotWatched) {
    RealtimeGuard guard;
    // Starting a thread allocates, so do it before counting, then forget it.
    std::unique_ptr<int> fromOther;
    // The new thread has its own guard depth of zero, so this make_unique is not counted.
    std::thread t([&] { fromOther = std::make_unique<int>(7); });
    t.join();
    guard.Forgive();
    EXPECT_EQ(*fromOther, 7);
}
