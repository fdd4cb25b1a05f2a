/*
 * Stops the timer in a caller's slot and empties the slot, which lets timerOnRepeatSelector put a
 * new one there.
 */
#include "foundation/timers/ScheduleTimerOnMainApplication.h"

namespace ScheduleTimerOnMainApplication {

void toggleTimerOff(TimerRef* slot) {
    if (!slot || !*slot)
        return;
    (*slot)->invalidate();
    slot->reset();
}

void unscheduleTimer(TimerRef* slot) {
    if (!slot || !*slot)
        return;
    if ((*slot)->isValid())
        (*slot)->invalidate();
    slot->reset();
}

}  // namespace ScheduleTimerOnMainApplication
