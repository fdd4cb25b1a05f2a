#pragma once
// The base of every image-strip control: a button carrying a float value,
// shown lit (highlighted) while the value is not 0, with an optional long
// press and a double tap that jumps to a preset value and back. Values set
// in code send no event. Timers run on the current run loop in the common
// modes and hold the button weakly. Main thread only.

#include "foundation/timers/NXTargetAction.h"
#include "widgets/buttons/UXDoubleTap.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Button.h"

#include <memory>

class UXButton : public platform::ui::Button {
public:
    using Timer = std::shared_ptr<platform::runloop::Timer>;

    using Button::Button;
    ~UXButton() override;

    virtual float value() const { return value_; }
    virtual void setValue(float v);

    // The long press: after seconds of holding, the selector is sent to the
    // target (held weakly, as every target).
    template <class T, class M>
    void setTimerActionTargetWithSelectorWithinSeconds(std::shared_ptr<T> const& target, M selector, float seconds) {
        timeout_.setTargetWithAction(target, selector);
        timeoutTime_ = seconds;
    }
    void startTimer();
    void stopTimer();
    void timerAction();

    void setDoubleTapSetsValue(float v) { doubleTap_.setValue(v); }
    // True when the touch was a double tap and was handled. Knobs and cursors
    // call it at touch-down; the button itself does not.
    bool doubleTapSetsValueApply(platform::ui::Touch const& touch) { return doubleTap_.apply(*this, touch); }

    bool doubleTapDontTriggerLatest() const { return doubleTap_.dontTriggerLatest(); }
    void setDoubleTapDontTriggerLatest(bool on) { doubleTap_.setDontTriggerLatest(on); }
    std::shared_ptr<NXTargetAction> const& actionWhenDoubleClickedToReset() const { return doubleTap_.resetAction(); }
    void setActionWhenDoubleClickedToReset(std::shared_ptr<NXTargetAction> a) {
        doubleTap_.setResetAction(std::move(a));
    }
    Timer const& clickTimeout() const { return clickTimeout_; }
    void setClickTimeout(Timer t) { clickTimeout_ = std::move(t); }
    std::shared_ptr<void> timeoutTarget() const { return timeout_.target(); }
    template <class T>
    void setTimeoutTarget(std::shared_ptr<T> const& target) {
        timeout_.setTarget(target);
    }
    NXSelector const& timeoutSelector() const { return timeout_.action(); }
    void setTimeoutSelector(NXSelector s) { timeout_.setAction(std::move(s)); }
    float timeoutTime() const { return timeoutTime_; }

    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesMoved(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesCancelled(platform::ui::Touches const& touches, platform::ui::Event const& event) override;

protected:
    // A timer calling member of this object while it lives.
    template <class Self>
    Timer scheduleTimer(double seconds, bool repeats, void (Self::*member)()) {
        std::weak_ptr<platform::ui::Object> weak = weak_from_this();
        return platform::runloop::RunLoop::current().scheduleTimer(
            seconds, repeats,
            [weak, member] {
                if (auto self = weak.lock())
                    if (auto* s = dynamic_cast<Self*>(self.get()))
                        (s->*member)();
            },
            platform::runloop::Mode::Common);
    }
    static void cancel(Timer& t);
    // Controls that send their own events: the long press and ValueChanged
    // at touch-down, the long press stopped and TouchUpInside at touch-up.
    void beginOwnTouch();
    void endOwnTouch();
    // The button's own touches: enabled and with a touch.
    bool takesTouches(platform::ui::Touches const& touches) const { return isEnabled() && !touches.empty(); }

    float value_ = 0;

private:
    Timer clickTimeout_;
    NXTargetAction timeout_;
    float timeoutTime_ = 0;
    UXDoubleTap doubleTap_;
};
