/*
 * Gives each UXButton variant its own answer to touches and values. The toggle, row and radio
 * buttons bypass Button's touch handling and send their events themselves, while the hold button
 * adds a repeating timer to UXButton's handling. Radio buttons share one family list, through
 * which a member set to exactly 1 sets the others to 0. The light uses a one-shot timer to end its
 * flash.
 */
#include "widgets/buttons/UXSwitches.h"

using namespace platform::ui;

// ---- UXSwitch -----------------------------------------------------------------

void UXSwitch::setValue(float v) {
    UXButton::setValue(v);
    setHighlighted(int(v) != 0);  // 0.5 is not lit
}

void UXSwitch::touchesBegan(Touches const& touches, Event const&) {
    if (!takesTouches(touches))
        return;
    // The value changes before the event goes out, so a ValueChanged receiver reads the new one.
    // Any non-zero value, 0.5 included, toggles to 0.
    setValue(value() == 0 ? 1 : 0);
    beginOwnTouch();
}

void UXSwitch::touchesEnded(Touches const& touches, Event const&) {
    if (!takesTouches(touches))
        return;
    endOwnTouch();
}

// ---- UXRowButton ----------------------------------------------------------------

void UXRowButton::touchesBegan(Touches const& touches, Event const&) {
    if (!takesTouches(touches))
        return;
    beginOwnTouch();
}

void UXRowButton::touchesEnded(Touches const& touches, Event const&) {
    if (!takesTouches(touches))
        return;
    endOwnTouch();
}

// ---- UXRadioSingle --------------------------------------------------------------

void UXRadioSingle::setFamily(std::vector<std::shared_ptr<UXRadioSingle>> const& buttons) {
    // The entries are weak because each member holds the list; strong ones would form a cycle. A
    // null button leaves an empty entry, which the lock() checks skip.
    auto family = std::make_shared<UXRadioFamily>(buttons.begin(), buttons.end());
    for (auto const& b : buttons)
        if (b)
            b->setRadioFamily(family);
}

int UXRadioSingle::getFamilyTagOn() const {
    if (!radioFamily_)
        return -1;
    for (auto const& weak : *radioFamily_)
        if (auto m = weak.lock(); m && m->value() == 1)
            return m->tag();
    return -1;
}

// With tags 1, 2, 2 and tag 2, the second member goes on first, then the third goes on and turns
// the second off again.
void UXRadioSingle::setOnFamilyTag(int tag) {
    if (!radioFamily_)
        return;
    auto family = radioFamily_;  // a member's setValue may not drop it under us
    bool found = false;
    for (auto const& weak : *family)
        if (auto m = weak.lock(); m && m->tag() == tag)
            m->setValue(1), found = true;
    if (found)
        return;
    for (auto const& weak : *family)
        if (auto m = weak.lock())
            m->setValue(0);
}

void UXRadioSingle::turnOthersOff() {
    if (!radioFamily_)
        return;
    auto family = radioFamily_;
    for (auto const& weak : *family)
        if (auto m = weak.lock(); m && m.get() != this)
            m->setValue(0);
}

// Serves a value that was 1 before the family was set, when setValue had no others to turn off.
void UXRadioSingle::applyFamily() {
    if (value() == 1)
        turnOthersOff();
}

void UXRadioSingle::setValue(float v) {
    UXButton::setValue(v);
    // The others are set to 0, which does not pass this test, so the calls end after one round.
    if (v == 1)
        turnOthersOff();
    // The cast truncates, so 0.5 goes dark again after UXButton::setValue has lit it.
    setHighlighted(int(v) != 0);
}

void UXRadioSingle::touchesBegan(Touches const& touches, Event const&) {
    // A member that is already on ignores the press, so touching it cannot leave the family with
    // none on.
    if (!takesTouches(touches) || value() != 0)
        return;
    setValue(1);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void UXRadioSingle::touchesEnded(Touches const& touches, Event const&) {
    if (!takesTouches(touches) || value() != 1)
        return;
    sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

// ---- UXButtonHold ---------------------------------------------------------------

UXButtonHold::~UXButtonHold() { cancel(holdTimer_); }

void UXButtonHold::holdAction() { sendActionsForControlEvents(ControlEvent::TouchDown); }

void UXButtonHold::touchesBegan(Touches const& touches, Event const& event) {
    if (!takesTouches(touches))
        return;
    // A second touch-down would otherwise leave the earlier repeating timer running beside the new
    // one.
    cancel(holdTimer_);
    holdTimer_ = scheduleTimer(kHoldPeriod, true, &UXButtonHold::holdAction);
    UXButton::touchesBegan(touches, event);
}

void UXButtonHold::touchesEnded(Touches const& touches, Event const& event) {
    UXButton::touchesEnded(touches, event);
    cancel(holdTimer_);
}

void UXButtonHold::touchesCancelled(Touches const& touches, Event const& event) {
    UXButton::touchesCancelled(touches, event);
    cancel(holdTimer_);
}

// ---- UXImageBlink ---------------------------------------------------------------

UXImageBlink::UXImageBlink() = default;
UXImageBlink::UXImageBlink(Rect frame) : UXButton(frame) {}
UXImageBlink::~UXImageBlink() { cancel(blinkTimer_); }

void UXImageBlink::setValue(float v) {
    // A 0 leaves a running flash alone, and it still ends on time.
    if (v == 0)
        return;
    // A new value restarts the time: set 0.4 s into a one-second flash, it ends 1.4 s after the
    // first. The look already lit is not cleared, so 1 followed by 2 sets both states until
    // blinkOff.
    timerOff();
    blinkTimer_ = scheduleTimer(blinkTimeSeconds_, false, &UXImageBlink::blinkOff);
    if (v == 1)
        setHighlighted(true);
    else
        setSelected(true);
}

void UXImageBlink::blinkOff() {
    timerOff();
    setHighlighted(false);
    setSelected(false);
}

void UXImageBlink::timerOff() { cancel(blinkTimer_); }
