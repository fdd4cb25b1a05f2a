/*
 * Lets one touch travel over a radio family, lighting the member under the finger and sending that
 * member's own ValueChanged. The latching class toggles at touch down instead, and drops the rest
 * of a touch that switched its button off.
 */
#include "screens/utils/DJRadioRolloverSelect.h"

using namespace platform::ui;

void DJRadioRolloverSelect::touchesMoved(Touches const& touches, Event const&) {
    if (!takesTouches(touches) || !radioFamily())
        return;
    auto family = radioFamily();  // a member's event may replace the family
    for (auto const& weak : *family) {
        auto member = weak.lock();
        if (!member || !member->bounds().contains(touches.front()->locationInView(member.get())))
            continue;
        // A lit member sends nothing, so a finger moving within one button causes one event, not a
        // stream.
        if (member->value() == 0) {
            member->setValue(1);
            member->sendActionsForControlEvents(ControlEvent::ValueChanged);
        }
        return;
    }
}

void DJRadioRolloverLatch::touchesBegan(Touches const& touches, Event const&) {
    if (!takesTouches(touches))
        return;
    setValue(value() == 0 ? 1 : 0);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
    // Read after the event, so a value set by the handler counts. True means the button ended up
    // off; moves and the release are then ignored, or they could light a button again.
    latchedOn_ = value() == 0;
}

void DJRadioRolloverLatch::touchesMoved(Touches const& touches, Event const& event) {
    if (!latchedOn_)
        DJRadioRolloverSelect::touchesMoved(touches, event);
}

void DJRadioRolloverLatch::touchesEnded(Touches const& touches, Event const& event) {
    if (!latchedOn_)
        UXRadioSingle::touchesEnded(touches, event);
}
