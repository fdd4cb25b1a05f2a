/*
 * Runs the long press on a single timer, clickTimeout_: a new start replaces a pending one, and
 * release, cancellation or destruction invalidates it. Subclasses that send their own events get
 * the same timing through beginOwnTouch and endOwnTouch.
 */
#include "widgets/buttons/UXButton.h"

using namespace platform::ui;

UXButton::~UXButton() { cancel(clickTimeout_); }

void UXButton::cancel(Timer& t) {
    if (t)
        t->invalidate();
    t.reset();
}

void UXButton::setValue(float v) {
    value_ = v;
    setHighlighted(v != 0);
}

void UXButton::startTimer() {
    stopTimer();
    if (timeout_.target())
        clickTimeout_ = scheduleTimer(timeoutTime_, false, &UXButton::timerAction);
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
    // Dropped before the call, so a timer the action itself starts is not lost afterwards.
    clickTimeout_.reset();
    timeout_.performCall();
}

void UXButton::touchesBegan(Touches const& touches, Event const& event) {
    if (!takesTouches(touches))
        return;
    startTimer();
    Button::touchesBegan(touches, event);
}

// Moves stop here and do not reach Button; dragging leaves the long press running.
void UXButton::touchesMoved(Touches const&, Event const&) {}

void UXButton::touchesEnded(Touches const& touches, Event const& event) {
    Button::touchesEnded(touches, event);
    stopTimer();
}

void UXButton::touchesCancelled(Touches const&, Event const&) { stopTimer(); }
