#pragma once
// Holds a spin lock word (0 free, 1 held) for its scope. No holder may sleep,
// touch files or wait for another thread.

#include <atomic>

namespace Pymo {

class ScopedLock {
public:
    explicit ScopedLock(std::atomic<int>* lock);
    ~ScopedLock();
    ScopedLock(ScopedLock const&) = delete;
    ScopedLock& operator=(ScopedLock const&) = delete;

    std::atomic<int>* mpLock;
};

}  // namespace Pymo
