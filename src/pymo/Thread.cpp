/*
 * Runs a delegate on a pthread; mContinue asks it to finish and mExitted reports that it has.
 */
#include "pymo/Thread.h"

#include <unistd.h>

#include <cstdio>

namespace Pymo {

Thread::~Thread() {
    if (mIsRunning)
        Stop();
}

void* Thread::Run(void* self) {
    auto* thread = static_cast<Thread*>(self);
    thread->mpDelegate->OnThreadRun();
    thread->mExitted.store(true, std::memory_order_release);
    return nullptr;
}

void Thread::Start(ThreadDelegate* delegate) {
    if (mIsRunning)
        Stop();  // never lose a running thread's handle
    mIsRunning = true;
    // Both flags are set before the thread exists, since it may read or write them at once.
    mContinue.store(true, std::memory_order_release);
    mExitted.store(false, std::memory_order_release);
    mpDelegate = delegate;
    mIsRunning = pthread_create(&mThread, nullptr, &Thread::Run, this) == 0;
}

void Thread::RequestStop() { mContinue.store(false, std::memory_order_release); }

void Thread::Stop() {
    if (!mIsRunning)
        return;
    mContinue.store(false, std::memory_order_release);
    if (!mExitted.load(std::memory_order_acquire)) {
        bool exited = false;
        // 1000 naps of 10 ms make the 10 seconds.
        for (int i = 0; i < 1000 && !exited; ++i) {
            usleep(10000);
            exited = mExitted.load(std::memory_order_acquire);
        }
        if (!exited)
            std::printf("***** Warning Warning Warning: thread did not exit in 10 seconds !\n");
    }
    // Waits on even after the warning. A delegate that returned by itself also needs this join, so
    // mIsRunning stays true until here.
    pthread_join(mThread, nullptr);
    mIsRunning = false;
}

}  // namespace Pymo
