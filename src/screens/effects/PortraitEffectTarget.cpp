/*
 * Turns touches on the pad into a puck position and two parameters, and reports them as control
 * events. A touch passes through touchesBegan(), touchesMoved() and one of the two endings, with
 * isTouching_ letting later steps through only after a beginning; moveStep() does the conversion
 * for them.
 */
#include "screens/effects/PortraitEffectTarget.h"

#include <algorithm>

using namespace platform::ui;

// The inverse of moveStep(): in a 200 by 100 area at the origin, x 0.25 and y 0.75 give the centre
// (50, 25). The values are not clamped here.
void PortraitEffectTarget::updateXAndY(float x, float y) {
    paramX_ = x;
    paramY_ = y;
    if (auto area = superview()) {
        Rect const b = area->bounds();
        setCenter({b.x() + x * b.width(), b.y() + (1 - y) * b.height()});
    }
}

Point PortraitEffectTarget::anyTouchPoint(Touches const& touches) const {
    auto area = superview();
    if (touches.empty() || !area)
        return {};
    return touches.front()->locationInView(area.get());
}

bool PortraitEffectTarget::pointInside(Point p) const {
    auto area = superview();
    return Button::pointInside(p) || (area && area->bounds().contains(convertPointToView(p, area.get())));
}

void PortraitEffectTarget::moveStep(Touches const& touches) {
    auto area = superview();
    if (!area)
        return;
    Rect const b = area->bounds();
    Point p = anyTouchPoint(touches);
    float const w = b.width(), h = b.height();
    // In a 200 by 100 area at the origin, a finger at (250, 25) is held to (200, 25), which gives
    // X 1 and Y 0.75. The inner max keeps the upper bound from falling below 0, as std::clamp
    // requires.
    float const x = std::clamp(p.x - b.x(), 0.0f, std::max(w, 0.0f));
    float const y = std::clamp(p.y - b.y(), 0.0f, std::max(h, 0.0f));
    setCenter({b.x() + x, b.y() + y});
    // An area of no size has no position to give: 0, not a division by zero.
    paramX_ = w > 0 ? x / w : 0;
    paramY_ = h > 0 ? 1 - y / h : 0;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void PortraitEffectTarget::touchesBegan(Touches const& touches, Event const&) {
    if (!isEnabled() || touches.empty())
        return;
    sendActionsForControlEvents(ControlEvent::TouchDown);
    moveStep(touches);
    isTouching_ = true;
}

void PortraitEffectTarget::touchesMoved(Touches const& touches, Event const&) {
    if (isTouching_)
        moveStep(touches);
}

void PortraitEffectTarget::touchesEnded(Touches const& touches, Event const&) {
    if (!isTouching_)
        return;
    // Cleared before the last events, so their handlers already see the puck as released.
    isTouching_ = false;
    moveStep(touches);
    sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void PortraitEffectTarget::touchesCancelled(Touches const&, Event const&) {
    if (!isTouching_)
        return;
    isTouching_ = false;
    sendActionsForControlEvents(ControlEvent::TouchUpInside);
}
