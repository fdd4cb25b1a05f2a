#pragma once
// A debounced copy of a boolean: outValue follows inValue only once the
// input has held its new value for the whole delay of that direction, and
// outChanged is performed at each change. Main thread only.

#include <memory>

#include "foundation/timers/NXTargetAction.h"
#include "foundation/timers/NXTimer.h"

class StateChangeDelay {
public:
    StateChangeDelay();
    ~StateChangeDelay();
    StateChangeDelay(const StateChangeDelay&) = delete;
    StateChangeDelay& operator=(const StateChangeDelay&) = delete;

    void setInValue(bool v);
    // The timer fired.
    void tick();

    bool inValue() const { return inValue_; }
    bool outValue() const { return outValue_; }
    double delayTimeToOn() const { return delayTimeToOn_; }
    void setDelayTimeToOn(double seconds) { delayTimeToOn_ = seconds; }
    double delayTimeToOff() const { return delayTimeToOff_; }
    void setDelayTimeToOff(double seconds) { delayTimeToOff_ = seconds; }
    const std::shared_ptr<NXTimer>& timer() const { return timer_; }
    const std::shared_ptr<NXTargetAction>& outChanged() const { return outChanged_; }
    void setOutChanged(std::shared_ptr<NXTargetAction> action) { outChanged_ = std::move(action); }

private:
    // The timer holds its target; aiming it at this small relay instead of at
    // ourselves keeps the timer we own from keeping us.
    struct Relay {
        StateChangeDelay* owner;
        void tick() { owner->tick(); }
    };

    void stopTimer();

    bool inValue_ = false;
    bool outValue_ = false;
    double delayTimeToOn_ = 0.0;
    double delayTimeToOff_ = 0.0;
    std::shared_ptr<Relay> relay_;
    std::shared_ptr<NXTimer> timer_;
    std::shared_ptr<NXTargetAction> outChanged_;
};
