/*
 * Exercises repeating and one-shot timers on a run loop driven by a test clock, so time passes
 * only when a test advances it. Target notes the clock time of its calls, which lets the tests
 * check both how many calls came and when. They cover starting, stopping and restarting, run loop
 * modes, and ownership: a timer holds its target, and a scheduled run holds its timer.
 */
#include "foundation/timers/NXTimer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using platform::runloop::Mode;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

struct Target {
    std::vector<double> calls;
    std::shared_ptr<TestClock> clock;
    // The timer holds this target, so pointing back to it makes a cycle that the test has to
    // break.
    std::shared_ptr<NXTimer> again;  // restarted from inside the call when set
    void tick() {
        calls.push_back(clock->now());
        // The call is noted before the count is checked, so the first two calls restart the timer
        // and the third does not.
        if (again && calls.size() < 3)
            again->runOnce();
    }
};

// Unrelated to Target although its method has the same name, so it can serve as a target of the
// wrong class.
struct Other {
    void tick() {}
};

struct NXTimerTest : ::testing::Test {
    // Members are built in order of declaration; the loop and the target both need the clock, so
    // it comes first.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    RunLoop loop{clock};  // current() for this thread
    std::shared_ptr<Target> target = std::make_shared<Target>(Target{{}, clock, nullptr});
};

}  // namespace

TEST_F(NXTimerTest, RunTwiceIsOneTimerAndRestartCountsFromNow) {
    auto timer = NXTimer::createOnTargetSelectorWithInterval(target, &Target::tick, 0.1);
    EXPECT_FALSE(timer->isRunning());
    timer->run();
    timer->run();
    timer->setInterval(0.5);  // next start only
    // Calls fall at 0.1, 0.2 and 0.3. A second timer from the doubled run() would give six, and an
    // interval of 0.5 taking effect at once would give none.
    clock->advance(0.35);
    EXPECT_EQ(target->calls.size(), 3u);
    // The restart at 0.35 uses the new interval, so the next call is due at 0.35 + 0.5 = 0.85;
    // advancing by 0.49 stops just short, at 0.84.
    timer->stop()->run();
    clock->advance(0.49);
    EXPECT_EQ(target->calls.size(), 3u);
    clock->advance(0.01);
    ASSERT_EQ(target->calls.size(), 4u);
    EXPECT_NEAR(target->calls.back(), 0.85, 1e-9);
}

TEST_F(NXTimerTest, StartWhileRunningKeepsTheKindOfRun) {
    auto timer = NXTimer::createOnTargetSelectorWithInterval(target, &Target::tick, 0.1);
    timer->runOnce();
    // The pending one-shot wins over this call; a repeating run would make about ten calls in the
    // second that follows.
    timer->run();
    EXPECT_TRUE(timer->isOnce());
    clock->advance(1.0);
    EXPECT_EQ(target->calls.size(), 1u);
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(NXTimerTest, RunOnceRestartedFromItsOwnCall) {
    auto timer = NXTimer::createOnTargetSelectorWithInterval(target, &Target::tick, 0.2);
    target->again = timer;
    timer->runOnce();
    clock->advance(1.0);
    EXPECT_EQ(target->calls, (std::vector<double>{0.2, 0.4, 0.6}));
    // Breaks the cycle between timer and target, which would otherwise keep both alive after the
    // test.
    target->again.reset();
}

TEST_F(NXTimerTest, OneShotKeepsItselfAliveUntilItFires) {
    std::weak_ptr<NXTimer> watch;
    {
        // Leaving the block drops the test's own pointer, so from there on the scheduled run alone
        // holds the timer, until its call is over.
        auto timer = NXTimer::createOnTargetSelectorWithInterval(target, &Target::tick, 0.1);
        timer->runOnce();
        watch = timer;
    }
    EXPECT_FALSE(watch.expired());
    clock->advance(0.1);
    EXPECT_EQ(target->calls.size(), 1u);
    EXPECT_TRUE(watch.expired());
}

TEST_F(NXTimerTest, StopIdleIsNothingAndDismissReleasesTheTarget) {
    auto timer = NXTimer::createOnTargetSelectorWithInterval(target, &Target::tick, 0.1);
    timer->stop();
    EXPECT_FALSE(timer->isRunning());
    std::weak_ptr<Target> watch = target;
    timer->run();
    target.reset();
    EXPECT_FALSE(watch.expired()) << "the timer retains its target";
    timer->dismiss();
    EXPECT_FALSE(timer->isRunning());
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(timer->callSelector());
    clock->advance(1.0);
}

TEST_F(NXTimerTest, DefaultModeWaitsWhileTrackingCommonModesDoNot) {
    auto plain = NXTimer::createOnTargetSelectorWithInterval(target, &Target::tick, 0.1);
    auto other = std::make_shared<Target>(Target{{}, clock, nullptr});
    auto common = NXTimer::createOnTargetSelectorWithInterval(other, &Target::tick, 0.1);
    plain->run();
    common->runInRunLoopCommonModes();
    {
        // Keeps the loop in tracking mode to the end of the block. In those 0.5 seconds the
        // common-modes timer fires five times and the default-mode one is held back.
        RunLoop::ScopedMode drag(loop, Mode::Tracking);
        clock->advance(0.5);
    }
    EXPECT_TRUE(target->calls.empty());
    EXPECT_EQ(other->calls.size(), 5u);
}

TEST_F(NXTimerTest, NoTargetCallsNothingAndWrongClassIsRefused) {
    auto bare = NXTimer::create();
    bare->setInterval(0.1);
    bare->runOnce();
    clock->advance(0.2);
    EXPECT_FALSE(bare->isRunning());

    auto mixed = NXTimer::create();
    // Target and selector are set separately, so the compiler cannot compare their classes; the
    // mismatch comes out when the timer is started.
    mixed->setCallTarget(std::make_shared<Other>());
    mixed->setCallSelector(&Target::tick);
    mixed->setInterval(0.1);
    EXPECT_THROW(mixed->run(), std::logic_error);
}

TEST_F(NXTimerTest, StopRunWithIntervalRestartsWithTheNewInterval) {
    auto timer = NXTimer::createOnTargetSelectorWithInterval(target, &Target::tick, 0.1);
    timer->run();
    clock->advance(0.05);
    // Replaces the repeating run before its first call at 0.1. The one-shot counts from now, so
    // the single call comes at 0.05 + 0.3 = 0.35.
    timer->stopRunOnceWithInterval(0.3);
    EXPECT_TRUE(timer->isOnce());
    clock->advance(1.0);
    EXPECT_EQ(target->calls, std::vector<double>{0.35});
}

namespace {
// Owned only by its timer; dismisses the timer from inside its own call.
struct SelfDismissing {
    // Weak, because the timer owns this object and a strong pointer back would keep both alive.
    std::weak_ptr<NXTimer> timer;
    // The counter and flags are shared so that the test can still read them when this object is
    // gone.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::shared_ptr<bool> destroyed = std::make_shared<bool>(false);
    std::shared_ptr<bool> diedInCall = std::make_shared<bool>(false);
    ~SelfDismissing() { *destroyed = true; }
    void tick() {
        // Local copies, because dismiss() may drop the last pointer to this object and its members
        // with it. Reading *gone after the dismissal tells whether the destructor ran while tick()
        // was still running.
        auto gone = destroyed;
        auto report = diedInCall;
        ++*calls;
        if (auto t = timer.lock())
            t->dismiss();
        *report = *gone;
    }
};
}  // namespace

TEST_F(NXTimerTest, DismissFromInsideItsOwnCall) {
    for (bool once : {false, true}) {
        auto target = std::make_shared<SelfDismissing>();
        auto calls = target->calls;
        auto destroyed = target->destroyed;
        auto diedInCall = target->diedInCall;
        auto timer = NXTimer::createOnTargetSelectorWithInterval(target, &SelfDismissing::tick, 0.1);
        // The timer has to exist before the target can know it. Resetting the local pointer
        // afterwards leaves the timer as sole owner.
        target->timer = timer;
        target.reset();
        once ? timer->runOnce() : timer->run();
        clock->advance(1.0);
        EXPECT_EQ(*calls, 1) << (once ? "once" : "repeating");
        EXPECT_FALSE(*diedInCall) << "the target must outlive its own call";
        EXPECT_TRUE(*destroyed) << "and go once dismissed";
        EXPECT_FALSE(timer->isRunning());
    }
}
