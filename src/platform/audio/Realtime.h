#pragma once
// What the render thread asks of the system so that nothing but its own work
// lands in a piece: its memory locked, so no page is faulted in or out, and
// real-time scheduling, so no ordinary thread runs in its place. Either may
// be refused (no limit or capability for it); the program then runs on
// without it, and says so once.

#include <pthread.h>
#include <sched.h>

#include <ostream>
#include <string>

namespace platform::audio {

// The render thread's real-time priority, low among real-time threads: it
// only needs to come before every ordinary one.
constexpr int kRenderThreadPriority = 10;

// The system calls, for tests to refuse.
using MemoryLockCall = int (*)(int flags);                           // as mlockall
using SchedulingCall = int (*)(pthread_t, int, sched_param const*);  // as pthread_setschedparam

// Main thread, at start-up: mlockall(MCL_CURRENT | MCL_FUTURE). 0, or the
// error number when refused, and then one line to `log`.
int LockProcessMemory(std::ostream& log, MemoryLockCall lock = nullptr);

// SCHED_FIFO for the calling thread. 0 or the error number. One system call
// and no allocation: the render thread may make it before its first piece.
int RaiseCurrentThreadPriority(SchedulingCall set = nullptr);

// The line that says a priority was refused.
std::string PriorityRefusedLine(int error);

}  // namespace platform::audio
