/*
 * Checks the thread wrapper, the condition and the scoped lock with real threads. The delegates
 * report through atomics, which the tests poll to know that a thread has reached a given point
 * before they stop or release it. Where something must stay blocked, a short sleep gives the other
 * thread time to go wrong.
 */
#include "pymo/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "pymo/ScopedLock.h"
#include "pymo/ThreadCondition.h"
#include "support/RealtimeGuard.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Loop : Pymo::ThreadDelegate {
    explicit Loop(Pymo::Thread& t) : thread(t) {}
    // Returns only once a stop is requested, at the next turn of about 1 ms.
    void OnThreadRun() override {
        while (thread.ShouldContinue()) {
            ++turns;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    Pymo::Thread& thread;
    std::atomic<int> turns{0};
};

struct Quick : Pymo::ThreadDelegate {
    void OnThreadRun() override { ran = true; }
    std::atomic<bool> ran{false};
};

TEST(Thread, StopEndsTheDelegateLoopAndCanStartAgain) {
    Pymo::Thread thread;
    Loop loop(thread);
    for (int round = 0; round < 2; ++round) {
        thread.Start(&loop);
        ASSERT_TRUE(thread.IsRunning());
        // Makes sure the stop meets a running loop. Resetting turns at the end of the round keeps
        // this wait meaningful in the second one.
        while (loop.turns == 0)
            std::this_thread::yield();
        thread.RequestStop();
        EXPECT_FALSE(thread.ShouldContinue());
        thread.Stop();
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(thread.mExitted);
        loop.turns = 0;
    }
}

TEST(Thread, StopAfterTheDelegateReturnedJoinsWithoutSleeping) {
    Pymo::Thread thread;
    Quick quick;
    thread.Start(&quick);
    while (!thread.mExitted)
        std::this_thread::yield();
    auto begin = Clock::now();
    thread.Stop();
    // A sleep of 9 ms or more inside Stop would fail here.
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(9));
    EXPECT_TRUE(quick.ran);
}

TEST(ThreadCondition, SignalsAreStickyAndCountAsOne) {
    Pymo::ThreadCondition c;
    c.Wait();  // signalled from the start
    c.Signal();
    c.Signal();
    // Uses up both signals at once, so the waiter below has none left and must block.
    c.Wait();
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        c.Wait();
        woke = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke);  // the second Wait blocks
    {
        orbel::test::RealtimeGuard guard;  // the render thread signals
        c.Signal();
    }
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(ScopedLock, HoldsTheWordForTheScopeWithoutLocksOrAllocation) {
    std::atomic<int> word{0};
    {
        orbel::test::RealtimeGuard guard;
        Pymo::ScopedLock lock(&word);
        EXPECT_NE(word.load(), 0);
    }
    EXPECT_EQ(word.load(), 0);

    std::atomic<bool> taken{false};
    std::thread other;
    {
        Pymo::ScopedLock lock(&word);
        other = std::thread([&] {
            Pymo::ScopedLock second(&word);
            taken = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(taken);
    }
    // Has to come after the inner scope: joining while the first lock is held would wait forever.
    other.join();
    EXPECT_TRUE(taken);
}

}  // namespace
