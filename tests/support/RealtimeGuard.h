#pragma once
// Fails the running test when the guarded scope, on the thread that made the
// guard, allocates with operator new or locks a pthread mutex. Every test of a
// render-thread Process path runs its Process calls inside one.

namespace orbel::test {

class RealtimeGuard {
public:
    RealtimeGuard();
    ~RealtimeGuard();
    RealtimeGuard(RealtimeGuard const&) = delete;
    RealtimeGuard& operator=(RealtimeGuard const&) = delete;

    // Violations seen so far in this scope; the destructor reports them.
    int Allocations() const;
    int Locks() const;
    // Forget what was seen (for the guard's own tests).
    void Forgive();

    // False under ThreadSanitizer, whose own mutex interceptors must stay in place.
    static bool DetectsLocks();
};

}  // namespace orbel::test
