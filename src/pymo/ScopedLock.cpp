/*
 * Spins until it has taken the lock word, then frees it on leaving scope.
 */
#include "pymo/ScopedLock.h"

namespace Pymo {

namespace {
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}
}  // namespace

ScopedLock::ScopedLock(std::atomic<int>* lock) : mpLock(lock) {
    // Waiting on a plain load keeps the cache line shared until the word reads 0.
    while (mpLock->exchange(1, std::memory_order_acquire) != 0)
        while (mpLock->load(std::memory_order_relaxed) != 0)
            Pause();
}

ScopedLock::~ScopedLock() {
    if (mpLock != nullptr)
        mpLock->store(0, std::memory_order_release);
}

}  // namespace Pymo
