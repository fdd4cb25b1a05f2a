#pragma once
// A sticky wake-up: a Signal given while nobody waits makes the next Wait
// return at once, and several count as one. Signal never blocks, so the
// render thread may give it.

#include <atomic>

namespace Pymo {

class ThreadCondition {
public:
    ThreadCondition() = default;
    virtual ~ThreadCondition() = default;
    ThreadCondition(ThreadCondition const&) = delete;
    ThreadCondition& operator=(ThreadCondition const&) = delete;

    void Signal();
    void Wait();

    // Starts signalled, so the first Wait returns at once.
    std::atomic<int> mSignalled{1};
};

}  // namespace Pymo
