#include "widgets/buttons/UXButton.h"

using namespace platform::ui;

UXButton::~UXButton() {
    cancel(clickTimeout_);
}

void UXButton::cancel(Timer& t) {
    if (t) t->invalidate();
    t.reset();
}

void UXButton::setValue(float v) {
    value_ = v;
    setHighlighted(v != 0);
}

void UXButton::startTimer() {
    stopTimer();
    if (timeout_.target()) clickTimeout_ = scheduleTimer(timeoutTime_, false, &UXButton::timerAction);
}

void UXButton::stopTimer() { cancel(clickTimeout_); }

void UXButton::beginOwnTouch() {
    startTimer();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void UXButton::endOwnTouch() {
    stopTimer();
    sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void UXButton::timerAction() {
    clickTimeout_.reset();
    timeout_.performCall();
}

void UXButton::setDoubleTapSetsValue(float v) {
    doubleTapSetsValueOn_ = true;
    doubleTapSetsValueTo_ = v;
    doubleTapSetsValueBefore_ = v;
}

bool UXButton::doubleTapSetsValueApply(Touch const& touch) {
    if (!doubleTapSetsValueOn_) return false;
    Point p = touch.locationInView(this);
    // 64 points left of and above the first tap, 65 right of and below it.
    Rect square{doubleTapWherePrevious_.x - 64, doubleTapWherePrevious_.y - 64, 129, 129};
    if (touch.tapCount() == 2 && square.contains(p)) {
        if (value() == doubleTapSetsValueTo_ && !doubleTapDontTriggerLatest_) {
            setValue(doubleTapSetsValueBefore_);
            sendActionsForControlEvents(ControlEvent::ValueChanged);
            return true;
        }
        doubleTapSetsValueBefore_ = value();
        setValue(doubleTapSetsValueTo_);
        sendActionsForControlEvents(ControlEvent::ValueChanged);
        if (resetAction_) resetAction_->performCall();
        return true;
    }
    doubleTapWherePrevious_ = p;
    return false;
}

void UXButton::touchesBegan(Touches const& touches, Event const& event) {
    if (!takesTouches(touches)) return;
    startTimer();
    Button::touchesBegan(touches, event);
}

void UXButton::touchesMoved(Touches const&, Event const&) {}

void UXButton::touchesEnded(Touches const& touches, Event const& event) {
    Button::touchesEnded(touches, event);
    stopTimer();
}

void UXButton::touchesCancelled(Touches const&, Event const&) { stopTimer(); }
