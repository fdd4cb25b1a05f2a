/*
 * Checks the two requests a process makes for steady audio, locked memory and real-time
 * scheduling, first with fake system calls and then with the real ones. The fakes are plain
 * functions passed by pointer, so they leave their arguments in globals that the test reads after
 * the call. The real system may grant or refuse, so those checks accept both answers but need the
 * result to match the state seen. A forked child takes the real memory lock and a separate thread
 * takes the priority, which keeps both away from the test's own thread.
 */
#include "platform/audio/Realtime.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using platform::audio::LockProcessMemory;
using platform::audio::RaiseCurrentThreadPriority;

int g_lockFlags = 0;

int LockRefused(int flags) {
    g_lockFlags = flags;
    // Fails the way mlockall does, with -1 and the cause in errno, so the expected ENOMEM can only
    // have come from errno.
    errno = ENOMEM;
    return -1;
}

int LockGranted(int flags) {
    g_lockFlags = flags;
    return 0;
}

TEST(Realtime, MemoryLockAsksForPresentAndFuturePagesAndSaysWhenRefused) {
    std::ostringstream log;
    EXPECT_EQ(LockProcessMemory(log, &LockRefused), ENOMEM);
    EXPECT_EQ(g_lockFlags, MCL_CURRENT | MCL_FUTURE);
    EXPECT_NE(log.str().find("Memory lock refused"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().back(), '\n');

    std::ostringstream quiet;
    // Cleared so that flags left by the refused call can't satisfy the second check.
    g_lockFlags = 0;
    EXPECT_EQ(LockProcessMemory(quiet, &LockGranted), 0);
    EXPECT_EQ(g_lockFlags, MCL_CURRENT | MCL_FUTURE);
    EXPECT_EQ(quiet.str(), "");
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The real call, in a child so the test process keeps its memory unlocked:
// either the pages are locked or the refusal is said.
TEST(Realtime, MemoryLockOfTheRealSystem) {
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ostringstream log;
        int const error = LockProcessMemory(log);
        std::ifstream status("/proc/self/status");
        std::string line;
        bool locked = false;
        // The kernel states locked memory in kB, so a nonzero digit means some pages are locked:
        // "0 kB" has none, "5120 kB" has.
        while (std::getline(status, line))
            if (line.rfind("VmLck:", 0) == 0)
                locked = line.find_first_of("123456789") != std::string::npos;
        bool const said = log.str().find("Memory lock refused") != std::string::npos;
        // Leaves without running the parent's exit handlers or flushing its copied buffers. Code 1
        // means granted but not locked, or wrongly reported as refused; 2 means refused without a
        // word.
        _exit(error == 0 ? (locked && !said ? 0 : 1) : (said ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

int g_policy = -1;
int g_priority = -1;

int SchedulingRefused(pthread_t, int policy, sched_param const* param) {
    g_policy = policy;
    g_priority = param->sched_priority;
    return EPERM;
}

TEST(Realtime, PriorityIsFifoForTheCallingThreadOnlyWhenGranted) {
    std::thread([] {
        EXPECT_EQ(RaiseCurrentThreadPriority(&SchedulingRefused), EPERM);
        EXPECT_EQ(g_policy, SCHED_FIFO);
        EXPECT_EQ(g_priority, platform::audio::kRenderThreadPriority);

        int const error = RaiseCurrentThreadPriority();
        int policy = -1;
        sched_param param{};
        ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
        if (error == 0) {
            EXPECT_EQ(policy, SCHED_FIFO);
            EXPECT_EQ(param.sched_priority, platform::audio::kRenderThreadPriority);
        } else {
            EXPECT_EQ(error, EPERM);
            // After a refusal the thread must still have the ordinary policy it began with.
            EXPECT_EQ(policy, SCHED_OTHER);
        }
    }).join();
    // The test's own thread is untouched.
    int policy = -1;
    sched_param param{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_NE(platform::audio::PriorityRefusedLine(EPERM).find("Real-time priority refused"), std::string::npos);
}

}  // namespace
