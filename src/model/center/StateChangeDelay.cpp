#include "model/center/StateChangeDelay.h"

StateChangeDelay::StateChangeDelay()
    : relay_(std::make_shared<Relay>(Relay{this})),
      timer_(NXTimer::createOnTargetSelector(relay_, &Relay::tick)),
      outChanged_(NXTargetAction::empty()) {}

StateChangeDelay::~StateChangeDelay() { timer_->dismiss(); }

void StateChangeDelay::stopTimer() {
    if (timer_->isRunning())
        timer_->stop();
}

void StateChangeDelay::setInValue(bool v) {
    if (v == inValue_) {
        // Different from the output: the change toward v is already pending.
        if (v == outValue_)
            stopTimer();
        return;
    }
    inValue_ = v;
    if (v != outValue_) {
        // The input last agreed with the output, so no timer runs now.
        timer_->setInterval(v ? delayTimeToOn_ : delayTimeToOff_);
        timer_->runOnce();
    } else {
        // Back before the pending change fired.
        stopTimer();
    }
}

void StateChangeDelay::tick() {
    if (inValue_ == outValue_)
        return;
    outValue_ = inValue_;
    if (outChanged_)
        outChanged_->performCall();
}
