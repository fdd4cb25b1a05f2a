#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

#include "pymo/Thread.h"
#include "pymo/ThreadAudioStream.h"
#include "pymo/IndexSignal.h"

// Tests can make the next thread creation fail. This binary only: the
// ThreadSanitizer suites keep the sanitizer's own pthread_create.
std::atomic<bool> gFailThreadCreation{false};

extern "C" int pthread_create(pthread_t* thread, pthread_attr_t const* attr, void* (*routine)(void*), void* arg) {
    using Fn = int (*)(pthread_t*, pthread_attr_t const*, void* (*)(void*), void*);
    static Fn const real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_create"));
    if (gFailThreadCreation.exchange(false))
        return EAGAIN;
    return real(thread, attr, routine, arg);
}

namespace {

struct Quick : Pymo::ThreadDelegate {
    void OnThreadRun() override { ran = true; }
    std::atomic<bool> ran{false};
};

TEST(Thread, FailedCreationLeavesItStoppedAndTheDelegateUnrun) {
    Pymo::Thread thread;
    Quick quick;
    gFailThreadCreation = true;
    thread.Start(&quick);
    EXPECT_FALSE(thread.IsRunning());
    thread.Stop();  // nothing to wait for
    EXPECT_FALSE(quick.ran);
}

TEST(ThreadAudioStream, SynchronousOpenFailsWhenTheLoaderCannotStart) {
    orbel::test::TempFolder dir;
    auto path = dir / "song.wav";
    ASSERT_EQ(orbel::test::WriteIndexWav(path, 50000), "");
    Pymo::ThreadAudioStream stream;
    gFailThreadCreation = true;
    EXPECT_FALSE(stream.Open(path.c_str(), false, false, false));
    EXPECT_EQ(stream.DurationFrames(), 0u);
    // The same object opens once a thread can be made.
    EXPECT_TRUE(stream.Open(path.c_str(), false, false, false));
    EXPECT_EQ(stream.DurationFrames(), 50000u);
}

}  // namespace
