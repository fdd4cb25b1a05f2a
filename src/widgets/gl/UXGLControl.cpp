/*
 * Supports button controls drawn with OpenGL: it finds the touch point, takes the state images
 * away from the button and tints drawing for the length of a scope.
 */
#include "widgets/gl/UXGLControl.h"

#include "platform/gl/Context.h"

using namespace platform::ui;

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

// Opaque white makes no GL call and relies on the current colour being white already.
UXGLTint::UXGLTint(float r, float g, float b, float a) : changed_(r != 1 || g != 1 || b != 1 || a != 1) {
    if (changed_)
        glColor4f(r, g, b, a);
}

// Sets white rather than the colour before, so an inner tint also ends the outer one.
UXGLTint::~UXGLTint() {
    if (changed_)
        glColor4f(1, 1, 1, 1);
}
