#include "platform/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace platform::runloop;

TEST(RunLoopThreads, PostsArriveOnceEachInOrderPerThread) {
    RunLoop loop;
    constexpr int kThreads = 4;
    constexpr int kPosts = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> wakes{0};
    loop.setWakeHook([&] { wakes.fetch_add(1, std::memory_order_relaxed); });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
                loop.post([&, t, i] { seen[t].push_back(i); });
        });
    std::thread closer([&] {
        for (auto& w : workers)
            w.join();
        loop.post([&] { loop.stop(); });
    });
    loop.run();
    closer.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPosts)) << "thread " << t;
        for (int i = 0; i < kPosts; ++i)
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
    EXPECT_EQ(wakes.load(), kThreads * kPosts + 2);  // every post, and stop
}

TEST(RunLoopThreads, PostAndWaitReturnsAfterTheCallRan) {
    RunLoop loop;
    int value = 0;  // main-thread state, read by the worker only after the wait
    std::atomic<bool> sawIt{false};
    std::thread worker([&] {
        EXPECT_TRUE(loop.postAndWait([&] { value = 42; }));
        sawIt = (value == 42);
        EXPECT_THROW(loop.postAndWait([] { throw std::runtime_error("x"); }), std::runtime_error);
        loop.post([&] { loop.stop(); });
    });
    loop.run();
    worker.join();
    EXPECT_TRUE(sawIt);
}

TEST(RunLoopThreads, ResetReleasesWaiters) {
    RunLoop loop(std::make_shared<TestClock>());
    std::atomic<bool> queued{false};
    bool ran = true;
    std::thread worker([&] {
        loop.setWakeHook([&] { queued = true; });
        ran = loop.postAndWait([] {});
    });
    while (!queued)
        std::this_thread::yield();
    loop.reset(std::make_shared<TestClock>());
    worker.join();
    EXPECT_FALSE(ran);
}

TEST(RunLoopThreads, AClosedLoopReleasesWaitersAndRefusesLaterPosts) {
    RunLoop loop(std::make_shared<TestClock>());
    std::atomic<bool> queued{false};
    loop.setWakeHook([&] { queued = true; });
    bool first = true;
    bool later = true;
    std::thread worker([&] {
        first = loop.postAndWait([] {});
        later = loop.postAndWait([] {});  // would wait for ever on an open loop nobody runs
    });
    while (!queued)
        std::this_thread::yield();
    loop.close();
    worker.join();
    EXPECT_FALSE(first);
    EXPECT_FALSE(later);
    EXPECT_EQ(loop.runDue(), 0);
}

// A background thread that answers through the main loop while the process
// exits must neither touch a destroyed loop nor keep waiting.
namespace {
std::atomic<int> gPostsAtExit{0};
}

TEST(RunLoopThreads, PostsToTheMainLoopDuringExitEndTheirWait) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered before the main loop exists, so it runs after the
            // loop's own clean-up: it waits until the thread has posted again.
            std::atexit([] {
                for (int i = 0; i < 2000 && gPostsAtExit < 3; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (gPostsAtExit < 3)
                    std::_Exit(3);
            });
            RunLoop::main();
            std::atomic<bool> started{false};
            std::thread([&started] {
                started = true;
                while (true) {
                    RunLoop::main().postAndWait([] {});
                    ++gPostsAtExit;
                }
            }).detach();
            while (!started)
                std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RunLoopThreads, TimersRunWithRealClockAlongsidePosts) {
    RunLoop loop;
    int ticks = 0;
    loop.scheduleTimer(0.001, true, [&](Timer& t) {
        if (++ticks == 5) {
            t.invalidate();
            loop.stop();
        }
    });
    std::thread poster([&] { loop.post([] {}); });
    loop.run();
    poster.join();
    EXPECT_EQ(ticks, 5);
}

#include <poll.h>
#include <unistd.h>

// While run() waits in poll on a quiet descriptor, a post from another
// thread still wakes it, and a descriptor that becomes ready does too.
TEST(RunLoopThreads, PollWaitWakesForPostsAndDescriptors) {
    RunLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::atomic<int> reads{0};
    auto source = loop.watchDescriptor(fds[0], true, false, [&](DescriptorSource&, short) {
        char c;
        if (::read(fds[0], &c, 1) == 1)
            reads.fetch_add(1);
        if (reads.load() == 1)
            loop.stop();
    });
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.post([&] { loop.stop(); });
    });
    loop.run();  // the post stops it
    poster.join();
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
    });
    loop.run();  // the descriptor stops it
    writer.join();
    EXPECT_EQ(reads.load(), 1);
    source->invalidate();
    ::close(fds[0]);
    ::close(fds[1]);
}
