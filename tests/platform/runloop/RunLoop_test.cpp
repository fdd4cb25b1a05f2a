/*
 * Drives a run loop with a hand-moved clock and checks when timers, posted calls, display links
 * and descriptor sources run. Advancing the TestClock runs the loop's due work on the calling
 * thread, so most tests schedule something, advance by a chosen number of seconds, then compare a
 * counter or a log. Others make passes themselves with runDue(), or call run() and let a callback
 * stop it. The current mode decides which sources take part in a pass.
 */
#include "platform/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace platform::runloop;

namespace {

// The clock is declared before the loop because members are built in declaration order and the
// loop's initialiser reads it.
struct RunLoopTest : ::testing::Test {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    RunLoop loop{clock};
    std::vector<std::string> log;
    // The text is copied into the closure, so a callback may run long after note() returned.
    auto note(std::string s) {
        return [this, s] { log.push_back(s); };
    }
};

}  // namespace

TEST_F(RunLoopTest, RepeatingTimerFiresOncePerIntervalWithoutDrift) {
    int ticks = 0;
    std::vector<double> at;
    loop.scheduleTimer(0.1, true, [&] {
        ++ticks;
        at.push_back(clock->now());
    });
    clock->advance(1.0);
    EXPECT_EQ(ticks, 10);
    ASSERT_EQ(at.size(), 10u);
    EXPECT_DOUBLE_EQ(at.front(), 0.1);
    EXPECT_DOUBLE_EQ(at.back(), 1.0);
    // A hundred steps of 0.01 make one more second, so ten more ticks are due; intervals measured
    // from a late call instead of the grid would lose some.
    for (int i = 0; i < 100; ++i)
        clock->advance(0.01);  // small steps, same grid
    EXPECT_EQ(ticks, 20);
}

TEST_F(RunLoopTest, ZeroDelayNeverRunsSynchronously) {
    bool ran = false;
    loop.scheduleTimer(0.0, false, [&] { ran = true; });
    loop.post([&] { ran = true; });
    EXPECT_FALSE(ran);
    // Zero means due now: the work waits for a pass of the loop, not for time, so advancing by 0.0
    // is enough to run it.
    EXPECT_EQ(loop.secondsUntilNextTimer(), 0.0);
    clock->advance(0.0);
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, OrderByDueTimeThenScheduling) {
    loop.scheduleTimer(0.2, false, note("b 0.2"));
    loop.scheduleTimer(0.1, false, note("a 0.1"));
    loop.scheduleTimer(0.2, false, note("c 0.2"));
    // Scheduled last, so it follows "a" at 0.1 and comes after "b" and "c" at 0.2. Stopping at
    // 0.25 leaves its third tick, at 0.3, out of the log.
    loop.scheduleTimer(0.1, true, note("r"));
    clock->advance(0.25);
    EXPECT_EQ(log, (std::vector<std::string>{"a 0.1", "r", "b 0.2", "c 0.2", "r"}));
}

TEST_F(RunLoopTest, TimerScheduledFromCallbackWaitsForNextPass) {
    loop.scheduleTimer(0.1, false, [&] {
        log.push_back("outer");
        // Due at the very instant being handled, yet it must not run inside the outer callback.
        // The same advance still picks it up afterwards.
        loop.scheduleTimer(0.0, false, note("inner"));
        log.push_back("outer done");
    });
    clock->advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "outer done", "inner"}));
}

TEST_F(RunLoopTest, InvalidateFromOwnCallbackAndReleasesCallback) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    std::shared_ptr<Timer> timer;
    // The callback holds its own copy of the pointer. It counts to 3 on the tick at 0.3, and the
    // time left up to 1.0 must bring no more calls.
    timer = loop.scheduleTimer(0.1, true, [&, held](Timer& t) {
        if (++*held == 3)
            t.invalidate();
    });
    // Leaves the callback as the last owner, so the weak pointer expires only if the loop really
    // lets the callback go.
    held.reset();
    clock->advance(1.0);
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watch.expired()) << "the callback and what it holds go with invalidate";
    timer->invalidate();  // twice: nothing
}

TEST_F(RunLoopTest, ModesDecideWhatFiresWhileTracking) {
    int def = 0, common = 0, tracking = 0;
    loop.scheduleTimer(
        0.1, true, [&] { ++def; }, Mode::Default);
    loop.scheduleTimer(
        0.1, true, [&] { ++common; }, Mode::Common);
    loop.scheduleTimer(
        0.1, true, [&] { ++tracking; }, Mode::Tracking);
    {
        RunLoop::ScopedMode drag(loop, Mode::Tracking);
        EXPECT_EQ(loop.currentMode(), Mode::Tracking);
        // Passes five grid points, 0.1 to 0.5, and stops between two of them.
        clock->advance(0.55);
    }
    EXPECT_EQ(def, 0);
    EXPECT_EQ(common, 5);
    EXPECT_EQ(tracking, 5);
    clock->advance(0.0);  // a late default timer fires once, then keeps its grid
    EXPECT_EQ(def, 1);
    // Moves from 0.55 to 0.6, the next grid point. Had the late call at 0.55 restarted the
    // interval, the second tick would not come before 0.65.
    clock->advance(0.05);
    EXPECT_EQ(def, 2);
    EXPECT_EQ(tracking, 5);
    // Common can be asked for by a timer but cannot be the loop's current mode. The scope above
    // has already popped its own mode, so nothing is left to pop.
    EXPECT_THROW(loop.pushMode(Mode::Common), std::invalid_argument);
    EXPECT_THROW(loop.popMode(), std::logic_error);
}

TEST_F(RunLoopTest, DisplayLinkCallsOncePerFrameInterval) {
    struct Case {
        int interval;
        int framesPerSecond;
    };
    // The interval counts frames of a sixtieth of a second: 2 gives 60 / 2 = 30 calls and 60 gives
    // one. An interval of 0 behaves like 1.
    for (const Case c : {Case{1, 60}, Case{2, 30}, Case{60, 1}, Case{0, 60}}) {
        int frames = 0;
        auto link = loop.addDisplayLink([&](DisplayLink&) { ++frames; }, c.interval);
        clock->advance(1.0);
        EXPECT_EQ(frames, c.framesPerSecond) << "interval " << c.interval;
        // The callback refers to this round's counter, so the link has to end before the next
        // round advances the clock.
        link->invalidate();
    }
}

TEST_F(RunLoopTest, DisplayLinkIntervalChangeAndTimestamps) {
    std::vector<double> stamps;
    auto link = loop.addDisplayLink([&](DisplayLink& l) { stamps.push_back(l.timestamp()); });
    clock->advance(2.0 / 60);
    // Frames have come at 1/60 and 2/60. The new interval counts from the last of them, so the
    // next is due at 62/60: reaching 1.0 adds none, and the further 2/60 lands on it.
    link->setFrameInterval(60);
    clock->advance(1.0 - 2.0 / 60);
    ASSERT_EQ(stamps.size(), 2u);
    clock->advance(2.0 / 60);  // one second after the last frame
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_NEAR(stamps[2] - stamps[1], 1.0, 1e-9);
    EXPECT_EQ(link->frameInterval(), 60);
}

TEST_F(RunLoopTest, DisplayLinkSkipsMissedFramesWhenLate) {
    int frames = 0;
    loop.addDisplayLink([&](DisplayLink&) { ++frames; }, 1, Mode::Default);
    {
        RunLoop::ScopedMode drag(loop, Mode::Tracking);
        clock->advance(0.5);
    }
    clock->advance(0.0);
    EXPECT_EQ(frames, 1);
    clock->advance(0.5);
    // The half second of tracking held 30 frame times, which shrink to one late call; the next
    // half second brings its own 30, so 1 + 30 = 31.
    EXPECT_EQ(frames, 31);
}

TEST_F(RunLoopTest, SecondsUntilNextTimer) {
    EXPECT_TRUE(std::isinf(loop.secondsUntilNextTimer()));
    loop.scheduleTimer(0.5, false, [] {});
    loop.scheduleTimer(
        0.2, false, [] {}, Mode::Tracking);
    // The tracking timer is due sooner, at 0.2, but cannot fire in the default mode and so does
    // not count. After 0.3 seconds, 0.5 - 0.3 = 0.2 remain.
    EXPECT_NEAR(loop.secondsUntilNextTimer(), 0.5, 1e-9);
    clock->advance(0.3);
    EXPECT_NEAR(loop.secondsUntilNextTimer(), 0.2, 1e-9);
}

TEST_F(RunLoopTest, PostAndWaitOnOwnThreadRunsAtOnce) {
    bool ran = false;
    // The caller is the loop's own thread, so queuing the call and waiting would block the one
    // thread able to run it.
    EXPECT_TRUE(loop.postAndWait([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, ThrowingPostKeepsTheRestQueued) {
    loop.post([] { throw std::runtime_error("boom"); });
    loop.post(note("after"));
    // The exception ends the pass before "after" runs. The failed call has left the queue by then,
    // or the second runDue() would throw again.
    EXPECT_THROW(loop.runDue(), std::runtime_error);
    EXPECT_TRUE(log.empty());
    loop.runDue();
    EXPECT_EQ(log, std::vector<std::string>{"after"});
}

TEST_F(RunLoopTest, MisuseIsRefused) {
    EXPECT_THROW(clock->advance(-0.1), std::invalid_argument);
    bool threw = false;
    // The exception is caught inside the thread, since one that escapes a thread function
    // terminates the process. The flag is read only after join().
    std::thread([&] {
        try {
            loop.scheduleTimer(1.0, false, [] {});
        } catch (const std::logic_error&) {
            threw = true;
        }
    }).join();
    EXPECT_TRUE(threw);
}

TEST_F(RunLoopTest, ResetDropsEverythingAndTakesNewClock) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    auto timer = loop.scheduleTimer(0.1, true, [held] {});
    loop.post([held] {});
    // From here only the timer and the queued post own the int, so the weak pointer expires only
    // if reset() drops both.
    held.reset();
    // Starts at 5.0 to show that new timers count from the new clock's time: the ten ticks fall
    // between 5.1 and 6.0.
    auto other = std::make_shared<TestClock>(5.0);
    loop.reset(other);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(timer->isValid());
    EXPECT_DOUBLE_EQ(loop.now(), 5.0);
    int ticks = 0;
    loop.scheduleTimer(0.1, true, [&] { ++ticks; });
    clock->advance(1.0);  // the old clock drives nothing now
    EXPECT_EQ(ticks, 0);
    other->advance(1.0);
    EXPECT_EQ(ticks, 10);
}

TEST(RunLoopCurrent, MainLoopResetWithTestClock) {
    auto clock = std::make_shared<TestClock>();
    // The main loop is shared by the whole process, which is why the test ends by giving it a real
    // clock again.
    RunLoop::main().reset(clock);
    int ticks = 0;
    RunLoop::current().scheduleTimer(
        0.5, true, [&] { ++ticks; }, Mode::Common);
    clock->advance(2.0);
    EXPECT_EQ(ticks, 4);
    RunLoop::main().reset();
    EXPECT_TRUE(RunLoop::main().clock().isRealTime());
}

TEST(RunLoopCurrent, InnermostLoopOfThisThreadElseMain) {
    EXPECT_EQ(&RunLoop::current(), &RunLoop::main());
    {
        // Building a loop makes it current on this thread; its destruction at the end of the block
        // hands the place back.
        RunLoop fresh(std::make_shared<TestClock>());
        EXPECT_EQ(&RunLoop::current(), &fresh);
    }
    EXPECT_EQ(&RunLoop::current(), &RunLoop::main());
}

// ---- descriptors

#include <unistd.h>

namespace {

struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int fds[2];
        // If pipe() fails both ends stay at -1, and closing -1 merely returns an error.
        if (::pipe(fds) == 0) {
            r = fds[0];
            w = fds[1];
        }
    }
    ~Pipe() {
        ::close(r);
        ::close(w);
    }
};

}  // namespace

TEST_F(RunLoopTest, DescriptorFiresWhileReadyInItsModeOnly) {
    Pipe p;
    int fired = 0;
    auto source = loop.watchDescriptor(p.r, true, false, [&](DescriptorSource&, short revents) {
        EXPECT_TRUE(revents & POLLIN);
        ++fired;
    });
    EXPECT_EQ(loop.runDue(), 0);  // nothing to read yet
    ASSERT_EQ(::write(p.w, "x", 1), 1);
    loop.runDue();
    loop.runDue();
    EXPECT_EQ(fired, 2);  // level-triggered until read
    {
        RunLoop::ScopedMode tracking(loop, Mode::Tracking);
        loop.runDue();
        EXPECT_EQ(fired, 2);  // a default-mode source waits out a drag
    }
    // With no interest left the source stays registered but silent, although the byte is still
    // unread.
    source->setInterest(false, false);
    loop.runDue();
    EXPECT_EQ(fired, 2);
    // Interest returns before the byte is drained, so the silence that follows comes from the
    // empty pipe and not from the source being switched off.
    source->setInterest(true, false);
    char c;
    ASSERT_EQ(::read(p.r, &c, 1), 1);
    loop.runDue();
    EXPECT_EQ(fired, 2);
    source->invalidate();
    ASSERT_EQ(::write(p.w, "y", 1), 1);
    loop.runDue();
    EXPECT_EQ(fired, 2);
}

TEST_F(RunLoopTest, RunWaitsForADescriptorUnderTheTestClock) {
    Pipe p;
    ASSERT_EQ(::write(p.w, "x", 1), 1);
    auto source = loop.watchDescriptor(p.r, true, false, [&](DescriptorSource& s, short) {
        s.invalidate();
        loop.stop();
    });
    loop.run();  // returns only because the descriptor fired
    EXPECT_FALSE(source->isValid());
}
