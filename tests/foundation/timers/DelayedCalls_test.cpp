/*
 * Drives delayed calls and timers with a hand-moved TestClock, so that each due time is exact and
 * no test waits. Delayed calls run only in the default mode of the run loop, while scheduled
 * timers also fire during Tracking. Both keep their receiver alive until they have run or are
 * cancelled, which the tests observe through a weak pointer after dropping their own reference.
 */
#include <gtest/gtest.h>

#include "foundation/timers/ScheduleTimerOnMainApplication.h"
#include "foundation/timers/SimplifiedDelay.h"

using platform::runloop::Mode;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;
namespace sched = ScheduleTimerOnMainApplication;

namespace {

struct Receiver {
    int calls = 0;
    int* outside = nullptr;  // counts on past the receiver's life
    void tick() {
        ++calls;
        if (outside)
            ++*outside;
    }
};

// The clock must be declared before the loop, since members are initialised in this order and the
// loop is built from the clock.
struct DelayedCallsTest : ::testing::Test {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    RunLoop loop{clock};
};

}  // namespace

TEST_F(DelayedCallsTest, PerformAfterDelayKeepsReceiverAliveAndRunsOnceInDefaultMode) {
    auto receiver = std::make_shared<Receiver>();
    std::weak_ptr<Receiver> watch = receiver;
    // The receiver is gone by the time the count is read, so the calls are counted in a local
    // variable.
    int calls = 0;
    receiver->outside = &calls;
    SimplifiedDelay::performSelectorAfterDelay(receiver, &Receiver::tick, 0.0);
    EXPECT_EQ(calls, 0) << "never synchronous";
    SimplifiedDelay::performSmallDelaySelector(receiver, &Receiver::tick);
    // From here on only the two pending calls keep the receiver alive.
    receiver.reset();
    {
        RunLoop::ScopedMode drag(loop, Mode::Tracking);
        // Both calls fall due here, but the loop is in Tracking mode, so they are held back and
        // not lost.
        clock->advance(1.0);
        EXPECT_EQ(calls, 0);
    }
    ASSERT_FALSE(watch.expired());
    // No time passes; this only gives the loop, now back in the default mode, a chance to run what
    // is already due.
    clock->advance(0.0);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(watch.expired()) << "released once both calls ran";
}

TEST_F(DelayedCallsTest, CancelDropsOnlyTheReceiversPendingCallsAndReleasesIt) {
    auto receiver = std::make_shared<Receiver>();
    auto other = std::make_shared<Receiver>();
    std::weak_ptr<Receiver> watch = receiver;
    SimplifiedDelay::performSelectorAfterDelay(receiver, &Receiver::tick, 0.1);
    SimplifiedDelay::performSmallDelaySelector(receiver, &Receiver::tick);
    SimplifiedDelay::performSmallDelaySelector(other, &Receiver::tick);
    // Removes both pending calls of this receiver, whatever their delay, and leaves the one for
    // other in place.
    SimplifiedDelay::cancelPreviousPerformRequestsWithTarget(receiver);
    SimplifiedDelay::cancelPreviousPerformRequestsWithTarget(receiver);  // nothing left: no effect
    int* none = nullptr;
    SimplifiedDelay::cancelPreviousPerformRequestsWithTarget(none);  // never asked for: no effect
    receiver.reset();
    EXPECT_TRUE(watch.expired()) << "a cancelled call lets go of its receiver";
    clock->advance(1.0);
    EXPECT_EQ(other->calls, 1);
    // A call made after the cancel still runs.
    SimplifiedDelay::performSmallDelaySelector(other, &Receiver::tick);
    clock->advance(1.0);
    EXPECT_EQ(other->calls, 2);
}

TEST_F(DelayedCallsTest, ScheduledTimersRunInCommonModesAndHoldTheReceiver) {
    auto receiver = std::make_shared<Receiver>();
    std::weak_ptr<Receiver> watch = receiver;
    auto repeat = sched::scheduleTimerRepeatDelaySelector(receiver, 0.25, &Receiver::tick);
    auto once = sched::scheduleTimerOnceDelaySelector(receiver, 0.1, &Receiver::tick);
    {
        RunLoop::ScopedMode drag(loop, Mode::Tracking);
        clock->advance(1.0);
    }
    // One call from the single timer, plus four from the repeating one at 0.25, 0.5, 0.75 and 1.0.
    EXPECT_EQ(receiver->calls, 5);  // 0.1 once, 0.25..1.0 repeating
    EXPECT_FALSE(once->isValid());
    receiver.reset();
    EXPECT_FALSE(watch.expired());
    // Takes the address of the handle so that it can stop the timer and clear the handle as well.
    // The spent single timer is still referenced by once, yet the receiver is freed, so a timer
    // that has fired no longer holds it.
    sched::unscheduleTimer(&repeat);
    EXPECT_EQ(repeat, nullptr);
    EXPECT_TRUE(watch.expired());
}

TEST_F(DelayedCallsTest, ToggleKeepsOneTimerPerSlot) {
    auto receiver = std::make_shared<Receiver>();
    sched::TimerRef slot;
    sched::toggleTimerRepeatSelector(receiver, true, &slot, 0.1, &Receiver::tick);
    // A second handle, so that the timer can still be examined after the slot has been cleared.
    auto first = slot;
    // Switching on a filled slot keeps the running timer. A second timer beside it would make ten
    // calls in the next half second instead of five.
    sched::toggleTimerRepeatSelector(receiver, true, &slot, 0.1, &Receiver::tick);
    EXPECT_EQ(slot, first);
    clock->advance(0.5);
    EXPECT_EQ(receiver->calls, 5);
    sched::toggleTimerRepeatSelector(receiver, false, &slot, 0.1, &Receiver::tick);
    EXPECT_EQ(slot, nullptr);
    EXPECT_FALSE(first->isValid());
    sched::toggleTimerOff(&slot);  // empty: nothing
    sched::unscheduleTimer(nullptr);
    // The count stays at 5 after another second, which shows that the timer really stopped and was
    // not just dropped from the slot.
    clock->advance(1.0);
    EXPECT_EQ(receiver->calls, 5);
}
