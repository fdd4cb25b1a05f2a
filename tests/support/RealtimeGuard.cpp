/*
 * Replaces the program's global operator new and delete and, outside ThreadSanitizer builds, puts
 * its own pthread_mutex_lock in front of the real one. Both hooks add to thread-local counters
 * while the calling thread's guard depth is above zero, so work on other threads is not counted.
 * The outermost guard clears the counters on entry and turns anything counted into a test failure
 * on exit.
 */
#include "support/RealtimeGuard.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

namespace {

thread_local int tGuardDepth = 0;
thread_local int tAllocations = 0;
thread_local int tLocks = 0;

void* CountedAlloc(std::size_t size, std::size_t align) {
    if (tGuardDepth > 0)
        ++tAllocations;
    // malloc(0) may return null, which the throwing forms would take for exhausted memory.
    if (size == 0)
        size = 1;
    // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes at 64 become
    // 128. Callers without an alignment pass 0 and get malloc.
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                                : std::malloc(size);
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    void* p = CountedAlloc(size, 0);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::nothrow_t const&) noexcept { return CountedAlloc(size, 0); }
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept { return CountedAlloc(size, 0); }
void* operator new(std::size_t size, std::align_val_t al) {
    void* p = CountedAlloc(size, static_cast<std::size_t>(al));
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size, std::align_val_t al) { return operator new(size, al); }
void* operator new(std::size_t size, std::align_val_t al, std::nothrow_t const&) noexcept {
    return CountedAlloc(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al, std::nothrow_t const&) noexcept {
    return CountedAlloc(size, static_cast<std::size_t>(al));
}
// Every form can end in free, because it releases memory from both malloc and aligned_alloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::nothrow_t const&) noexcept { std::free(p); }
void operator delete[](void* p, std::nothrow_t const&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, std::nothrow_t const&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, std::nothrow_t const&) noexcept { std::free(p); }

#if !defined(__SANITIZE_THREAD__)
#define ORBEL_DETECT_LOCKS 1
namespace {
using LockFn = int (*)(pthread_mutex_t*);
LockFn RealLock() {
    // RTLD_NEXT finds the definition after this one; calling the function by name would recurse
    // forever.
    static LockFn fn = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    return fn;
}
}  // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* m) {
    if (tGuardDepth > 0)
        ++tLocks;
    return RealLock()(m);
}
#endif

namespace orbel::test {

RealtimeGuard::RealtimeGuard() {
    // Only the step from depth 0 to 1 clears the counters, so a nested guard keeps what the outer
    // one has counted.
    if (tGuardDepth++ == 0) {
        tAllocations = 0;
        tLocks = 0;
    }
}

RealtimeGuard::~RealtimeGuard() {
    if (--tGuardDepth == 0) {
        // Depth is already zero here, so allocations made while building the failure message are
        // not counted.
        int const allocations = tAllocations, locks = tLocks;
        if (allocations > 0 || locks > 0)
            ADD_FAILURE() << "real-time scope allocated " << allocations << " time(s) and locked " << locks
                          << " mutex(es)";
    }
}

int RealtimeGuard::Allocations() const { return tAllocations; }
int RealtimeGuard::Locks() const { return tLocks; }
// Nested guards share the counters, so this also clears what an enclosing guard has seen.
void RealtimeGuard::Forgive() {
    tAllocations = 0;
    tLocks = 0;
}

bool RealtimeGuard::DetectsLocks() {
#ifdef ORBEL_DETECT_LOCKS
    return true;
#else
    return false;
#endif
}

}  // namespace orbel::test
