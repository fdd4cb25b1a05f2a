#pragma once
// One-line timers on the current run loop, in the common modes, calling a
// selector of the receiver. The run loop holds the receiver while the timer
// is scheduled. A timer slot is a timer reference the caller keeps.

#include <memory>

#include "foundation/timers/NXSelector.h"
#include "platform/runloop/RunLoop.h"

namespace ScheduleTimerOnMainApplication {

using TimerRef = std::shared_ptr<platform::runloop::Timer>;

namespace detail {
template <class T, class M>
TimerRef schedule(const std::shared_ptr<T>& receiver, double interval, bool repeats, M selector) {
    auto target = nx_detail::targetFor<M>(receiver);
    NXSelector sel(selector);
    return platform::runloop::RunLoop::current().scheduleTimer(
        interval, repeats, [target, sel] { sel.call(target.get(), nullptr); }, platform::runloop::Mode::Common);
}
}  // namespace detail

template <class T, class M>
TimerRef scheduleTimerRepeatDelaySelector(const std::shared_ptr<T>& receiver, double interval, M selector) {
    return detail::schedule(receiver, interval, true, selector);
}

template <class T, class M>
TimerRef scheduleTimerOnceDelaySelector(const std::shared_ptr<T>& receiver, double interval, M selector) {
    return detail::schedule(receiver, interval, false, selector);
}

// When the slot is empty, a repeating timer goes into it.
template <class T, class M>
void timerOnRepeatSelector(const std::shared_ptr<T>& receiver, TimerRef* slot, double interval, M selector) {
    if (slot && !*slot)
        *slot = scheduleTimerRepeatDelaySelector(receiver, interval, selector);
}

// Invalidates and empties the slot's timer; no effect on an empty slot.
void toggleTimerOff(TimerRef* slot);

template <class T, class M>
void toggleTimerRepeatSelector(const std::shared_ptr<T>& receiver, bool on, TimerRef* slot, double interval,
                               M selector) {
    if (on)
        timerOnRepeatSelector(receiver, slot, interval, selector);
    else
        toggleTimerOff(slot);
}

// As toggleTimerOff, for slots that may be null.
void unscheduleTimer(TimerRef* slot);

}  // namespace ScheduleTimerOnMainApplication
