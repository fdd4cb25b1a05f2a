/*
 * Lights the button while either of two flags is set, the finger being down or the screen's mark.
 * Both setters recompute the highlight from the two, so lifting the finger leaves a marked button
 * lit.
 */
#include "screens/utils/DJButtonBiHighlight.h"

using namespace platform::ui;

void DJButtonBiHighlight::setIsTouching(bool on) {
    isTouching_ = on;
    applyHighlight();
}

void DJButtonBiHighlight::setIsBiHighlight(bool on) {
    isBiHighlight_ = on;
    applyHighlight();
}

void DJButtonBiHighlight::touchesBegan(Touches const& touches, Event const&) {
    if (takesTouches(touches))
        setIsTouching(true);
}

void DJButtonBiHighlight::touchesEnded(Touches const& touches, Event const&) {
    if (!takesTouches(touches))
        return;
    // The flag is cleared before the action goes out, so a handler finds the touch over. No
    // position is tested: a finger lifted outside the button sends TouchUpInside too.
    setIsTouching(false);
    sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void DJButtonBiHighlight::touchesCancelled(Touches const& touches, Event const&) {
    if (takesTouches(touches))
        setIsTouching(false);
}
