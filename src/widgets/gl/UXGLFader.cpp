/*
 * Keeps a knob rectangle in step with the value and turns drags into values. Waking takes the knob
 * image, and scene load reads its size, makes the texture and places the knob. After that,
 * setValue and touchesMoved both store the value first and then call updateForRender, which reads
 * it back. Only the touch handlers send events.
 */
#include "widgets/gl/UXGLFader.h"

#include "widgets/gl/UXGLView.h"

#include <cmath>

using namespace platform::ui;

void UXGLFader::setValue(float v) {
    v = unitValue(v);
    if (v == value())
        return;
    setCurrentValue(v);
    updateForRender();
}

float UXGLFader::travel() const {
    Rect f = frame();
    return horizontal() ? f.width() - originalSize_.width : f.height() - originalSize_.height;
}

void UXGLFader::updateForRender() {
    Rect f = frame();
    float kw = originalSize_.width, kh = originalSize_.height;
    // y grows downwards, so a vertical fader inverts the value: height 240, knob 40 and value 0.25
    // put the knob at y = 200 * 0.75 = 150. A square frame counts as vertical.
    renderWhere_ =
        horizontal() ? Rect{(f.width() - kw) * value(), 0, kw, kh} : Rect{0, (f.height() - kh) * (1 - value()), kw, kh};
}

void UXGLFader::awakeFromNib() {
    UXGLControl::awakeFromNib();
    originalImage_ = takeStateImages().normal;
}

void UXGLFader::sceneLoad() {
    // The size must be read before the image is dropped; a value set earlier was placed without
    // it, hence the update at the end.
    originalSize_ = originalImage_ ? originalImage_->size() : Size{};
    if (auto view = uxglView())
        knobTexture_ = view->textureFromImage(originalImage_);
    originalImage_.reset();
    updateForRender();
}

void UXGLFader::sceneRender() {
    if (!knobTexture_ || !(travel() > 0))
        return;
    float k = isEnabled() ? 1.f : UXGLTint::kDisabled;
    UXGLTint tint(k, k, k, 1);
    knobTexture_->drawRect(renderWhere_);
}

void UXGLFader::touchesBegan(Touches const& touches, Event const&) {
    if (!isEnabled() || touches.empty())
        return;
    sendActionsForControlEvents(ControlEvent::TouchDown);
    if (doubleTapSetsValueApply(*touches.front()))
        return;
    firstTouchWhere_ = anyTouchPoint(touches);
    // Drags count from this value, so touching away from the knob doesn't make it jump.
    firstTouchValue_ = value();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void UXGLFader::touchesMoved(Touches const& touches, Event const&) {
    float way = travel();
    if (!isEnabled() || touches.empty() || !(way > 0))
        return;
    Point p = anyTouchPoint(touches), s = firstTouchWhere_;
    bool across = horizontal();
    double off = across ? std::fabs(double(p.y) - s.y) : std::fabs(double(p.x) - s.x);
    // With 200 points of travel, 50 points along the axis change the value by 0.25; with the
    // finger also 50 points off the axis, g is 2 and the change 0.125. g divides the whole drag,
    // so moving sideways alone shifts the value too.
    double g = enablePrecisionByDistance_ ? 1 + off / 50 : 1;
    float v =
        across ? float(firstTouchValue_ + (p.x - s.x) / way / g) : float(firstTouchValue_ - (p.y - s.y) / way / g);
    v = unitValue(v);
    if (v == value())
        return;
    setCurrentValue(v);
    updateForRender();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void UXGLFader::touchesEnded(Touches const&, Event const&) {
    if (isEnabled())
        sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void UXGLFader::touchesCancelled(Touches const&, Event const&) {
    if (isEnabled())
        sendActionsForControlEvents(ControlEvent::TouchUpInside);
}
