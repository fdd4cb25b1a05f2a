/*
 * Turns a finger drag into an offset in points and that offset into a value of 0..1. The offset,
 * currentValue_, is the one position kept: value() and setValue() convert from and to it, and
 * displaceCursor() alone changes it, moving the image with it. awakeFromNib() has to run first,
 * since it measures the travel that the conversions and the limit use. A touch that lands on the
 * cursor starts a drag, moves go through dragOffset(), and a lift or a cancel ends it in
 * endDrag().
 */
#include "widgets/knobs/UXLevelCursor.h"

#include "platform/ui/Image.h"
#include "widgets/knobs/FilmMath.h"

#include <cmath>

using namespace platform::ui;

float UXLevelCursor::value() const {
    // With 200 points of travel and an offset of 50, a horizontal cursor reports 0.25 and a
    // vertical one 0.75, since offsets grow downwards. With no travel the flip is skipped.
    float v = ux_film::ratioOr0(currentValue_, movingSpace_);
    return vertical_ && movingSpace_ > 0 ? 1 - v : v;
}

void UXLevelCursor::setValue(float v) {
    // The model never pulls the cursor from under the finger.
    if (isdragging_)
        return;
    displaceCursor(vertical_ ? movingSpace_ - movingSpace_ * v : v * movingSpace_);
}

bool UXLevelCursor::displaceCursor(float offset) {
    // Limiting before comparing means that a drag past either end returns false once the cursor is
    // there, so touchesMoved() sends no more events.
    offset = ux_film::limit(offset, 0, movingSpace_);
    if (offset == currentValue_)
        return false;
    currentValue_ = offset;
    setContentEdgeInsets(vertical_ ? EdgeInsets{offset, 0, 0, 0} : EdgeInsets{0, offset, 0, 0});
    return true;
}

void UXLevelCursor::awakeFromNib() {
    UXButton::awakeFromNib();
    cursorImage_ = imageForState(ControlState::Normal);
    Size cursor = cursorImage_ ? cursorImage_->size() : Size{};
    // The travel is measured here and nowhere else, so it keeps the size and cursor image of load
    // time.
    movingSpace_ = vertical_ ? bounds().height() - cursor.height : bounds().width() - cursor.width;
    if (vertical_)
        displaceCursor(movingSpace_);  // the bottom: value 0
}

float UXLevelCursor::dragOffset(Point start, Point p) const { return p.x - start.x + firstTouchValue_; }

float UXLevelCursorVerticalBottom::dragOffset(Point start, Point p) const {
    // With the finger 50 points to the side g is 2, so 40 points of vertical drag move the cursor
    // 20. The sideways distance is the present one, so returning to the start column rescales the
    // whole drag to full speed.
    double g = enablePrecisionByDistance_ ? 1 + std::fabs(double(p.x - start.x)) / 50 : 1;
    return float(double(p.y - start.y) / g + firstTouchValue());
}

void UXLevelCursor::touchesBegan(Touches const& touches, Event const&) {
    if (!takesTouches(touches) || doubleTapSetsValueApply(*touches.front()))
        return;
    Point p = touches.front()->locationInView(this);
    firstTouchWhere_ = p;
    Size cursor = cursorImage_ ? cursorImage_->size() : Size{};
    Rect r = vertical_ ? Rect{{0, currentValue_}, cursor} : Rect{{currentValue_, 0}, cursor};
    if (ousetCursorTouchable_ != 0)
        r = r.outset(float(ousetCursorTouchable_));
    isdragging_ = r.contains(p);
    // Drags are added to this offset, so the cursor keeps its place under the finger instead of
    // jumping to it.
    firstTouchValue_ = currentValue_;
    if (!isdragging_)
        return;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void UXLevelCursor::touchesMoved(Touches const& touches, Event const&) {
    if (!isdragging_ || touches.empty())
        return;
    if (displaceCursor(dragOffset(firstTouchWhere_, touches.front()->locationInView(this))))
        sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void UXLevelCursor::endDrag() {
    if (!isdragging_)
        return;
    setHighlighted(false);
    // Sent while isdragging_ is still true, so a handler that calls setValue() on this control has
    // no effect. A cancelled touch sends it too.
    sendActionsForControlEvents(ControlEvent::TouchUpInside);
    isdragging_ = false;
}

void UXLevelCursor::touchesEnded(Touches const&, Event const&) { endDrag(); }
void UXLevelCursor::touchesCancelled(Touches const&, Event const&) { endDrag(); }
