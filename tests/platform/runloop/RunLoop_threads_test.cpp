#include "platform/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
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
      for (int i = 0; i < kPosts; ++i) loop.post([&, t, i] { seen[t].push_back(i); });
    });
  std::thread closer([&] {
    for (auto& w : workers) w.join();
    loop.post([&] { loop.stop(); });
  });
  loop.run();
  closer.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPosts)) << "thread " << t;
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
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
  while (!queued) std::this_thread::yield();
  loop.reset(std::make_shared<TestClock>());
  worker.join();
  EXPECT_FALSE(ran);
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
