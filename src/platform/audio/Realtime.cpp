/*
 * Asks the system to lock the process's memory and to schedule the calling thread in real time,
 * through calls that can be replaced; a refusal comes back as an error number.
 */
#include "platform/audio/Realtime.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

namespace platform::audio {

namespace {

int SystemMemoryLock(int flags) { return ::mlockall(flags); }

int SystemScheduling(pthread_t thread, int policy, sched_param const* param) {
    return ::pthread_setschedparam(thread, policy, param);
}

}  // namespace

int LockProcessMemory(std::ostream& log, MemoryLockCall lock) {
    if (lock == nullptr)
        lock = &SystemMemoryLock;
    // Cleared so that a call that fails without setting errno is reported as EPERM, and not as 0,
    // which would read as success.
    errno = 0;
    if (lock(MCL_CURRENT | MCL_FUTURE) == 0)
        return 0;
    int const error = errno != 0 ? errno : EPERM;
    log << "Memory lock refused (" << std::strerror(error)
        << "): the audio thread's pages may be faulted in while it plays\n";
    return error;
}

int RaiseCurrentThreadPriority(SchedulingCall set) {
    if (set == nullptr)
        set = &SystemScheduling;
    sched_param param{};
    param.sched_priority = kRenderThreadPriority;
    // The pthread functions return the error number itself, so the result is passed on without
    // looking at errno.
    return set(pthread_self(), SCHED_FIFO, &param);
}

std::string PriorityRefusedLine(int error) {
    return std::string("Real-time priority refused (") + std::strerror(error) +
           "): the audio thread runs at normal priority\n";
}

}  // namespace platform::audio
