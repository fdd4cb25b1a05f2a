#pragma once
// The double tap of the value controls: a second tap (tap count 2) inside
// the 129 x 129-point square whose top-left corner is 64 points left of and
// above the last single tap sets a preset value, the next one restores the
// value before; any other tap only moves the square.

#include "foundation/timers/NXTargetAction.h"
#include "platform/ui/Control.h"

#include <memory>

class UXDoubleTap {
public:
    // On, with v as both the preset and the value before.
    void setValue(float v);
    bool dontTriggerLatest() const { return dontTriggerLatest_; }
    void setDontTriggerLatest(bool on) { dontTriggerLatest_ = on; }
    std::shared_ptr<NXTargetAction> const& resetAction() const { return resetAction_; }
    void setResetAction(std::shared_ptr<NXTargetAction> a) { resetAction_ = std::move(a); }

    // True when touch was a double tap and was handled: the control's value
    // set, ValueChanged sent, and after a preset the reset action performed.
    template <class C>
    bool apply(C& control, platform::ui::Touch const& touch) {
        Step step = check(touch.locationInView(&control), touch.tapCount(), control.value());
        if (step == Step::None)
            return false;
        control.setValue(step == Step::Restore ? before_ : to_);
        control.sendActionsForControlEvents(platform::ui::ControlEvent::ValueChanged);
        if (step == Step::Preset && resetAction_)
            resetAction_->performCall();
        return true;
    }

private:
    enum class Step { None, Restore, Preset };
    Step check(platform::ui::Point p, int tapCount, float value);

    bool on_ = false;
    float to_ = 0;
    float before_ = 0;
    platform::ui::Point wherePrevious_;
    std::shared_ptr<NXTargetAction> resetAction_;
    bool dontTriggerLatest_ = false;
};
