#include "widgets/gl/UXGLControl.h"

#include "platform/gl/Context.h"

using namespace platform::ui;

void UXGLControl::setDoubleTapSetsValue(float v) {
    doubleTapSetsValueOn_ = true;
    doubleTapSetsValueTo_ = v;
    doubleTapSetsValueBefore_ = v;
}

bool UXGLControl::doubleTapSetsValueApply(Touch const& t) {
    if (!doubleTapSetsValueOn_) return false;
    Point p = t.locationInView(this);
    Point c = doubleTapWherePrevious_;
    bool near = p.x >= c.x - 64 && p.x < c.x + 65 && p.y >= c.y - 64 && p.y < c.y + 65;
    if (t.tapCount() != 2 || !near) {
        doubleTapWherePrevious_ = p;
        return false;
    }
    if (value() == doubleTapSetsValueTo_ && !doubleTapDontTriggerLatest_) {
        setValue(doubleTapSetsValueBefore_);
        sendActionsForControlEvents(ControlEvent::ValueChanged);
        return true;
    }
    doubleTapSetsValueBefore_ = value();
    setValue(doubleTapSetsValueTo_);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
    if (auto a = resetAction_) a->performCall();
    return true;
}

void UXGLControl::drawRect(cairo_t* cr, Rect dirty) {
    View::drawRect(cr, dirty);
    Button::drawRect(cr, dirty);
}

Point UXGLControl::anyTouchPoint(Touches const& touches) const {
    return touches.empty() ? Point{} : touches.front()->locationInView(this);
}

UXGLControl::StateImages UXGLControl::takeStateImages() {
    StateImages taken{imageForState(ControlState::Normal), imageForState(ControlState::Highlighted)};
    setImage(nullptr, ControlState::Normal);
    setImage(nullptr, ControlState::Highlighted);
    return taken;
}

UXGLTint::UXGLTint(float r, float g, float b, float a) : changed_(r != 1 || g != 1 || b != 1 || a != 1) {
    if (changed_) glColor4f(r, g, b, a);
}

UXGLTint::~UXGLTint() {
    if (changed_) glColor4f(1, 1, 1, 1);
}
