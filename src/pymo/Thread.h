#pragma once
// A worker thread whose delegate leaves its loop when asked (mContinue false).

#include <pthread.h>

#include <atomic>

namespace Pymo {

class ThreadDelegate {
public:
    virtual void OnThreadRun() = 0;
    virtual ~ThreadDelegate() = default;
};

class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(Thread const&) = delete;
    Thread& operator=(Thread const&) = delete;

    // mIsRunning tells whether the thread could be created.
    void Start(ThreadDelegate* delegate);
    // Asks the delegate to finish; does not wait.
    void RequestStop();
    // Asks, waits up to 10 s for the delegate to return, then joins.
    void Stop();

    bool IsRunning() const { return mIsRunning; }
    bool ShouldContinue() const { return mContinue.load(std::memory_order_acquire); }

    ThreadDelegate* mpDelegate = nullptr;
    bool mIsRunning = false;
    std::atomic<bool> mContinue{false};
    pthread_t mThread{};
    std::atomic<bool> mExitted{false};

private:
    static void* Run(void* self);
};

}  // namespace Pymo
