/*
 * Toggles between 0 and 1 on touch down, with the faces code doing the drawing.
 */
#include "widgets/gl/UXGLSwitch.h"

using namespace platform::ui;

void UXGLSwitch::setValue(float v) { setFaceValue(*this, v); }

void UXGLSwitch::awakeFromNib() {
    UXGLControl::awakeFromNib();
    takeFaces(*this);
}

void UXGLSwitch::touchesBegan(Touches const&, Event const&) {
    if (!isEnabled())
        return;
    // Precedes the event, so targets read the new value.
    setValue(value() == 0 ? 1 : 0);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}
